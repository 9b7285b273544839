// The desktop program: the game in a window, from the title screen.
//   brindel-desktop [--size WxH] [--data-dir DIR] [LINK]
//   LINK: an address of the game, such as a shared list of « Mes catégories »
// Environment, for tests and the start-up bench:
//   BRINDEL_LOG=FILE           every log line also goes to FILE
//   BRINDEL_TRACE=1            also log the back end's state changes (text input, pause, screens)
//   BRINDEL_STATS=1            print presented frame counts at exit; log each wake-up of the main loop
//   BRINDEL_EXIT_AFTER_FIRST_FRAME=1   print the time to the first presented frame, then quit
//   BRINDEL_LAUNCHED_AT=SECONDS        when the launcher started us (bash: $EPOCHREALTIME); else main()
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Scripts/CustomCategories.h"
#include "platform/sdl/SdlBackend.h"
#include "scenes/Scenes.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: brindel-desktop [--size WxH] [--data-dir DIR] [LINK]\n");
    return 2;
}

bool envOn(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

} // namespace

int main(int argc, char** argv) {
    sdl::Backend::Options o;
    o.launchedAt = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (const char* at = std::getenv("BRINDEL_LAUNCHED_AT")) {
        char* end = nullptr;
        double v = std::strtod(at, &end);
        if (end != at && v > 0) o.launchedAt = v;
    }
    std::string link;
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        bool more = i + 1 < argc;
        if (k == "--size" && more) {
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width < 240 ||
                o.height < 320 || o.width > 8192 || o.height > 8192) {
                std::fprintf(stderr, "--size wants WxH, at least 240x320\n");
                return usage();
            }
        } else if (k == "--data-dir" && more) {
            o.dataDir = argv[++i];
        } else if (link.empty() && k.rfind("--", 0) != 0) {
            link = k;
        } else {
            return usage();
        }
    }
    if (const char* log = std::getenv("BRINDEL_LOG")) o.logFile = log;
    o.trace = envOn("BRINDEL_TRACE");
    o.stats = envOn("BRINDEL_STATS");
    o.exitAfterFirstFrame = envOn("BRINDEL_EXIT_AFTER_FIRST_FRAME");

    sdl::Backend backend(o);
    if (!backend.ok()) return 1;
    custom::setOpeningLink(link);
    scenes::start(backend.engine());
    return backend.run();
}
