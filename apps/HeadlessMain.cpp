// The headless program: scripted runs, the demo game, and the catalogue listing.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Scripts/CustomCategories.h"
#include "Scripts/PackNames.h"
#include "Scripts/PhraseMaker.h"
#include "Scripts/PhraseTables.h"
#include "apps/runner/ScriptRunner.h"
#include "apps/runner/Soak.h"
#include "scenes/Scenes.h"
#include "scenes/Settings.h"

namespace {

// Reads the command line and runs one of four commands without a window. script and demo share
// parse, which fills an Args, and start, which opens the first screen; a ScriptRunner then drives
// the backend with taps and frames. soak reads its own options and passes them to runner::soak,
// and catalogue prints the phrases without creating a backend. Refused arguments end in usage,
// whose 2 becomes the exit code.
int usage() {
    std::cerr
        << "usage:\n"
           "  brindel-headless script FILE [--seed N] [--players \"A,B\"] [--packs \"Tout doux,Culture G\"]\n"
           "                          [--save-dir DIR] [--log FILE] [--effects FILE] [--size WxH]\n"
           "                          [--store-url URL] [--page-url URL] [--link ADDRESS]\n"
           "                          [--no-vibration] [--reduced-motion]\n"
           "  brindel-headless demo [--seed N] [--save-dir DIR]\n"
           "  brindel-headless catalogue [themes]\n"
           "  brindel-headless soak [--games N] [--seed N] [--save-dir DIR] [--draw] [--every N]\n";
    return 2;
}

// Runs given no save folder keep their saves in a fresh temporary one, never in the caller's folder.
std::string freshSaveDir(const char* tag) {
    // With an error code the lookup reports a failure instead of throwing, and /tmp takes over.
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    std::string templ = (tmp / (std::string("brindel-") + tag + "-XXXXXX")).string();
    // mkdtemp writes over the six X in place, so it needs the string's own buffer, and templ then
    // holds the name of the folder made.
    if (!mkdtemp(templ.data())) {
        std::cerr << "brindel: cannot make a temporary save folder in " << tmp.string() << ": "
                  << std::strerror(errno) << "\n";
        // The empty name tells the callers that there is no folder, and they stop before any game
        // starts.
        return {};
    }
    // Goes to the error stream, so the standard output holds only the command's own results.
    std::cerr << "brindel: saves in " << templ << "\n";
    return templ;
}

struct Args {
    std::string file;
    headless::Backend::Options options;
    std::string players, packs;
    std::string link; // as if the game were opened with this address
    // Kept apart from the strings because an empty value still counts as given: either option
    // makes start open the play screen instead of the title.
    bool hasPlayers = false, hasPacks = false;
};

bool parse(int argc, char** argv, int from, Args& a, bool wantFile) {
    for (int i = from; i < argc; ++i) {
        std::string k = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read a value as an
        // option. It fails when the option comes last.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (k == "--seed") {
            if (!value(v)) return false;
            a.options.seed = uint32_t(std::strtoul(v.c_str(), nullptr, 10));
        } else if (k == "--players") {
            if (!value(a.players)) return false;
            a.hasPlayers = true;
        } else if (k == "--packs") {
            if (!value(a.packs)) return false;
            a.hasPacks = true;
        } else if (k == "--store-url") {
            // Stand-ins for a deployer's store address and for the phone build's own page.
            if (!value(v)) return false;
            // Applied during parsing, so the addresses are in place before start builds a screen.
            settings::setUrl(settings::Link::Store, v);
        } else if (k == "--page-url") {
            if (!value(v)) return false;
            settings::setPageUrl(v);
        } else if (k == "--link") {
            if (!value(a.link)) return false;
        } else if (k == "--save-dir") {
            if (!value(a.options.saveDir)) return false;
        } else if (k == "--cache-dir") {
            if (!value(a.options.cacheDir)) return false;
        } else if (k == "--log") {
            if (!value(a.options.logFile)) return false;
        } else if (k == "--effects") {
            if (!value(a.options.effectsFile)) return false;
        } else if (k == "--size") {
            // Both numbers must be read, so "800" alone is refused while "800x600" passes; each
            // side may be 16 to 8192.
            if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &a.options.width, &a.options.height) != 2 ||
                a.options.width < 16 || a.options.height < 16 || a.options.width > 8192 ||
                a.options.height > 8192)
                return false;
        } else if (k == "--no-vibration") {
            a.options.canVibrate = false;
        } else if (k == "--reduced-motion") {
            a.options.reducedMotion = true;
        } else if (wantFile && a.file.empty() && k.rfind("--", 0) != 0) {
            a.file = k;
        } else {
            std::cerr << "unknown option " << k << "\n";
            return false;
        }
    }
    if (wantFile && a.file.empty()) return false;
    if (a.options.saveDir.empty()) {
        // Made after the whole command line has been read, so refused arguments leave no empty
        // folder behind.
        a.options.saveDir = freshSaveDir(wantFile ? "script" : "demo");
        if (a.options.saveDir.empty()) return false;
    }
    return true;
}

void start(headless::Backend& backend, const Args& a) {
    custom::setOpeningLink(a.link);
    const bool onPlay = a.hasPlayers || a.hasPacks;
    // Must come before scenes::start, because the play screen builds its list of players as it
    // starts.
    if (onPlay) runner::setSharedState(runner::splitList(a.players), runner::splitList(a.packs));
    scenes::start(backend.engine(), onPlay ? "Play" : "Title");
    backend.frame(0);
}

int script(const Args& a) {
    headless::Backend backend(a.options);
    start(backend, a);
    runner::ScriptRunner run(backend, std::cout, std::cerr);
    return run.runFile(a.file);
}

// One game of three players, judged at random, printed turn by turn.
int demo(Args a) {
    a.players = "Alice,Bob,Chloé";
    a.hasPlayers = true;
    headless::Backend backend(a.options);
    start(backend, a);
    runner::ScriptRunner run(backend, std::cout, std::cerr);
    std::cout << "Brindel, partie de démonstration à trois joueurs (sans fenêtre)\n\n";
    run.runLine("tap CloseFirstPanel", 1);
    // The cast is not checked at run time, so only the names of text elements may be passed.
    auto text = [&](const char* name) { return static_cast<ui::Label*>(run.element(name))->text(); };
    int turn = 0;
    // Three players have 6 rounds, so a game takes at most 18 turns, fewer with pairs. The limit
    // of 200 ends the loop should the end panel never show.
    while (!run.element("endPanel")->isShown() && turn < 200) {
        run.runLine("tap hiddenPanel", 0);
        run.runLine("frames 24", 0); // the group reads the prompt: a verdict counts after 0.4 s
        bool ok = backend.random().range(0, 3) != 0;
        // Printed before the tap, since the verdict at once puts the next player and prompt in
        // these labels.
        std::cout << "Tour " << ++turn << " - " << text("playerText") << " : " << text("text1") << " -> "
                  << (ok ? "Valide" : "Echec") << "\n";
        run.runLine(ok ? "tap Valide" : "tap Echec", 0);
    }
    std::cout << "\nClassement final :\n" << text("scoreText");
    return 0;
}

// Each pack's size, then each of its stated themes with its entries and its share of the pack.
void printThemes() {
    const std::pair<const char*, const phrases::Table*> tables[] = {
        {packs::ToutDoux, &phrases::toutDouxTable()},
        {packs::NoLimit, &phrases::noLimitTable()},
        {packs::CultureG, &phrases::cultureTable()}};
    for (auto [pack, table] : tables) {
        const size_t n = table->phrases.size();
        std::cout << pack << '\t' << n << " entries\n";
        for (const phrases::Theme& theme : table->themes) {
            size_t k = 0;
            // Compared as strings: two char pointers would compare addresses, not text.
            for (const char* tag : table->tags)
                k += std::string(tag) == theme.tag;
            char share[16];
            // 30 entries out of 120 give "25.0 %". The longest share, "100.0 %", fits the buffer
            // easily.
            std::snprintf(share, sizeof share, "%.1f %%", 100.0 * double(k) / double(n));
            std::cout << "  " << theme.label << '\t' << k << '\t' << share << '\n';
        }
    }
}

int catalogue(int argc, char** argv) {
    if (argc > 2 && std::string(argv[2]) == "themes") {
        printThemes();
        return 0;
    }
    auto maker = std::make_shared<PhraseMaker>();
    // No engine runs here to start the object, so Start is called by hand before its list is read.
    maker->Start();
    for (auto& e : maker->PhraseList)
        std::cout << e->category << '\t' << e->phrase << '\n';
    return 0;
}

int soakCommand(int argc, char** argv) {
    runner::SoakOptions o;
    o.saveDir.clear(); // none given: a fresh temporary folder
    for (int i = 2; i < argc; ++i) {
        std::string k = argv[i];
        // An option that lacks its value matches none of the branches below and ends in usage.
        bool more = i + 1 < argc;
        if (k == "--games" && more)
            o.games = std::atoi(argv[++i]);
        else if (k == "--seed" && more)
            o.seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (k == "--save-dir" && more)
            o.saveDir = argv[++i];
        else if (k == "--every" && more)
            o.reportEvery = std::atoi(argv[++i]);
        else if (k == "--draw")
            o.draw = true;
        else
            return usage();
    }
    // atoi gives 0 for text that is not a number, so "--games abc" is refused here as well.
    if (o.games < 1) return usage();
    if (o.saveDir.empty()) o.saveDir = freshSaveDir("soak");
    if (o.saveDir.empty()) return 1;
    auto r = runner::soak(o, std::cout);
    std::printf("games: %d, failures: %d, %.1f games/s\n", r.games, r.failures, r.games / r.seconds);
    std::printf("resident memory: ");
    // Two readings, at game 100 and at the last, show whether memory grows during the run. A run
    // of 100 games or fewer prints only the later one.
    if (r.rssAt100Kb > 0 && r.games > 100) std::printf("%ld kB at game 100, ", r.rssAt100Kb);
    std::printf("%ld kB at game %d (the last); peak %ld kB\n", r.rssAtEndKb, r.games, r.peakRssKb);
    if (r.failures) std::printf("first failure: %s\n", r.firstFailure.c_str());
    // Any failed game makes the exit code 1, so a calling script can tell without reading the
    // text.
    return r.failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    Args a;
    a.options.saveDir.clear(); // none given: a fresh temporary folder
    if (cmd == "script") {
        // Options begin at index 2, after the program's name and the command.
        if (!parse(argc, argv, 2, a, true)) return usage();
        return script(a);
    }
    if (cmd == "demo") {
        if (!parse(argc, argv, 2, a, false)) return usage();
        return demo(a);
    }
    if (cmd == "catalogue") return catalogue(argc, argv);
    if (cmd == "soak") return soakCommand(argc, argv);
    return usage();
}
