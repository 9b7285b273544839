// The game keeps playing when its saves fail: a full disk or a read-only folder leaves the old file.
#include <gtest/gtest.h>

#include "Scripts/TurnManager.h"
#include "platform/store/PosixFileSystem.h"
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
        save::setFileSystem(&files);
        g.play({"A", "B"});
        g.script("tap CloseFirstPanel");
        for (int i = 0; i < 16; ++i)
            g.script("frames 24\ntap Valide");
        g.script("shown endPanel\ntap PlayAgain\nscreen Play\ntap CloseFirstPanel\nframes 24\ntap Valide");
        save::setFileSystem(nullptr);
        EXPECT_EQ(testing_support::readBytes(save::filePath()), before);
        int failures = 0;
        for (auto& line : g.log())
            failures += line.rfind("save: could not save", 0) == 0;
        EXPECT_EQ(failures, 2); // one line for each of the two saves at the end of the game
        EXPECT_EQ(g.text("playerText"), "B");
    }
}
