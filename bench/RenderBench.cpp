// Drawing figures: a full 1080 x 2400 redraw of a busy screen, text fitting, and PNG encoding of a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/render/Render.h"

namespace {

// Times drawing work on a portrait frame held in memory, with no game engine or scene behind it.
// drawScreen paints one fixed, busy picture: the full redraw repeats it inside the timed loop,
// while the PNG benchmark paints it once beforehand and times only the encoding. The other two
// narrow the work to blended rounded rectangles and to fitting one long text. No benchmark reads
// another's frame, and those that draw size their own framebuffer first.
constexpr int kW = 1080, kH = 2400;

// Position matters: 0 is the title, 1 to 12 go on the cards, 13 and 14 are the dialog's lower
// lines, 15 its long text, 16 to 19 the bottom buttons. BM_MeasureShrink also fits entry 15, so
// moving or rewording entries changes what is measured.
const char* const kLabels[] = {
    "Brindel",
    "À toi de jouer, Zoé !",
    "Tout doux",
    "No Limit",
    "Culture G",
    "Règles du jeu",
    "Joueurs : 6",
    "Manche 3 sur 10",
    "Qui a déjà menti ?",
    "Passe le téléphone",
    "Lance la partie",
    "Paramètres",
    "Partager",
    "Rejouer",
    "Accueil",
    "Le plus grand boit deux gorgées, ou raconte un secret que personne ne connaît",
    "Œuvre d’art « surréaliste »",
    "Minuteur : 30 s",
    "Ajouter un joueur",
    "Quitter",
};

// About 40 rounded rectangles (cards, buttons, outlines, a translucent overlay), 20 labels and 8 icons.
void drawScreen(gfx::Framebuffer& fb) {
    const gfx::IRect all = fb.bounds();
    // Repainting the background first lets the translucent shapes blend over the same pixels on
    // each pass instead of piling up.
    gfx::clear(fb, all, {245, 240, 255, 255});
    gfx::fillRoundRect(fb, all, 0, 0, kW, 300, 0, {120, 80, 220, 255});
    for (int i = 0; i < 12; ++i) {
        // Cards are 140 high at a pitch of 150; the last (i = 11) spans 1990 to 2130, clear of the
        // buttons at 2180.
        const float y = 340.f + i * 150.f;
        gfx::fillRoundRect(fb, all, 48, y, 984, 140, 36, {255, 255, 255, 255});
        gfx::strokeRoundRect(fb, all, 48, y, 984, 140, 36, 4, {200, 190, 230, 255});
        // Radius 48 is half of 96, so this is a disc. Red climbs to 30 + 18 * 11 = 228; a 14th
        // card would reach 264 and wrap in uint8_t.
        gfx::fillRoundRect(fb, all, 72, y + 22, 96, 96, 48, {uint8_t(30 + 18 * i), 160, 120, 255});
    }
    // The last button runs from 48 + 3 * 252 = 804 to 1032, the cards' right edge.
    for (int i = 0; i < 4; ++i)
        gfx::fillRoundRect(fb, all, 48.f + i * 252.f, 2340 - 160, 228, 130, 28, {90, 60, 200, 230});
    gfx::TextStyle title;
    title.size = 120, title.color = {255, 255, 255, 255};
    gfx::drawText(fb, all, 48, 40, 984, 220, kLabels[0], title);
    gfx::TextStyle body;
    body.size = 64, body.minSize = 24, body.color = {40, 30, 70, 255}, body.halign = gfx::HAlign::Left;
    for (int i = 1; i < 13; ++i)
        gfx::drawText(fb, all, 200, 340.f + (i - 1) * 150.f + 20, 800, 100, kLabels[i], body);
    gfx::fillRoundRect(fb, all, 140, 900, 800, 600, 60, {0, 0, 0, 90}); // dialog shadow
    gfx::fillRoundRect(fb, all, 120, 880, 800, 600, 60, {255, 250, 240, 255});

    // Copied from body to keep its dark colour and minimum size of 24; only alignment and starting
    // size differ.
    gfx::TextStyle dialog = body;
    dialog.halign = gfx::HAlign::Center, dialog.size = 80;
    gfx::drawText(fb, all, 160, 920, 720, 320, kLabels[15], dialog);
    gfx::TextStyle button = title;
    button.size = 44;
    for (int i = 0; i < 4; ++i)
        gfx::drawText(fb, all, 48.f + i * 252.f, 2340 - 160 + 70, 228, 50, kLabels[16 + i], button);
    gfx::drawText(fb, all, 160, 1270, 720, 90, kLabels[13], dialog);
    gfx::drawText(fb, all, 160, 1370, 720, 90, kLabels[14], dialog);

    const gfx::Icon icons[] = {gfx::Icon::Tick, gfx::Icon::Star,  gfx::Icon::Share,  gfx::Icon::Replay,
                               gfx::Icon::Home, gfx::Icon::Timer, gfx::Icon::Person, gfx::Icon::Games};
    // Only the first eight cards get an icon, centred on the disc: 84 + 36 = 72 + 48 = 120.
    for (int i = 0; i < 8; ++i)
        gfx::drawIcon(fb, all, 84, 340.f + i * 150.f + 34, 72, 72, icons[i], {255, 255, 255, 255});
    for (int i = 0; i < 4; ++i)
        gfx::drawIcon(fb, all, 48.f + i * 252.f + 84, 2340 - 150, 60, 60, icons[i], {255, 255, 255, 255});
}

void BM_FullScreenRedraw(benchmark::State& state) {
    gfx::Framebuffer fb;
    fb.resize(kW, kH);
    drawScreen(fb); // warms the glyph cache, as every frame after the first
    for (auto _ : state) {
        drawScreen(fb);
        benchmark::DoNotOptimize(fb.pixels.data());
    }
}
BENCHMARK(BM_FullScreenRedraw)->Unit(benchmark::kMillisecond);

void BM_RoundRectsOnly(benchmark::State& state) {
    gfx::Framebuffer fb;
    fb.resize(kW, kH);
    for (auto _ : state) {
        // Alpha 200 blends with what lies beneath, so each pass needs a fresh background; the
        // clear is part of the time.
        gfx::clear(fb, fb.bounds(), {245, 240, 255, 255});
        // Strips do not overlap (50 high every 59), and the last ends at 20 + 39 * 59 + 50 = 2371,
        // inside the frame.
        for (int i = 0; i < 40; ++i)
            gfx::fillRoundRect(fb, fb.bounds(), 40.f + (i % 2) * 20, 20.f + i * 59.f, 1000, 50, 24,
                               {90, 60, 200, 200});
        benchmark::DoNotOptimize(fb.pixels.data());
    }
}
BENCHMARK(BM_RoundRectsOnly)->Unit(benchmark::kMillisecond);

// Shrinking a long text to a small box: a few layouts per call.
void BM_MeasureShrink(benchmark::State& state) {
    gfx::TextStyle st;
    st.size = 96, st.minSize = 12;
    for (auto _ : state)
        benchmark::DoNotOptimize(gfx::measureText(kLabels[15], 600, 200, st));
}
BENCHMARK(BM_MeasureShrink)->Unit(benchmark::kMicrosecond);

void BM_EncodePng(benchmark::State& state) {
    gfx::Framebuffer fb;
    fb.resize(kW, kH);
    drawScreen(fb);
    // Converted once, outside the loop, so the figure leaves out the RGB conversion that the share
    // benchmark in ScreenBench includes.
    const std::vector<uint8_t> rgb = gfx::toRgb(fb);
    std::vector<uint8_t> png;
    for (auto _ : state) {
        gfx::encodePng(rgb.data(), kW, kH, png);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(png.size());
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
