// Figures on the real screens: share (capture + encode) against libpng's defaults on the same frame,
// a full redraw of the play screen against a plain clear, and frames drawn while idle.
#include <benchmark/benchmark.h>
#include <png.h>

#include <filesystem>

#include "Scripts/TurnManager.h"
#include "apps/runner/ScriptRunner.h"
#include "scenes/Scenes.h"

namespace {

// Puts the real game into known states on the headless back end and times work on its actual
// frames. Building a Screen empties the save folder, starts Play and judges turn after turn until
// the game is over, so the end panel is what its framebuffer holds. Two long-lived instances serve
// the benchmarks: one stays on that end panel for the two PNG encoders, the other is moved on to a
// turn under way for the redraw, clear and idle figures. The idle benchmark leaves that second
// instance on the title screen, so it has to run after the play-screen ones.
struct Screen {
    headless::Backend backend;
    Screen() : backend(options()) {
        runner::setSharedState({"Alice", "Bob", "Chloé", "Dan", "Eve"}, {"Tout doux", "Culture G"});
        scenes::start(backend.engine(), "Play");
        backend.frame(0);
        auto tm = std::dynamic_pointer_cast<TurnManager>(backend.engine().find("TurnManager"));
        // Each turn is given kJudgeAfter of game time before it is judged, the value GameBench
        // writes straight into turnShownFor. There is no turn limit: only gameOver ends the loop.
        while (!tm->gameOver) {
            backend.frame(TurnManager::kJudgeAfter);
            tm->Valide();
        }
        // One more frame after the last judgement, so the framebuffer shows the finished game
        // rather than the turn before it.
        backend.frame(1.f / 60);
    }
    static headless::Backend::Options options() {
        headless::Backend::Options o;
        o.saveDir = (std::filesystem::temp_directory_path() / "brindel-screen-bench").string();
        std::filesystem::remove_all(o.saveDir); // no rating prompt from an earlier run
        o.keepRecords = false;
        return o;
    }
};

Screen& endPanel() {
    // Built on the first call, so the whole game is played once, before any timed loop, and both
    // encoders read the same pixels.
    static Screen s;
    return s;
}

void BM_ShareCaptureEncode(benchmark::State& state) {
    const gfx::Framebuffer& fb = endPanel().backend.engine().framebuffer();
    size_t bytes = 0;
    for (auto _ : state) {
        // A new vector each time, so growing the output is part of the cost, as it is in the
        // libpng benchmark.
        std::vector<uint8_t> png;
        gfx::encodePng(fb, png);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ShareCaptureEncode)->Unit(benchmark::kMillisecond);

void writeToVector(png_structp png, png_bytep data, png_size_t n) {
    // libpng hands the file over in pieces; the io pointer is the vector given to
    // png_set_write_fn, which must outlive the writing.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// libpng at its defaults (adaptive filters, zlib level 6), fed the same RGB capture.
void BM_LibpngDefaults(benchmark::State& state) {
    const gfx::Framebuffer& fb = endPanel().backend.engine().framebuffer();
    size_t bytes = 0;
    for (auto _ : state) {
        // Conversion stays inside the loop because encodePng above also starts from the
        // framebuffer; both figures then cover capture and encode.
        std::vector<uint8_t> rgb = gfx::toRgb(fb);
        std::vector<uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, writeToVector, nullptr);
        png_set_IHDR(png, info, png_uint_32(fb.width), png_uint_32(fb.height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Rows go top to bottom, packed at three bytes a pixel: at a width of 1080, row 1 starts
        // at byte 3240.
        for (int y = 0; y < fb.height; ++y)
            png_write_row(png, rgb.data() + size_t(y) * size_t(fb.width) * 3);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_LibpngDefaults)->Unit(benchmark::kMillisecond);

Screen& playScreen() {
    // The lambda runs once. The constructor has already played a game to its end, so Play is
    // loaded again for a new one, and TurnManager is looked up after that load to get the current
    // screen's.
    static Screen* s = [] {
        auto* p = new Screen();
        p->backend.engine().loadScreen("Play");
        p->backend.frame(1.f / 60);
        // A turn under way: the first panel closed, the prompt revealed.
        auto tm = std::dynamic_pointer_cast<TurnManager>(p->backend.engine().find("TurnManager"));
        tm->CloseFirstPanel();
        tm->BeginTimer();
        p->backend.frame(1.f / 60);
        return p;
    }();
    return *s;
}

void BM_PlayScreenFullRedraw(benchmark::State& state) {
    eng::Engine& e = playScreen().backend.engine();
    ui::Canvas& canvas = e.scene()->canvas();
    for (auto _ : state) {
        // Marks everything as changed before each draw, so that the whole screen is repainted and
        // not just what altered since the last pass.
        canvas.markAllDirty();
        canvas.draw(e.framebuffer());
    }
}
BENCHMARK(BM_PlayScreenFullRedraw)->Unit(benchmark::kMillisecond);

void BM_PlainClear(benchmark::State& state) {
    // Same framebuffer as the full redraw, so both figures cover the same number of pixels.
    gfx::Framebuffer& fb = playScreen().backend.engine().framebuffer();
    for (auto _ : state)
        gfx::clear(fb, fb.bounds(), {245, 240, 255, 255});
}
BENCHMARK(BM_PlainClear)->Unit(benchmark::kMillisecond);

// Two seconds at 60 frames a second with nothing happening on the title screen.
void BM_IdleTwoSeconds(benchmark::State& state) {
    Screen& s = playScreen();
    eng::Engine& e = s.backend.engine();
    e.loadScreen("Title");
    // Lets the title screen appear before counting starts, so its first drawing is not taken for
    // idle work.
    s.backend.frame(1.f / 60);
    long drawn = 0;
    for (auto _ : state) {
        long before = e.framesDrawn();
        for (int i = 0; i < 120; ++i)
            s.backend.frame(1.f / 60);
        // framesDrawn is a running total, hence the difference. The value reported is that of the
        // last iteration, out of 120 frames, not a sum over all three.
        drawn = e.framesDrawn() - before;
    }
    state.counters["frames_drawn"] = double(drawn);
}
// A fixed count keeps the library from choosing its own: 3 * 120 = 360 frames in the timed loop.
BENCHMARK(BM_IdleTwoSeconds)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
