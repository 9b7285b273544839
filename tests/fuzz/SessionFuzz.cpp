// libFuzzer target: a save file's bytes, then a session through the game as players would play it: the
// title screen, the pack screen (tiles toggled, GoToPlay), one whole game and the save at its end.
// Input: 8 bytes that choose the session (roster size, toggles, verdicts, the game's seed), then the
// save file. Besides "no crash" it checks that whatever the file held, the game can be played to its
// end and leaves a file that reads back: a pack list of the game's own packs, counters in range.
// Inputs that do not reach the pack screen are not kept in the corpus.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Scripts/MenuSelector.h"
#include "Scripts/PackNames.h"
#include "Scripts/TurnManager.h"
#include "apps/runner/ScriptRunner.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/store/SaveFile.h"
#include "save/GameSave.h"
#include "scenes/Scenes.h"
#include "tests/fuzz/MemoryFileSystem.h"

namespace {

using fuzzing::MemoryFileSystem;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "session: %s\n", what);
        std::abort();
    }
}

// Choices drawn from the session bytes, stretched by a small generator.
class Choices {
  public:
    explicit Choices(uint64_t seed) : s_(seed | 1) {}
    unsigned next(unsigned n) {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return unsigned(s_ % n);
    }

  private:
    uint64_t s_;
};

const char* const kDir = "/brindel-fuzz";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return -1;
    uint64_t seed = 0;
    for (int i = 0; i < 8; ++i)
        seed = seed << 8 | data[i];
    const std::string saved(reinterpret_cast<const char*>(data) + 8, size - 8);

    MemoryFileSystem mem;
    const std::string path = std::string(kDir) + "/" + std::string(save::kFileName);
    if (!saved.empty()) mem.files[path] = saved;

    Choices pick(seed);
    headless::Backend::Options o;
    o.seed = uint32_t(seed);
    o.saveDir = kDir;
    o.keepRecords = false;
    headless::Backend backend(o);
    svc::Services withFiles = svc::installed(); // saves go to the files in memory
    withFiles.files = &mem;
    svc::ScopedServices files(withFiles);
    backend.engine().setDrawing(false); // the logic is under test; drawing has a fuzz target of its own
    scenes::registerAll(backend.engine());
    backend.engine().loadScreen("Title");
    backend.frame(0);
    std::ostringstream out, err;
    runner::ScriptRunner run(backend, out, err);
    auto line = [&](const std::string& l) { return run.runLine(l, 0) == 0; };
    auto screen = [&] { return backend.engine().screenName(); };
    auto shown = [&](const char* name) {
        ui::Element* e = run.element(name);
        return e && e->isShown();
    };

    const unsigned players = 2 + pick.next(4);
    for (unsigned i = 0; i < players; ++i) {
        line("tap playerInput");
        line("type P" + std::to_string(i));
        line("key return");
    }
    line("tap GoToMode");
    if (screen() != "Modes") return -1;

    const char* toggles[] = {"ToutDouxSelected", "CultureSelected", "NoLimitSelected"};
    for (unsigned t = pick.next(5); t > 0; --t) {
        line(std::string("tap ") + toggles[pick.next(3)]);
        if (shown("adultPanel")) line(pick.next(2) ? "tap ConfirmAdult" : "tap CancelAdult");
    }
    line("tap GoToPlay");
    if (screen() == "Modes") { // nothing selected: the warning, then one pack
        line("tap ToutDouxSelected");
        line("tap GoToPlay");
    }
    check(screen() == "Play", "GoToPlay with a pack selected stayed on the pack screen");

    line("tap CloseFirstPanel");
    for (int turn = 0; turn < 200 && !shown("endPanel"); ++turn) {
        if (pick.next(4)) line("tap hiddenPanel");
        line("frames 1 " + std::string(pick.next(8) ? "0.45" : "0.1")); // now and then too quick to count
        const char* verdict = pick.next(3) ? "tap Valide" : "tap Echec";
        line(verdict);
        if (pick.next(6) == 0) line(verdict); // a double tap
    }
    check(shown("endPanel"), "the game did not end");

    // The file left at the end reads back, whatever the game found in it.
    auto file = mem.files.find(path);
    check(file != mem.files.end(), "no save file at the end of the game");
    check(store::SaveFile::parse(file->second).ok(), "the save file written does not read back");
    auto list = save::loadModeList(std::string(save::kModeListKey));
    check(list.ok(), "the pack list written does not read back");
    std::set<std::string> names;
    for (auto& m : list.value()) {
        check(m != nullptr, "a null pack written");
        names.insert(m->name);
    }
    std::set<std::string> own;
    const bool customUsed = save::hasKey(std::string(save::kCustomListKey));
    for (auto& m : scenes::authoredModeList())
        if (customUsed || m->name != packs::Custom) own.insert(m->name); // kept out until it is used

    check(names == own && list->size() == own.size(), "the pack list written is not the game's own packs");
    auto counter = save::loadCounter(std::string(save::kCounterRateKey));
    check(counter.ok(), "the rating counter written does not read back in range");
    check(save::loadBool(std::string(save::kDidRateKey)).ok(), "didrate written does not read back");

    return 0;
}
