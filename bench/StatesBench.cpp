// Figures on every screen state, each against its own anchor measured alternately in the same run:
// a full redraw against a plain memset of the same frame (at three phone sizes), and the share (capture
// + encode) against libpng at its defaults on the same frame. Prints one JSON object a line:
// {"figure", "ours", "anchor", "ratio", "unit"}; bench/run.sh gathers and prints them.
// At 1080x2400 each state's picture also has its fingerprint ("frame": 32-bit FNV-1a of the RGB bytes), which
// bench/web_figures.mjs compares with Chromium's canvas at the same state: both time the same picture.
// Usage: StatesBench [--rounds N] [--only STATE] [--size WxH (that size alone)]
//                   [--shots DIR (each state at 1080x2400 as PNG)]
//        | --memory (peak memory with a share)
//        | --countdown-taps W H (where to tap, from the title screen to a countdown)
#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/runner/ScriptRunner.h"
#include "scenes/Scenes.h"
#include "scenes/Settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// `extra`: more members, written as they are (", \"frame\": \"...\"").
void figure(const std::string& name, double ours, double anchor, double ratio, const char* unit,
            const std::string& note = {}, const std::string& extra = {}) {
    std::printf(
        "{\"figure\": \"%s\", \"ours\": %.4f, \"anchor\": %.4f, \"ratio\": %.4f, \"unit\": \"%s\"%s%s%s%s}\n",
        name.c_str(), ours, anchor, ratio, unit, note.empty() ? "" : ", \"note\": \"", note.c_str(),
        note.empty() ? "" : "\"", extra.c_str());
    std::fflush(stdout);
}

// FNV-1a (32 bits) of the frame's red, green and blue bytes, row by row: what a canvas can give back.
std::string fingerprint(const gfx::Framebuffer& fb) {
    uint32_t h = 0x811c9dc5u;
    const std::size_t n = std::size_t(fb.width) * std::size_t(fb.height) * 4;
    for (std::size_t i = 0; i < n; i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            h = (h ^ fb.pixels[i + c]) * 0x01000193u;
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08x", unsigned(h));
    return buf;
}

// The real game on the headless back end at one size, in a save folder of its own.
struct Game {
    std::string dir;
    std::unique_ptr<headless::Backend> backend;
    std::ostringstream out, err;
    std::unique_ptr<runner::ScriptRunner> run;

    Game(int w, int h) {
        dir =
            (std::filesystem::temp_directory_path() / ("brindel-states-bench-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove_all(dir); // a fresh rating counter
        std::filesystem::create_directories(dir);
        headless::Backend::Options o;
        o.saveDir = dir;
        o.width = w, o.height = h;
        o.keepRecords = false;
        o.canQuit = false; // the phone build's title screen: no « Quitter »
        backend = std::make_unique<headless::Backend>(o);
        run = std::make_unique<runner::ScriptRunner>(*backend, out, err);
        scenes::registerAll(backend->engine());
    }
    ~Game() {
        run.reset();
        backend.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    eng::Engine& engine() { return backend->engine(); }
    bool script(const std::string& text) {
        if (run->runText(text) == 0) return true;
        std::cerr << "StatesBench: " << err.str();
        return false;
    }
    bool shown(const std::string& name) {
        ui::Element* e = run->element(name);
        return e && e->isShown();
    }
    void load(const char* screen) {
        engine().loadScreen(screen);
        backend->frame(0);
    }
    void play(const std::vector<std::string>& players, const std::vector<std::string>& packs) {
        runner::setSharedState(players, packs);
        load("Play");
    }
    bool toEnd() {
        for (int turn = 0; turn < 100 && !shown("endPanel"); ++turn)
            if (!script("frames 24\ntap hiddenPanel\ntap Valide")) return false; // 0.4 s on screen
        return shown("endPanel") && script("frames 30");
    }
};

const std::vector<std::string> kEight = {
    "Maximilien-Alexandre", "Jo", "Léa", "Anne-Sophie", "Bartholomé", "Zoé", "Jean-Christophe", "Ulysse"};
const std::vector<std::string> kThree = {"Maximilien-Alexandre", "Zoé", "Léa"};

struct State {
    const char* name;
    std::function<bool(Game&)> reach;
};

const std::vector<State>& states() {
    static const std::vector<State> all = {
        {"title, 8 players",
         [](Game& g) {
             g.load("Title");
             for (auto& n : kEight)
                 if (!g.script("tap playerInput\ntype " + n + "\nkey return")) return false;
             return true;
         }},
        {"rules panel",
         [](Game& g) {
             g.load("Title");
             return g.script("tap DisplayRules\nshown rulesPanel\nframes 30");
         }},
        {"packs", [](Game& g) { return g.load("Modes"), true; }},
        {"play, first panel", [](Game& g) { return g.play(kThree, {"Tout doux"}), true; }},
        {"play, hidden",
         [](Game& g) {
             g.play(kThree, {"Tout doux"});
             return g.script("tap CloseFirstPanel\nshown hiddenPanel");
         }},
        {"play, revealed",
         [](Game& g) {
             g.play(kThree, {"Culture G"});
             return g.script("tap CloseFirstPanel\ntap hiddenPanel\nhidden hiddenPanel");
         }},
        {"pair turn",
         [](Game& g) {
             g.backend->random().script({1, 0, 1, 0, 1}); // first roll 1: a pair turn
             g.play({"Maximilien-Alexandre", "Jean-Christophe", "Zoé"}, {"No Limit"});
             return g.script("tap CloseFirstPanel\nshown handshake");
         }},
        {"end panel",
         [](Game& g) {
             g.play(kEight, {"Tout doux"});
             return g.script("tap CloseFirstPanel") && g.toEnd() && g.script("hidden askToRate");
         }},
        {"end panel, rating prompt",
         [](Game& g) {
             g.play(kEight, {"Culture G"});
             return g.script("tap CloseFirstPanel") && g.toEnd() &&
                    g.script("tap PlayAgain\ntap CloseFirstPanel") && g.toEnd() &&
                    g.script("shown askToRate");
         }},
    };
    return all;
}

struct Size {
    int w, h;
};

// Full redraws alternated with a memset of the same frame; the ratio of each pair, median.
void redrawFigures(const State& s, Size size, int rounds, const std::string& shots) {
    Game g(size.w, size.h);
    if (!s.reach(g)) {
        std::cerr << "StatesBench: could not reach \"" << s.name << "\"\n";
        return;
    }
    ui::Canvas& canvas = g.engine().scene()->canvas();
    gfx::Framebuffer& fb = g.engine().framebuffer();
    std::vector<double> redraw, fill, ratio;
    for (int i = -2; i < rounds; ++i) { // two warm-up rounds: glyph caches, page faults
        auto t = Clock::now();
        canvas.markAllDirty();
        canvas.draw(fb);
        const double r = msSince(t);
        t = Clock::now();
        std::memset(fb.pixels.data(), 0xF5, fb.pixels.size());
        const double m = msSince(t);
        asm volatile("" : : "r"(fb.pixels.data()) : "memory");
        if (i < 0) continue;
        redraw.push_back(r), fill.push_back(m), ratio.push_back(r / m);
    }
    canvas.markAllDirty();
    canvas.draw(fb); // leave the picture as it was
    const bool phone = size.w == 1080 && size.h == 2400;
    if (phone && !shots.empty()) runner::writeShot(fb, shots + "/" + s.name + ".png");
    figure("native full redraw / memset, " + std::string(s.name) + ", " + std::to_string(size.w) + "x" +
               std::to_string(size.h),
           median(redraw), median(fill), median(ratio), "ms", {},
           phone ? ", \"frame\": \"" + fingerprint(fb) + "\"" : "");
}

void writeToVector(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// libpng at its defaults (adaptive filters, zlib level 6), given the rows of the same frame as RGB.
std::size_t libpngDefaults(const gfx::Framebuffer& fb) {
    std::vector<uint8_t> out, row(std::size_t(fb.width) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, writeToVector, nullptr);
    png_set_IHDR(png, info, png_uint_32(fb.width), png_uint_32(fb.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < fb.height; ++y) {
        const uint8_t* s = fb.pixels.data() + std::size_t(y) * std::size_t(fb.width) * 4;
        for (int x = 0; x < fb.width; ++x)
            std::memcpy(&row[std::size_t(x) * 3], s + std::size_t(x) * 4, 3);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.size();
}

void shareFigures(int rounds) {
    Game g(1080, 2400);
    if (!states()[7].reach(g)) return;
    const gfx::Framebuffer& fb = g.engine().framebuffer();
    for (unsigned threads : {0u, 1u}) {
        std::vector<double> ours, anchor, ratio;
        std::size_t ourBytes = 0, theirBytes = 0;
        for (int i = -1; i < rounds; ++i) {
            auto t = Clock::now();
            std::vector<uint8_t> png;
            gfx::encodePng(fb, png, threads);
            const double a = msSince(t);
            ourBytes = png.size();
            t = Clock::now();
            theirBytes = libpngDefaults(fb);
            const double b = msSince(t);
            if (i < 0) continue;
            ours.push_back(a), anchor.push_back(b), ratio.push_back(b / a);
        }
        figure(threads == 1
                   ? "share capture + encode, one thread: times faster than libpng defaults"
                   : "share capture + encode: times faster than libpng defaults, end panel 1080x2400",
               median(ours), median(anchor), median(ratio), "ms");
        if (threads == 0)
            figure("share file size / libpng defaults, end panel 1080x2400", double(ourBytes),
                   double(theirBytes), double(ourBytes) / double(theirBytes), "bytes");
    }
}

long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Peak resident memory of this process on the end panel, then after one share through the game's own
// button (capture, encode, file, share request). Run in a process of its own.
int memoryFigure() {
    Game g(1080, 2400);
    if (!states()[7].reach(g)) return 1;
    g.script("frames 10");
    const long before = peakKiB();
    if (!g.script("tap ClickShare\nframes 2")) return 1;
    const long after = peakKiB();
    figure("headless peak memory with one share / without, end panel 1080x2400", double(after) / 1024,
           double(before) / 1024, double(after) / double(before), "MiB");
    return 0;
}

// Where a player taps, at a window size, to go from a fresh title screen to a running countdown: one
// "NAME X Y" line a control, pixel centres (bench/desktop_wakeups.sh drives the desktop window so).
int countdownTaps(int w, int h) {
    Game g(w, h);
    g.load("Title");
    auto at = [&](const char* name) {
        const std::vector<ui::Element*> found = g.run->controls(name);
        if (found.empty()) return false;
        const ui::Rect r = found.front()->rect();
        const float s = g.engine().scene()->canvas().scale();
        std::printf("%s %d %d\n", name, int((r.x + r.w / 2) * s), int((r.y + r.h / 2) * s));
        return g.script(std::string("tap ") + name);
    };
    if (!at("playerInput") || !g.script("type Ana\nkey return\ntap playerInput\ntype Bob\nkey return"))
        return 1;
    for (const char* name : {"GoToMode", "GoToPlay", "CloseFirstPanel", "hiddenPanel"})
        if (!at(name) || !g.script("frames 60")) return 1;
    return g.script("shown timerText") ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The phone build's screens, as Chromium shows them: the page has an address, so the end panel
    // invites to it and, every second game, the rating prompt asks for it (with no address, no prompt);
    // the rules say how to install it.
    settings::setPageUrl("https://brindel.example.org/");
    settings::setPhoneBuild(true);
    int rounds = 15;
    std::string only, shots;
    std::vector<Size> sizes = {Size{720, 1280}, Size{1080, 2400}, Size{1440, 3200}};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--shots" && i + 1 < argc)
            shots = argv[++i];
        else if (Size z{}; a == "--size" && i + 1 < argc &&
                           std::sscanf(argv[++i], "%dx%d", &z.w, &z.h) == 2 && z.w > 0 && z.h > 0)
            sizes = {z};
        else if (a == "--memory")
            return memoryFigure();
        else if (a == "--countdown-taps" && i + 2 < argc)
            return countdownTaps(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
        else {
            std::cerr
                << "usage: StatesBench [--rounds N] [--only STATE] [--size WxH] [--shots DIR] | --memory | "
                   "--countdown-taps W H\n";
            return 2;
        }
    }
    for (const State& s : states()) {
        if (!only.empty() && only != s.name) continue;
        for (Size size : sizes)
            redrawFigures(s, size, rounds, shots);
    }
    if (only.empty()) shareFigures(rounds);
    return 0;
}
