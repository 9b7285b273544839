// Test harness: the real game and back end, driven in-process.
#include "tests/support/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "scenes/Settings.h"

namespace testing_support {

// Drives the game for tests either as a separate headless program run through the shell, or as a
// backend and script runner inside the test process. A Game empties its directory, builds the
// backend on it, attaches the runner, then registers the scenes; play or title then loads a screen
// for scripts and label lookups to work on. LinkAddresses swaps the shared link settings and puts
// them back when destroyed. Directory names carry the process id, so parallel processes don't
// collide, but reusing a tag within one process wipes the earlier directory.
std::string freshDir(const std::string& tag) {
    auto dir =
        std::filesystem::temp_directory_path() / ("brindel-test-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

int runProgram(const std::string& dir, const std::string& script, const std::string& options) {
    std::string path = dir + "/script.txt";
    std::ofstream(path, std::ios::binary) << script;
    // The paths are quoted against spaces; options is not, so the shell can split it into several
    // arguments.
    std::string cmd = std::string(BRINDEL_HEADLESS) + " script '" + path + "' --save-dir '" + dir + "' " +
                      options + " > '" + dir + "/out.txt' 2>&1";
    int rc = std::system(cmd.c_str());
    if (rc != 0) {
        std::ifstream in(dir + "/out.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        ADD_FAILURE() << "script failed:\n" << ss.str();
    }
    return rc;
}

LinkAddresses::LinkAddresses() : page_(settings::pageUrl()) {
    const char* names[] = {"store", "twitter", "discord", "vexilo", "zapparo"};
    for (int i = 0; i < 5; ++i) {
        // Saved in Link order before being overwritten, so the destructor can restore by the same
        // index.
        saved_.push_back(settings::url(settings::Link(i)));
        settings::setUrl(settings::Link(i), std::string("https://example.org/") + names[i]);
    }
}

LinkAddresses::~LinkAddresses() {
    for (int i = 0; i < 5; ++i)
        settings::setUrl(settings::Link(i), saved_[size_t(i)]);
    settings::setPageUrl(page_);
}

Game::Game(const std::string& tag, uint32_t seed, int width, int height) : dir_(freshDir(tag)) {
    headless::Backend::Options o;
    o.seed = seed;
    o.saveDir = dir_;
    o.width = width;
    o.height = height;
    backend_ = std::make_unique<headless::Backend>(o);
    runner_ = std::make_unique<runner::ScriptRunner>(*backend_, out_, err_);
    scenes::registerAll(engine());
}

Game::~Game() {
    // The runner was built on a reference to the backend, so it goes first; the save directory
    // goes last, once nothing is using it.
    runner_.reset();
    backend_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void Game::play(const std::vector<std::string>& players, const std::vector<std::string>& packs) {
    runner::setSharedState(players, packs);
    engine().loadScreen("Play");
    backend_->frame(0);
}

void Game::title() {
    engine().loadScreen("Title");
    backend_->frame(0);
}

void Game::script(const std::string& text) {
    // Drops messages from earlier scripts, so a failure shows only this one's.
    err_.str("");
    int rc = runner_->runText(text);
    ASSERT_EQ(rc, 0) << err_.str();
}

std::string Game::text(const std::string& label) {
    ui::Element* e = runner_->element(label);
    if (auto* l = dynamic_cast<ui::Label*>(e)) return l->text();
    if (auto* f = dynamic_cast<ui::TextField*>(e)) return f->text();
    ADD_FAILURE() << "no label " << label;
    return {};
}

bool Game::shown(const std::string& element) {
    ui::Element* e = runner_->element(element);
    // An element that isn't found counts as not shown.
    return e && e->isShown();
}

} // namespace testing_support
