// The files kept in memory answer every call of the save store as the real files do: the same steps
// run on both, each step's code (or success) and each file read the same, and as listed.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/MemoryFileSystem.h"
#include "platform/base/PosixFileSystem.h"
#include "tests/support/Files.h"

namespace {

using base::Code;

enum class Op { Read, Open, Write, Sync, Close, Rename, MakeDirectory, SyncDirectory, Remove };

struct Step {
    Op op;
    std::string path;  // the file, or the handle's name for Write, Sync and Close
    std::string other; // Rename's target, Write's bytes, Read's expected content
    std::optional<Code> fails;
};

// Paths are under the root of each file system; handles are named after the path they opened.
const std::vector<Step> kSteps = {
    {Op::Read, "/d/f", "", Code::NotFound},
    {Op::MakeDirectory, "/d", "", std::nullopt},
    {Op::MakeDirectory, "/d", "", std::nullopt}, // already there
    {Op::MakeDirectory, "/x/y", "", Code::Io},   // no parent
    {Op::Open, "/x/f", "", Code::Io},
    {Op::Open, "/d/f", "", std::nullopt},
    {Op::Write, "/d/f", "ab", std::nullopt},
    {Op::Write, "/d/f", "c", std::nullopt},
    {Op::Sync, "/d/f", "", std::nullopt},
    {Op::Close, "/d/f", "", std::nullopt},
    {Op::Read, "/d/f", "abc", std::nullopt},
    {Op::Open, "/d/f", "", Code::Refused}, // a file stands there
    {Op::Open, "/d", "", Code::Refused},   // a directory stands there
    {Op::Read, "/d", "", Code::Refused},
    {Op::MakeDirectory, "/d/f", "", Code::Io},
    {Op::Rename, "/d/f", "/d/g", std::nullopt},
    {Op::Read, "/d/f", "", Code::NotFound},
    {Op::Read, "/d/g", "abc", std::nullopt},
    {Op::Rename, "/d/f", "/d/g", Code::Io}, // nothing to rename
    {Op::Rename, "/d/g", "/d", Code::Io},   // over a directory
    {Op::Rename, "/d/g", "/x/g", Code::Io}, // into no directory
    // Written on through its handle after a rename, over a file that stood there.
    {Op::Open, "/d/h", "", std::nullopt},
    {Op::Write, "/d/h", "x", std::nullopt},
    {Op::Rename, "/d/h", "/d/g", std::nullopt},
    {Op::Write, "/d/h", "y", std::nullopt},
    {Op::Close, "/d/h", "", std::nullopt},
    {Op::Read, "/d/g", "xy", std::nullopt},
    {Op::SyncDirectory, "/d", "", std::nullopt},
    {Op::SyncDirectory, "/x", "", Code::Io},
    {Op::Remove, "/d/g", "", std::nullopt},
    {Op::Remove, "/d/g", "", std::nullopt}, // gone already: fine
    {Op::Read, "/d/g", "", Code::NotFound},
    {Op::Remove, "/d", "", Code::Io},
};

// Each step's outcome: "ok", the code's name, or the content read.
std::vector<std::string> run(base::FileSystem& fs, const std::string& root) {
    std::vector<std::string> out;
    std::map<std::string, int> handles;
    for (const Step& s : kSteps) {
        const std::string path = root + s.path;
        std::optional<base::Error> error;
        std::string said = "ok";
        auto note = [&](const base::Status& st) {
            if (!st.ok()) error = st.error();
        };
        switch (s.op) {
        case Op::Read: {
            auto r = fs.readFile(path);
            if (r.ok())
                said = "read " + r.value();
            else
                error = r.error();
            break;
        }
        case Op::Open: {
            auto r = fs.openForWrite(path);
            if (r.ok())
                handles[s.path] = r.value();
            else
                error = r.error();
            break;
        }
        case Op::Write: {
            auto r = fs.write(handles.at(s.path), s.other);
            if (!r.ok())
                error = r.error();
            else if (r.value() != s.other.size())
                said = "short write";
            break;
        }
        case Op::Sync:
            note(fs.sync(handles.at(s.path)));
            break;
        case Op::Close:
            note(fs.close(handles.at(s.path)));
            break;
        case Op::Rename:
            note(fs.rename(path, root + s.other));
            break;
        case Op::MakeDirectory:
            note(fs.makeDirectory(path));
            break;
        case Op::SyncDirectory:
            note(fs.syncDirectory(path));
            break;
        case Op::Remove:
            note(fs.remove(path));
            break;
        }
        out.push_back(error ? base::codeName(error->code) : said);
    }
    return out;
}

TEST(MemoryFileSystemTest, AnswersAsTheRealFilesDo) {
    testing_support::TempDir dir("memfs");
    base::MemoryFileSystem memory;
    const auto real = run(base::posixFileSystem(), dir.str());
    const auto kept = run(memory, "");
    ASSERT_EQ(real.size(), kSteps.size());
    for (size_t i = 0; i < kSteps.size(); ++i) {
        const Step& s = kSteps[i];
        const std::string wanted =
            s.fails ? base::codeName(*s.fails) : (s.op == Op::Read ? "read " + s.other : std::string("ok"));
        EXPECT_EQ(real[i], wanted) << "real files, step " << i << " " << s.path;
        EXPECT_EQ(kept[i], wanted) << "memory, step " << i << " " << s.path;
    }
}

TEST(MemoryFileSystemTest, PutFilesOnlyInDirectoriesThatStand) {
    base::MemoryFileSystem fs;
    ASSERT_TRUE(fs.makeDirectory("/data").ok());
    ASSERT_TRUE(fs.put("/data/save", std::string("{\0}", 3)).ok());
    EXPECT_EQ(fs.readFile("/data/save").value(), std::string("{\0}", 3));
    EXPECT_EQ(fs.put("/none/save", "x").error().code, Code::Io);
    EXPECT_EQ(fs.put("/data", "x").error().code, Code::Refused);
}

} // namespace
