// Sharing the end panel: the picture in the cache directory is a valid PNG of exactly the finished frame,
// replaced whole by the next share, and the share request names it with the game's message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/ShareManager.h"
#include "Scripts/TurnManager.h"
#include "scenes/Settings.h"
#include "tests/support/Harness.h"

#include "tests/support/PngDecode.h"

namespace {

using testing_support::Game;
namespace fs = std::filesystem;

// Plays whole games, judging every turn, and stays on the last one's end panel.
void reachEnd(Game& g, int games) {
    g.play({"Maximilien-Alexandre", "Zoé", "Léa"}, {"Tout doux"});
    for (int game = 0; game < games; ++game) {
        if (game > 0) g.script("tap PlayAgain");
        g.script("tap CloseFirstPanel");
        // The cap of 100 turns turns a game that does not end into a failed assertion instead of
        // an endless loop.
        for (int turn = 0; turn < 100 && !g.shown("endPanel"); ++turn)
            g.script("frames 24\ntap hiddenPanel\ntap Valide");
        // A failed ASSERT returns from this function only, so the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(g.shown("endPanel"));
    }
    g.script("frames 30");
}

// The name holds a space, so a shell command that takes this path must quote it, as
// expectPngcheckPasses does.
std::string sharedPath(Game& g) {
    return (fs::path(g.backend().cacheDir()) / "shared img.png").string();
}

// The frame as RGB with alpha dropped, pixel by pixel.
std::vector<uint8_t> frameRgb(Game& g) {
    const gfx::Framebuffer& fb = g.engine().framebuffer();
    std::vector<uint8_t> rgb;
    // The cast comes first so that the whole product is computed as size_t.
    rgb.reserve(size_t(fb.width) * fb.height * 3);
    // Each pixel takes four bytes, of which the first three are copied: bytes 0 to 2, then 4 to 6,
    // and so on.
    for (size_t i = 0; i < fb.pixels.size(); i += 4)
        rgb.insert(rgb.end(), &fb.pixels[i], &fb.pixels[i] + 3);
    return rgb;
}

// Decoded RGB of a PNG file; empty when it does not decode. Sets w and h.
std::vector<uint8_t> decode(const std::string& path, int& w, int& h) {
    auto d = testing_support::decodePngFile(path);
    if (!d.ok()) {
        ADD_FAILURE() << path << " does not decode: " << d.error;
        return {};
    }
    // Set on success only: after a failed decode the caller keeps the sizes it passed in.
    w = d.width;
    h = d.height;
    // A member of a local is not moved by a plain return, so without std::move the whole picture
    // would be copied.
    return std::move(d.rgb);
}

// Checks the file with an external tool, independently of the decoder used by decode. A missing
// tool fails the test instead of skipping it.
void expectPngcheckPasses(const std::string& path) {
    ASSERT_EQ(std::system("command -v pngcheck >/dev/null 2>&1"), 0)
        << "pngcheck is missing: apt-get install pngcheck";
    // popen reads standard output alone, so the error stream is joined to it to appear in the
    // failure message.
    std::string cmd = "pngcheck -q '" + path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    int rc = pclose(p);
    EXPECT_EQ(rc, 0) << "pngcheck rejects " << path << ":\n" << out;
}

void expectFileIsFrame(Game& g, const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb = decode(path, w, h);
    EXPECT_EQ(w, 1080);
    EXPECT_EQ(h, 2400);
    std::vector<uint8_t> frame = frameRgb(g);
    // Stops here when the picture did not decode or has another size, since the loop below indexes
    // both buffers with one counter.
    ASSERT_EQ(rgb.size(), frame.size());
    size_t firstDiff = 0;
    while (firstDiff < rgb.size() && rgb[firstDiff] == frame[firstDiff])
        ++firstDiff;
    // The byte index becomes a pixel position: byte 3249 is pixel 1083, which in rows of 1080 is
    // x=3, y=1.
    EXPECT_EQ(firstDiff, rgb.size()) << "first differing pixel at x=" << (firstDiff / 3) % 1080
                                     << " y=" << (firstDiff / 3) / 1080;
}

// Looks at the last extension only: "a.tmp" counts, "a.tmp.12" does not.
std::vector<std::string> leftovers(Game& g) {
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(g.backend().cacheDir()))
        if (e.path().extension() == ".tmp") found.push_back(e.path().filename().string());
    return found;
}

const std::string kMessage =
    "Voilà les scores incroyables de ma partie de Brindel ! Toi aussi télécharge le sur Android ici : ";

TEST(ShareTest, EndPanelSharesItsFinishedFrame) {
    testing_support::LinkAddresses links; // the rating prompt and the links need addresses
    Game g("share-once");
    ASSERT_NO_FATAL_FAILURE(reachEnd(g, 1));
    g.script("hidden askToRate");
    // Nothing was shared before the tap, so the request at index 0 below comes from it.
    ASSERT_TRUE(g.backend().shares().empty());
    g.script("tap ClickShare");

    const std::string path = sharedPath(g);
    ASSERT_TRUE(fs::exists(path)) << path;
    expectPngcheckPasses(path);
    expectFileIsFrame(g, path);
    EXPECT_TRUE(leftovers(g).empty());

    ASSERT_EQ(g.backend().shares().size(), 1u);
    const svc::ShareRequest& r = g.backend().shares()[0];
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(fs::path(r.files[0]), fs::path(path));
    EXPECT_EQ(r.subject, "Brindel");
    EXPECT_EQ(r.text, kMessage + settings::storeUrl());
    // With an empty address the comparison above would still pass, hence this separate check.
    EXPECT_FALSE(settings::storeUrl().empty());
}

TEST(ShareTest, SecondShareReplacesThePicture) {
    Game g("share-twice");
    ASSERT_NO_FATAL_FAILURE(reachEnd(g, 1));
    g.script("tap ClickShare");
    const std::string path = sharedPath(g);
    int w = 0, h = 0;
    std::vector<uint8_t> first = decode(path, w, h);
    ASSERT_FALSE(first.empty());

    // The rating prompt slides in over the buttons, so this share goes through the manager itself.
    auto turns = g.object<TurnManager>("TurnManager");
    auto sharer = g.object<ShareManager>("ShareManager");
    ASSERT_TRUE(turns && sharer);
    turns->ToggleAskToRate();
    g.script("frames 30\nshown askToRate");
    sharer->ClickShare();
    // ClickShare called directly only asks for the capture; the picture and the request exist once
    // this frame has ended.
    g.backend().frame();

    expectPngcheckPasses(path);
    expectFileIsFrame(g, path);
    // The prompt is in the second frame but not in the first, so equal pictures would mean the old
    // file was still there.
    EXPECT_NE(decode(path, w, h), first);
    EXPECT_TRUE(leftovers(g).empty());

    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(g.backend().cacheDir()))
        if (e.path().extension() == ".png") files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"shared img.png"});
    ASSERT_EQ(g.backend().shares().size(), 2u);
    EXPECT_EQ(g.backend().shares()[1].files, g.backend().shares()[0].files);
}

// Calls ClickShare twice with no frame in between: neither call may drop the other's request, and
// both requests name the same picture.
TEST(ShareTest, TwoClicksInOneFrameGiveTwoRequestsForOneFile) {
    testing_support::LinkAddresses links; // the rating prompt and the links need addresses
    Game g("share-double");
    ASSERT_NO_FATAL_FAILURE(reachEnd(g, 1));
    auto sharer = g.object<ShareManager>("ShareManager");
    ASSERT_TRUE(sharer);
    sharer->ClickShare();
    sharer->ClickShare();
    EXPECT_TRUE(g.backend().shares().empty()) << "the capture waits for the end of the frame";
    g.backend().frame();

    const std::string path = sharedPath(g);
    ASSERT_EQ(g.backend().shares().size(), 2u);
    for (auto& r : g.backend().shares()) {
        ASSERT_EQ(r.files.size(), 1u);
        EXPECT_EQ(fs::path(r.files[0]), fs::path(path));
        EXPECT_EQ(r.text, kMessage + settings::storeUrl());
    }
    expectPngcheckPasses(path);
    expectFileIsFrame(g, path);
    EXPECT_TRUE(leftovers(g).empty());
}

} // namespace
