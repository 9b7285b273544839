// The game keeps playing when its saves fail: a full disk or a read-only folder leaves the old file.
#include <gtest/gtest.h>
#include <memory>

#include <filesystem>
#include <sys/stat.h>

#include "Scripts/TurnManager.h"
#include "platform/base/PosixFileSystem.h"
#include "platform/services/Services.h"
#include "save/GameSave.h"
#include "tests/support/Files.h"
#include "tests/support/Harness.h"

using testing_support::Game;

namespace {

// Real files, but writes stop short (a full disk) or opening for writing is refused (read-only).
class FaultyFiles : public store::FileSystem {
  public:
    enum Fault { DiskFull, ReadOnly } fault;
    explicit FaultyFiles(Fault f) : fault(f) {}
    store::Result<std::string> readFile(const std::string& p) override { return real().readFile(p); }
    store::Result<int> openForWrite(const std::string& p) override {
        if (fault == ReadOnly) return store::fail(store::Code::Io, "permission denied");
        return real().openForWrite(p);
    }
    store::Result<size_t> write(int f, std::string_view d) override {
        if (fault == DiskFull) return store::fail(store::Code::Io, "no space left on device");
        return real().write(f, d);
    }
    store::Status sync(int f) override { return real().sync(f); }
    store::Status close(int f) override { return real().close(f); }
    store::Status rename(const std::string& a, const std::string& b) override { return real().rename(a, b); }
    store::Status makeDirectory(const std::string& p) override { return real().makeDirectory(p); }
    store::Status syncDirectory(const std::string& p) override { return real().syncDirectory(p); }
    store::Status remove(const std::string& p) override { return real().remove(p); }

  private:
    static store::FileSystem& real() { return store::posixFileSystem(); }
};

} // namespace

TEST(StoreFaultsTest, FailingSavesLeaveTheOldFileAndTheGameGoesOn) {
    for (auto fault : {FaultyFiles::DiskFull, FaultyFiles::ReadOnly}) {
        SCOPED_TRACE(fault == FaultyFiles::DiskFull ? "disk full" : "read-only");
        Game g("faults");
        ASSERT_TRUE(save::saveInt(std::string(save::kCounterRateKey), 1).ok());
        const std::string before = testing_support::readBytes(save::filePath());
        FaultyFiles files(fault);
        svc::Services withFiles = svc::installed(); // saves go through the faulty files
        withFiles.files = &files;
        auto scoped = std::make_unique<svc::ScopedServices>(withFiles);
        g.play({"A", "B"});
        g.script("tap CloseFirstPanel");
        for (int i = 0; i < 16; ++i)
            g.script("frames 24\ntap Valide");
        g.script("shown endPanel\ntap PlayAgain\nscreen Play\ntap CloseFirstPanel\nframes 24\ntap Valide");
        scoped.reset();
        EXPECT_EQ(testing_support::readBytes(save::filePath()), before);
        int failures = 0;
        for (auto& line : g.log())
            failures += line.rfind("save: could not save", 0) == 0;
        EXPECT_EQ(failures, 2); // one line for each of the two saves at the end of the game
        EXPECT_EQ(g.text("playerText"), "B");
    }
}

// A link or a FIFO where the save file should be: the game neither waits on it nor writes through it;
// each refused load and save is one line with its code, and the game plays on with its defaults.
TEST(StoreFaultsTest, NothingButARegularFileIsReadOrReplaced) {
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link");
        Game g("refused");
        const std::string outside = g.saveDir() + "/elsewhere.sav";
        const std::string bytes = R"({"counterRate":{"__type":"int","value":1}})";
        testing_support::writeBytes(outside, bytes);
        if (fifo)
            ASSERT_EQ(::mkfifo(save::filePath().c_str(), 0644), 0);
        else
            std::filesystem::create_symlink(outside, save::filePath());
        g.play({"A", "B"});
        auto tm = g.object<TurnManager>("TurnManager");
        EXPECT_EQ(tm->counterAskToRate, 0);
        tm->EndGame();
        int loads = 0, saves = 0;
        for (auto& line : g.log()) {
            loads += line.rfind("didrate not loaded (refused): ", 0) == 0 ||
                     line.rfind("counterRate not loaded (refused): ", 0) == 0;
            saves +=
                line.rfind("save: could not save '", 0) == 0 && line.find("(refused)") != std::string::npos;
        }
        EXPECT_EQ(loads, 2);
        EXPECT_EQ(saves, 2);
        auto kind = std::filesystem::symlink_status(save::filePath()).type();
        EXPECT_EQ(kind, fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
        EXPECT_EQ(testing_support::readBytes(outside), bytes);
    }
}
