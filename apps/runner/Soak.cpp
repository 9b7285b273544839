// Random groups play whole games through the real screens; every game is checked when it ends.
#include "apps/runner/Soak.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>

#include "Scripts/MenuSelector.h"
#include "Scripts/TurnManager.h"
#include "apps/runner/ScriptRunner.h"
#include "save/GameSave.h"
#include "scenes/Scenes.h"

namespace runner {
namespace {

// Resident and peak resident sizes, both from the kernel's own accounting so that the peak is never below
// a resident figure read earlier.
long statusKb(const char* field) {
    // Looks for a line such as "VmRSS:   5120 kB". The colon must follow the name directly, so a
    // field whose name merely starts the same is not taken. atol skips the blanks and stops at the
    // unit, giving 5120. If the file or the field is missing the result is 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return 0;
}
long residentKb() {
    return statusKb("VmRSS");
}
long peakKb() {
    return statusKb("VmHWM");
}

// One engine session that lives through all the games of a run, so anything that piles up from
// game to game shows. The expected rating counter and the accepted flag are carried along with it,
// because the game's own state carries over too.
class Night {
  public:
    // The runner's output and error text go into string streams owned by this object, so the
    // caller's stream gets only the progress lines that soak writes.
    Night(const SoakOptions& o, std::ostream& out)
        : o_(o), backend_(options(o)), sink_(), run_(backend_, sink_, errors_) {
        backend_.engine().setDrawing(o.draw);
        scenes::start(backend_.engine());
        backend_.frame(0);
        (void)out;
    }

    // One game from wherever the last one left off; returns an empty string or what went wrong.
    std::string game() {
        // After "PlayAgain" the next game is already past the menus, so players and packs are
        // entered only from the title screen.
        if (backend_.engine().screenName() == "Title") {
            if (auto e = enterPlayers(); !e.empty()) return e;
            if (auto e = choosePacks(); !e.empty()) return e;
        }
        if (backend_.engine().screenName() != "Play") return "expected the play screen, got " + screen();
        if (auto e = playToTheEnd(); !e.empty()) return e;
        if (auto e = check(); !e.empty()) return e;
        // Leave: mostly play again, sometimes back to the title screen.
        if (auto tm = turns(); tm && tm->askToRate.lock() && tm->askToRate.lock()->getBool("on")) {
            frames(30); // the prompt slides in before its buttons can be reached
            // The tap is tried only when the roll comes up 0, and the flag is set only if the
            // button was found. In the other cases the prompt is dismissed, so it does not stay
            // open.
            if (roll(40) == 0 && tapOr("AcceptToRate"))
                didRate_ = true; // from now on the counter stands still
            else
                tapOr("ToggleAskToRate");
            frames(30);
        }
        // One time in three the group returns to the title, which sends the next call through the
        // menus again.
        tapOr(roll(3) == 0 ? "GoToTitle" : "PlayAgain");
        return {};
    }

    // Taps the first match without asking whether it can be reached, unlike the script command. A
    // missing control is reported only by the return value, so callers can try buttons that may
    // not be there.
    bool tapOr(const std::string& name) {
        auto found = run_.controls(name);
        if (found.empty()) return false;
        run_.tap(*found[0]);
        return true;
    }

  private:
    static headless::Backend::Options options(const SoakOptions& o) {
        headless::Backend::Options b;
        b.seed = o.seed;
        b.saveDir = o.saveDir;
        b.width = 540;
        b.height = 1200;
        b.keepRecords = false;
        return b;
    }
    // Draws from the backend's generator, which is set up with the run's seed. Callers count on n
    // itself not coming up: names[roll(10)] indexes a table of ten.
    int roll(int n) { return backend_.random().range(0, n); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            backend_.frame(1.f / 60);
    }
    std::string screen() { return backend_.engine().screenName(); }
    std::shared_ptr<TurnManager> turns() {
        return std::dynamic_pointer_cast<TurnManager>(backend_.engine().find("TurnManager"));
    }

    std::string enterPlayers() {
        static const char* names[] = {"Alice", "Bob", "Chloé", "Dan", "Eve",
                                      "Max",   "Max", "Zoé",   " ",   "Ælfrid"};
        // Gives 2 to 8 entries. The names are drawn with repeats, and the table itself holds a
        // double, a lone space and accented letters, so awkward input turns up regularly.
        int n = 2 + roll(7);
        for (int i = 0; i < n; ++i) {
            tapOr("playerInput");
            backend_.engine().typeText(names[roll(10)]);
            frames(1);
            // Half of the names are confirmed with the button and half with the return key, so
            // both ways in are exercised.
            if (roll(2))
                tapOr("AddPlayer");
            else {
                backend_.engine().keyReturn(true);
                frames(1);
                backend_.engine().keyReturn(false);
                frames(1);
            }
        }
        // The deletion is followed by a new name, so the group is not left one short.
        if (roll(5) == 0 && !run_.controls("delete_button").empty()) {
            tapOr("delete_button");
            tapOr("playerInput");
            backend_.engine().typeText("Remplaçant");
            frames(1);
            tapOr("AddPlayer");
        }
        tapOr("GoToMode");
        if (screen() != "Modes")
            return "GoToMode with " + std::to_string(n) + " players stayed on " + screen();
        return {};
    }

    std::string choosePacks() {
        const char* toggles[] = {"ToutDouxSelected", "CultureSelected", "NoLimitSelected"};
        // The adult pack's question, when it comes, is answered either way.
        auto answer = [&] {
            // The question shows itself by its confirm button; when that is absent, nothing is
            // tapped.
            if (!run_.controls("ConfirmAdult").empty()) tapOr(roll(2) ? "ConfirmAdult" : "CancelAdult");
        };
        for (int i = 0; i < 3; ++i)
            if (roll(2)) {
                tapOr(toggles[i]);
                answer();
            }
        tapOr("GoToPlay");
        if (screen() != "Play") { // no pack left selected: the warning, then pick one
            tapOr(toggles[roll(3)]);
            // Unlike the first round, the question is always confirmed here, since cancelling
            // could leave the game without a pack again.
            if (!run_.controls("ConfirmAdult").empty()) tapOr("ConfirmAdult");
            tapOr("GoToPlay");
        }
        return screen() == "Play" ? "" : "GoToPlay did not start a game";
    }

    std::string playToTheEnd() {
        tapOr("CloseFirstPanel");
        auto tm = turns();
        // The cap keeps a game that is stuck from holding up the run: it comes back as a failure.
        for (int turn = 0; turn < 200; ++turn) {
            if (tm->gameOver) return {};
            // In one turn out of four the panel is left alone and the verdict is tried without it
            // having been tapped.
            if (roll(4)) {
                tapOr("hiddenPanel");
                frames(roll(3) == 0 ? 1 : 3);
                if (roll(10) == 0) backend_.frame(7.5f); // let the countdown run out
            }
            backend_.frame(TurnManager::kJudgeAfter); // the group reads the prompt
            const char* verdict = roll(3) ? "Valide" : "Echec";
            tapOr(verdict);
            if (roll(5) == 0) tapOr(verdict); // a double tap: the next turn is not judged by it
        }
        return "the game did not end in 200 turns";
    }

    // Problems are gathered into one text instead of stopping at the first, so a single failure
    // shows everything that was wrong. An empty text means the game passed.
    std::string check() {
        auto tm = turns();
        std::ostringstream why;
        if (!tm->endPanel.lock() || !tm->endPanel.lock()->isShown()) why << "end panel not shown; ";
        for (auto& p : tm->playerList) {
            if (p->times != tm->maxRound) why << p->name << " took " << p->times << " turns; ";
            // Scores must be even and lie between 0 and twice the number of rounds: with maxRound
            // at 5, 0 to 10 in steps of two pass, while 3 or 12 is reported.
            if (p->score % 2 != 0 || p->score < 0 || p->score > 2 * tm->maxRound)
                why << p->name << " scored " << p->score << "; ";
        }
        // Highest score first, with ties allowed. Starting at 1 keeps i - 1 in range and lets an
        // empty list through.
        for (size_t i = 1; i < tm->playerList.size(); ++i)
            if (tm->playerList[i - 1]->score < tm->playerList[i]->score) why << "ranking not sorted; ";
        // The counter follows its rule: counted until accepted, back to 0 every second game.
        if (!didRate_) expectedCounter_ = (expectedCounter_ + 1) % 2;
        // From 0 the expected values run 1, 0, 1, 0. An acceptance happens after this check, so it
        // freezes the counter from the next game on.
        if (tm->counterAskToRate != expectedCounter_)
            why << "rating counter " << tm->counterAskToRate << " expected " << expectedCounter_ << "; ";
        auto counter = save::loadInt(std::string(save::kCounterRateKey));
        auto rated = save::loadBool(std::string(save::kDidRateKey));
        // ok() is tested before value(), so a failed load is reported without its value being
        // read.
        if (!counter.ok() || counter.value() != tm->counterAskToRate)
            why << "saved counter does not read back; ";
        if (!rated.ok() || rated.value() != tm->didRate) why << "saved didrate does not read back; ";
        // The pack list may not have been saved yet; it has to load only if its key exists.
        if (save::hasKey(std::string(save::kModeListKey)) &&
            !save::loadModeList(std::string(save::kModeListKey)).ok())
            why << "saved pack list does not read back; ";
        return why.str();
    }

    SoakOptions o_;
    // Members are built in this order, and run_ holds references to the backend and both streams,
    // so it has to stay below them.
    headless::Backend backend_;
    std::ostringstream sink_, errors_;
    ScriptRunner run_;
    int expectedCounter_ = 0;
    bool didRate_ = false;
};

} // namespace

SoakResult soak(const SoakOptions& o, std::ostream& out) {
    SoakResult r;
    auto start = std::chrono::steady_clock::now();
    {
        Night night(o, out);
        // The result is ignored because there may be no file to remove. The expected counter
        // starts at 0, which fits a save without earlier games.
        std::remove(save::filePath().c_str()); // each night starts from a fresh save file
        for (int g = 1; g <= o.games; ++g) {
            std::string e = night.game();
            ++r.games;
            if (!e.empty()) {
                ++r.failures;
                if (r.firstFailure.empty()) r.firstFailure = "game " + std::to_string(g) + ": " + e;
                // After a failure the screen could be anywhere, so later games would tell nothing.
                // The failed game still counts in games.
                break;
            }
            // A reading taken once the run has warmed up, to set against the one at the end. Runs
            // shorter than 100 games never reach it.
            if (g == 100) r.rssAt100Kb = residentKb();
            // A reportEvery of 0 turns the progress lines off and is tested first, which also
            // keeps the remainder from dividing by zero.
            if (o.reportEvery > 0 && g % o.reportEvery == 0)
                out << "game " << g << ": resident " << residentKb() << " kB\n" << std::flush;
        }
        // Memory is read while the night is still alive; the elapsed time is taken after the
        // block, so it includes tearing the night down.
        r.rssAtEndKb = residentKb();
        r.peakRssKb = peakKb();
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

} // namespace runner
