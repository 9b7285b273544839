// The save store: file bytes, tolerant reading, broken files, atomic saves under failures and kills.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/PosixFileSystem.h"
#include "platform/store/Format.h"
#include "platform/store/ReferenceTable.h"
#include "platform/store/SaveFile.h"
#include "platform/store/Store.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;
using store::Code;
using store::Store;

namespace {

// A plain record for the store's own tests.
struct Point {
    // The defaults are what a record keeps when its object leaves a member out: {} loads as x 0
    // and an empty label.
    int32_t x = 0;
    std::string label;
    bool operator==(const Point&) const = default;
};

// Tests declare one of these and never pass it on: constructing it is what lets saveRecords and
// loadRecords find out how to handle Point. Without it saveRecords gives NoSaveType, so the
// seemingly unused locals named points must stay.
class PointSaveType : public store::RecordSaveType<Point> {
  public:
    void write(const Point& p, store::Writer& w) const override {
        w.member("x");
        w.int32(p.x);
        w.member("label");
        w.text(p.label);
    }
    // Takes the members in any order until nextMember reports none left. Each value is assigned as
    // it is read, so when a name occurs twice the later value wins, and the first error ends the
    // record.
    store::Status fill(store::Reader& r, Point& p) const override {
        std::string name;
        for (;;) {
            auto more = r.nextMember(&name);
            if (!more.ok()) return more.error();
            if (!more.value()) return {};
            if (name == "x") {
                auto v = r.readInt();
                if (!v.ok()) return v.error();
                p.x = v.value();
            } else if (name == "label") {
                // readText takes null as well as a string and gives empty text for it, which
                // mirrors how write stores an empty label.
                auto v = r.readText();
                if (!v.ok()) return v.error();
                p.label = v.value();
            } else {
                // The value of an unknown member still has to be consumed, or the next nextMember
                // would start on it. The "extra" member of kSample takes this path.
                STORE_TRY(r.skipValue());
            }
        }
    }
};

using Points = std::vector<std::shared_ptr<Point>>;

// Test directories named after this suite.
class TempDir : public testing_support::TempDir {
  public:
    TempDir() : testing_support::TempDir("brindel-store") {}
};
using testing_support::readBytes;
using testing_support::writeBytes;

// Real files without the flushes: for the tests that save thousands of times.
class QuickFileSystem : public store::PosixFileSystem {
  public:
    // Reports success without flushing. Writes and renames stay real, so file contents can still
    // be checked; only what a power cut would leave behind is no longer covered.
    store::Status sync(int) override { return {}; }
    store::Status syncDirectory(const std::string&) override { return {}; }
};

// Real files; the call numbered `failAt` fails, and writes stop once `budget` bytes went (disk full).
class FaultyFileSystem : public store::FileSystem {
  public:
    // Zero-based index into calls, counted since the list was last cleared; -1 matches no call.
    int failAt = -1;
    // Bytes that may still be written, shared by all writes until a test sets it again.
    size_t budget = SIZE_MAX;
    // Names of the calls in order, including those made to fail. Clearing it restarts the
    // numbering that failAt refers to.
    std::vector<std::string> calls;

    store::Result<std::string> readFile(const std::string& p) override {
        if (fails("readFile")) return injected();
        return real.readFile(p);
    }
    store::Result<int> openForWrite(const std::string& p) override {
        if (fails("openForWrite")) return injected();
        return real.openForWrite(p);
    }
    store::Result<size_t> write(int f, std::string_view data) override {
        if (fails("write")) return injected();
        if (budget == 0) return store::fail(Code::Io, "no space left on device");
        // A write larger than the budget is cut short, not refused: with 100 bytes left, 4000
        // bytes give a result of 100, and the next write finds the budget at 0 and fails. The
        // store therefore has to handle both short writes and errors.
        size_t n = std::min(budget, data.size());
        auto r = real.write(f, data.substr(0, n));
        if (r.ok()) budget -= r.value();
        return r;
    }
    store::Status sync(int f) override {
        if (fails("sync")) return injected();
        return real.sync(f);
    }
    store::Status close(int f) override {
        // The file is closed for real even when failure is reported, so the injected error does
        // not leak a descriptor.
        if (fails("close")) {
            (void)real.close(f);
            return injected();
        }
        return real.close(f);
    }
    store::Status rename(const std::string& a, const std::string& b) override {
        if (fails("rename")) return injected();
        return real.rename(a, b);
    }
    store::Status makeDirectory(const std::string& p) override {
        if (fails("makeDirectory")) return injected();
        return real.makeDirectory(p);
    }
    store::Status syncDirectory(const std::string& p) override {
        if (fails("syncDirectory")) return injected();
        return real.syncDirectory(p);
    }
    store::Status remove(const std::string& p) override {
        if (fails("remove")) return injected();
        return real.remove(p);
    }

  private:
    // Records the call first, then compares its index: with failAt 2 the third call since the last
    // clear fails, and the ones after it go through again.
    bool fails(const char* op) {
        calls.push_back(op);
        return int(calls.size()) - 1 == failAt;
    }
    static store::Error injected() { return store::fail(Code::Io, "injected failure"); }
    store::PosixFileSystem real;
};

// Strips the four JSON whitespace characters at both ends. The store drops the whitespace around a
// value it copies, so a test that looks for the copied bytes has to drop it too.
std::string trimmed(std::string_view s) {
    const char* ws = " \t\n\r";
    size_t b = s.find_first_not_of(ws);
    // Text of whitespace alone, or none, would make substr throw for a start at npos.
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

// The same JSON with whitespace (all four kinds) before and after every structural token.
std::string spaced(std::string_view s) {
    std::string out = " \t\r\n";
    // Whitespace may be added between tokens only; inside a string it would change the text, and a
    // raw tab or line feed there is an error.
    bool inString = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (inString) {
            out += c;
            // The escaped byte is copied along with its backslash, so the quote in \" does not end
            // the string.
            if (c == '\\') {
                out += s[++i];
            } else if (c == '"') {
                inString = false;
                out += "\n \r\t";
            }
        } else if (c == '"') {
            out += c;
            inString = true;
        } else if (std::strchr("{}[]:,", c)) {
            out += "\r\n \t";
            out += c;
            out += " \t\n\r";
        } else {
            // Bytes of numbers and literals stay together: -1.5E-3 has to remain one token.
            out += c;
        }
    }
    return out;
}

using testing_support::testdataDir;

// This process's temporary file beside a save file.
std::string ownTemporary(const std::string& path) {
    // The process number keeps two copies of the game that save into one folder from sharing a
    // temporary file.
    return path + ".tmp." + std::to_string(::getpid());
}

// name -> bytes of the JSONTestSuite parsing cases.
std::vector<std::pair<std::string, std::string>> parsingCases() {
    std::vector<std::pair<std::string, std::string>> cases;
    fs::path dir = testdataDir() / "JSONTestSuite" / "test_parsing";
    // With the error code, a missing directory gives an empty list instead of an exception, and
    // the caller's check on the number of cases reports it.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".json")
            cases.emplace_back(e.path().filename().string(), readBytes(e.path()));
    // Directory order is unspecified; sorting makes each run go through the cases in the same
    // order.
    std::sort(cases.begin(), cases.end());
    return cases;
}

// A file with every kind of value, escapes and an unknown entry of nested shapes.
const std::string kSample =
    R"({"pts":{"__type":"points","value":[{"x":-3,"label":"a\"\/\\\b\f\n\r\t\“q\”"},null,)"
    R"({"label":null,"x":2147483647,"extra":{"deep":[[{}]],"n":-1.5E-3}}]},"flag":{"__type":"bool","value":true},)"
    R"("n":{"__type":"int","value":-2147483648},)"
    R"("odd":{"__type":"thing","value":{"a":[1.5e+3,-0.0,true,false,null,"\u00e9\ud83d\ude00",{}],"b":[]}}})";

// Checks what kSample has to load as, whatever whitespace stands between its tokens. The type of
// "odd" is unknown here, so only its presence is checked.
void expectSample(const Store& s) {
    EXPECT_TRUE(s.hasKey("odd").valueOr(false));
    auto flag = s.loadBool("flag", "bool");
    ASSERT_TRUE(flag.ok()) << flag.error().message;
    EXPECT_TRUE(flag.value());
    auto n = s.loadInt("n", "int");
    ASSERT_TRUE(n.ok()) << n.error().message;
    EXPECT_EQ(n.value(), INT32_MIN);
    auto pts = s.loadRecords<Point>("pts", "points");
    ASSERT_TRUE(pts.ok()) << pts.error().message;
    ASSERT_EQ(pts->size(), 3u);
    // In the file the slash and both curly quotes follow a backslash, which reading drops.
    EXPECT_EQ(*pts.value()[0], (Point{-3, "a\"/\\\b\f\n\r\t\u201Cq\u201D"}));
    EXPECT_EQ(pts.value()[1], nullptr);
    // This record has its members in the other order, a null label and an unknown member, and
    // still loads.
    EXPECT_EQ(*pts.value()[2], (Point{INT32_MAX, ""}));
}

const std::string kBoolEntry = R"({"__type":"bool","value":true})";
const std::string kIntEntry = R"({"__type":"int","value":7})";

} // namespace

// Runs each case on a fresh store and compares the whole file, so order, spacing and escapes are
// all fixed by the expected bytes.
TEST(Store, WritesCompactEntriesWithTheLatestFirst) {
    PointSaveType points;
    struct Case {
        const char* name;
        std::function<void(Store&)> saves;
        std::string file;
    } cases[] = {
        {"two values",
         [](Store& s) {
             ASSERT_TRUE(s.saveBool("didrate", "bool", false).ok());
             ASSERT_TRUE(s.saveInt("counterRate", "int", 1).ok());
         },
         R"({"counterRate":{"__type":"int","value":1},"didrate":{"__type":"bool","value":false}})"},
        {"saving a key again moves it first, the others unchanged",
         [](Store& s) {
             // Each save puts its entry in front, so a, b, c stand as c, b, a. Saving a again
             // takes out its old entry and leads with the new one: a, c, b.
             ASSERT_TRUE(s.saveInt("a", "int", -2147483648).ok());
             ASSERT_TRUE(s.saveBool("b", "bool", true).ok());
             ASSERT_TRUE(s.saveInt("c", "int", 2147483647).ok());
             ASSERT_TRUE(s.saveInt("a", "int", 0).ok());
         },
         R"({"a":{"__type":"int","value":0},"c":{"__type":"int","value":2147483647},)"
         R"("b":{"__type":"bool","value":true}})"},
        {"records, empty text as null, null items",
         [](Store& s) {
             // Covers a filled record, a null item and a default record. The empty label is
             // written as null, the slash gets a backslash and é stays as its UTF-8 bytes.
             ASSERT_TRUE(s.saveRecords<Point>("p", "points",
                                              Points{std::make_shared<Point>(Point{-5, "é/"}), nullptr,
                                                     std::make_shared<Point>()})
                             .ok());
         },
         R"({"p":{"__type":"points","value":[{"x":-5,"label":"é\/"},null,{"x":0,"label":null}]}})"},
        {"keys take the text escapes",
         [](Store& s) { ASSERT_TRUE(s.saveBool("k\"/\t“", "bool", true).ok()); },
         "{\"k\\\"\\/\\t\\\u201C\":{\"__type\":\"bool\",\"value\":true}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Store s(dir.file("sub/dir/game.sav")); // the directory is made when missing
        c.saves(s);
        EXPECT_EQ(readBytes(s.path()), c.file);
        EXPECT_FALSE(fs::exists(s.path() + ".tmp"));
    }
}

// Separates what a save keeps from what it drops: the bytes of other keys and values survive, with
// their inner whitespace and escapes, while the whitespace around them goes.
TEST(Store, CopiesOtherEntriesAsTheyStand) {
    // Hand-edited: whitespace between tokens, an escaped key naming the saved key, a duplicate, odd values.
    const std::string old = " {\n \"did\\u0072ate\" : {\"__type\":\"bool\",\"value\":true} ,\r\n"
                            "\t\"odd\":  [1 , 2.5e-3,{\"a\" :\"\\u00e9\\/\"}] ,"
                            "\"didrate\":{\"__type\":\"bool\",\"value\":true},"
                            "\"\\u006Bey\" :  \"x\\\u201D\"  }\n";
    TempDir dir;
    Store s(dir.file("game.sav"));
    writeBytes(s.path(), old);
    ASSERT_TRUE(s.saveBool("didrate", "bool", false).ok());
    EXPECT_EQ(readBytes(s.path()), "{\"didrate\":{\"__type\":\"bool\",\"value\":false},"
                                   "\"odd\":[1 , 2.5e-3,{\"a\" :\"\\u00e9\\/\"}],"
                                   "\"\\u006Bey\":\"x\\\u201D\"}");
    EXPECT_TRUE(s.hasKey("key").valueOr(false));
}

TEST(Store, TextEscapesRoundTrip) {
    struct Case {
        std::string text, token;
    } cases[] = {
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"\"/\\", R"("\"\/\\")"},
        {"\u201Cguillemets\u201D", "\"\\\u201Cguillemets\\\u201D\""},
        {"\u2018single\u2019 «»", "\"\u2018single\u2019 «»\""},
        {std::string("\x01\x1F\x7F\x0B", 4) + std::string(1, '\0'),
         std::string("\"\x01\x1F\x7F\x0B", 5) + '\0' + '"'},
        {"é😀中", "\"é😀中\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        std::string token;
        // Five control characters get short escapes, while others, such as 0x01 and NUL, are
        // written raw. The reader must take those raw bytes, or a saved text could make the file
        // unreadable.
        store::Writer::appendQuoted(token, c.text);
        EXPECT_EQ(token, c.token);
        store::Reader r(token);
        auto back = r.readString();
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(back.value(), c.text);
    }
    // Bytes that are not UTF-8 are never written: the file must always read back.
    std::string token;
    store::Writer::appendQuoted(token, "a\xC3(\xFF");
    // 0xC3 needs a continuation byte and "(" is not one, so 0xC3 alone becomes U+FFFD and the
    // bracket is kept; 0xFF cannot occur in UTF-8 and is replaced as well.
    EXPECT_EQ(token, "\"a\xEF\xBF\xBD(\xEF\xBF\xBD\"");
}

TEST(Store, ReadsStandardEscapes) {
    struct Case {
        std::string token, text;
    } cases[] = {
        {R"("\u0041\u00e9\u4E2D")", "Aé中"},          {R"("\ud83d\ude00")", "😀"},
        {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},    {R"("\u0000")", std::string(1, '\0')},
        {R"("\/\\\"\b\f\n\r\t")", "/\\\"\b\f\n\r\t"}, {R"("\u201C")", "\u201C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        store::Reader r(c.token);
        auto s = r.readString();
        ASSERT_TRUE(s.ok()) << s.error().message;
        EXPECT_EQ(s.value(), c.text);
    }
    // Covers unknown and short escapes, surrogates without their partner, raw tab and line feed,
    // and malformed UTF-8: overlong, encoded surrogate, above U+10FFFF and cut short. A backslash
    // may stand before the curly double quotes but not before U+2018.
    const std::string bad[] = {R"("\x")",
                               R"("\u12")",
                               R"("\uD800")",
                               R"("\uDC00")",
                               R"("\uD800\u0041")",
                               "\"\\\xE2\x80\x98\"",
                               "\"\t\"",
                               "\"\n\"",
                               "\"\xC0\xAF\"",
                               "\"\xED\xA0\x80\"",
                               "\"\xF4\x90\x80\x80\"",
                               "\"\xE2\x80\""};
    for (const auto& token : bad) {
        SCOPED_TRACE(token);
        store::Reader r(token);
        auto s = r.readString();
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().code, Code::Syntax);
    }
}

TEST(Store, ReadsWhitespaceBetweenEveryToken) {
    PointSaveType points;
    TempDir dir;
    Store s(dir.file("game.sav"));
    for (const std::string& file : {kSample, spaced(kSample)}) {
        writeBytes(s.path(), file);
        expectSample(s);
    }
    // The whitespace inside copied entries stays; the file still reads.
    ASSERT_TRUE(s.saveInt("new", "int", 3).ok());
    expectSample(s);
    EXPECT_EQ(s.loadInt("new", "int").valueOr(0), 3);
}

// Tells two failures apart: Type when the entry is well formed but its type name or value does not
// fit the request, Syntax when it is not exactly __type followed by value.
TEST(Store, ReadsEachKindOfValueOrSaysWhyNot) {
    struct Case {
        std::string entry;
        bool asInt; // else as bool
        // Empty when the load must succeed.
        std::optional<Code> error;
        // Bools are compared through it too, as 0 or 1; it is not looked at when an error is
        // expected.
        int32_t value = 0;
    } cases[] = {
        {R"({"__type":"int","value":0})", true, {}, 0},
        {R"({"__type":"int","value":-0})", true, {}, 0},
        {R"({"__type":"int","value":2147483647})", true, {}, INT32_MAX},
        {R"({"__type":"int","value":-2147483648})", true, {}, INT32_MIN},
        {R"({"__type":"int","value":2147483648})", true, Code::Type},
        {R"({"__type":"int","value":-2147483649})", true, Code::Type},
        {R"({"__type":"int","value":99999999999999999999999})", true, Code::Type},
        {R"({"__type":"int","value":1.0})", true, Code::Type},
        {R"({"__type":"int","value":1e2})", true, Code::Type},
        {R"({"__type":"int","value":"1"})", true, Code::Type},
        {R"({"__type":"int","value":true})", true, Code::Type},
        {R"({"__type":"int","value":null})", true, Code::Type},
        {R"({"__type":"bool","value":1})", true, Code::Type},
        {R"({"__type":"bool","value":false})", false, {}, 0},
        {R"({"__type":"bool","value":true})", false, {}, 1},
        {R"({"__type":"bool","value":null})", false, Code::Type},
        {R"({"__type":"bool","value":"true"})", false, Code::Type},
        {R"({"__type":"int","value":true})", false, Code::Type},
        {R"({"__type":"Bool","value":true})", false, Code::Type},
        // Not the entry layout.
        {R"({"value":true,"__type":"bool"})", false, Code::Syntax},
        {R"({"__type":"bool"})", false, Code::Syntax},
        {R"({"__type":"bool","value":true,"more":1})", false, Code::Syntax},
        {R"({"__type":"bool","x":true})", false, Code::Syntax},
        {R"({"__type":null,"value":true})", false, Code::Syntax},
        {R"({})", false, Code::Syntax},
        {R"(true)", false, Code::Syntax},
        {R"([{"__type":"bool","value":true}])", false, Code::Syntax},
    };
    TempDir dir;
    Store s(dir.file("game.sav"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The entry stands between two good ones, which it must not spoil.
        writeBytes(s.path(),
                   R"({"before":)" + kIntEntry + R"(,"k":)" + c.entry + R"(,"after":)" + kBoolEntry + "}");
        // Stays empty on success, so one comparison covers both an unexpected error and a missing
        // one.
        std::optional<Code> got;
        int32_t value = 0;
        if (c.asInt) {
            auto r = s.loadInt("k", "int");
            if (r.ok())
                value = r.value();
            else
                got = r.error().code;
        } else {
            auto r = s.loadBool("k", "bool");
            if (r.ok())
                value = r.value();
            else
                got = r.error().code;
        }
        EXPECT_EQ(got, c.error);
        if (!c.error) {
            EXPECT_EQ(value, c.value);
        }
        // hasKey asks about presence only, so an entry that cannot be loaded still counts.
        EXPECT_TRUE(s.hasKey("k").valueOr(false));
        EXPECT_EQ(s.loadInt("before", "int").valueOr(0), 7);
        EXPECT_TRUE(s.loadBool("after", "bool").valueOr(false));
    }
}

TEST(Store, MissingFileOrKeyIsNotFound) {
    TempDir dir;
    Store s(dir.file("game.sav"));
    // The fallback is true, so an error would fail the check: a missing file must be a successful
    // "no", not a failure.
    EXPECT_EQ(s.hasKey("k").valueOr(true), false);
    auto missingFile = s.loadBool("k", "bool");
    ASSERT_FALSE(missingFile.ok());
    EXPECT_EQ(missingFile.error().code, Code::NotFound);
    ASSERT_TRUE(s.saveInt("other", "int", 1).ok());
    EXPECT_EQ(s.hasKey("k").valueOr(true), false);
    auto missingKey = s.loadBool("k", "bool");
    ASSERT_FALSE(missingKey.ok());
    EXPECT_EQ(missingKey.error().code, Code::NotFound);
}

// A mistake anywhere makes the whole file unreadable, even for entries that stand before it. If
// "n" still loaded from such a file, the game would trust part of a file that the next save sets
// aside.
TEST(Store, BrokenFilesFailEveryKeyWithACode) {
    PointSaveType points;
    const std::string good = R"({"n":{"__type":"int","value":7},"b":{"__type":"bool","value":true}})";
    // The sample without its closing brace, so that a case can append one more entry and close the
    // object itself.
    const std::string bodyless = good.substr(0, good.size() - 1);
    struct Case {
        const char* name;
        std::string file;
        Code code;
    } cases[] = {
        {"empty", "", Code::Syntax},
        {"only whitespace", " \n\t\r", Code::Syntax},
        {"not an object", "[" + good + "]", Code::Syntax},
        {"a lone string", R"("n")", Code::Syntax},
        {"garbage after", good + "x", Code::Syntax},
        {"a second object", good + "{}", Code::Syntax},
        {"comment", "/**/" + good, Code::Syntax},
        {"trailing comma", bodyless + ",}", Code::Syntax},
        {"single quotes", "{'n':" + kIntEntry + "}", Code::Syntax},
        {"bare key", "{n:" + kIntEntry + "}", Code::Syntax},
        {"broken unknown entry", bodyless + R"(,"x":[1,]})", Code::Syntax},
        {"broken number", bodyless + R"(,"x":01})", Code::Syntax},
        {"broken literal", bodyless + R"(,"x":tru})", Code::Syntax},
        {"form feed between tokens", "{\f" + good.substr(1), Code::Syntax},
        {"raw tab in a string", bodyless + ",\"x\":\"\t\"}", Code::Syntax},
        {"non-ASCII outside strings", bodyless + ",\"x\":\xC3\xA9}", Code::Syntax},
        {"NUL outside strings", bodyless + std::string(",\"x\":\0}", 7), Code::Syntax},
        {"deep nesting", bodyless + R"(,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         Code::TooDeep},
        {"deep unclosed", bodyless + R"(,"x":)" + std::string(100000, '['), Code::TooDeep},
        {"deep objects",
         bodyless + R"(,"x":)" +
             [] {
                 // Opens 100,000 objects and closes none. The expected code is TooDeep, not
                 // Syntax, so the depth limit has to be hit before the end of the text.
                 std::string s;
                 for (int i = 0; i < 100000; ++i)
                     s += R"({"a":)";
                 return s;
             }(),
         Code::TooDeep},
        {"one past the carried depth limit",
         bodyless + R"(,"x":)" + std::string(store::kMaxCarriedDepth, '[') +
             std::string(store::kMaxCarriedDepth, ']') + "}",
         Code::TooDeep},
        {"a byte order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF" + good, Code::Syntax},
        {"a bad escape in an unknown value", bodyless + R"(,"x":"\x"})", Code::Syntax},
        {"a broken entry value", R"({"n":{"__type":"int","value":7)", Code::Syntax},
    };
    TempDir dir;
    Store s(dir.file("game.sav"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(s.path(), c.file);
        auto has = s.hasKey("n");
        ASSERT_FALSE(has.ok());
        EXPECT_EQ(has.error().code, c.code);
        auto n = s.loadInt("n", "int");
        ASSERT_FALSE(n.ok());
        EXPECT_EQ(n.error().code, c.code);
        auto b = s.loadBool("b", "bool");
        ASSERT_FALSE(b.ok());
        EXPECT_EQ(b.error().code, c.code);
        // No file here has a "p" entry, yet the answer must be the file's own error and not
        // NotFound.
        auto p = s.loadRecords<Point>("p", "points");
        ASSERT_FALSE(p.ok());
        EXPECT_EQ(p.error().code, c.code);
    }
    // Right at the limit still reads: the file's object, then the carried arrays.
    writeBytes(s.path(), bodyless + R"(,"x":)" + std::string(store::kMaxCarriedDepth - 1, '[') +
                             std::string(store::kMaxCarriedDepth - 1, ']') + "}");
    // With kMaxCarriedDepth - 1 arrays inside the file's object the nesting is exactly the limit;
    // the "one past" case above has one array more.
    EXPECT_EQ(s.loadInt("n", "int").valueOr(0), 7);
}

// What the game does not know it carries as it stands; only what it reads is judged.
TEST(Store, UnknownEntriesAreCarriedNotJudged) {
    PointSaveType points;
    const std::string known = R"("n":{"__type":"int","value":7},"b":{"__type":"bool","value":true})";
    std::string deep; // arrays and objects alternating, far deeper than what the game reads may go
    // Each round opens an array and an object, so 6000 rounds nest 12,000 levels.
    for (int i = 0; i < 6000; ++i)
        deep += R"([{"a":)";
    deep += "1";
    for (int i = 0; i < 6000; ++i)
        deep += "}]";
    struct Case {
        const char* name;
        std::string entry; // "key":value
    } cases[] = {
        {"lone high surrogate", R"("x":{"__type":"t","value":["\ud800"]})"},
        {"lone low surrogate", R"("x":{"__type":"t","value":"a\udc00b"})"},
        {"high surrogate then text", R"("x":"\uD83D\n\u00e9")"},
        {"invalid UTF-8", "\"x\":{\"__type\":\"t\",\"value\":\"\xFF\xC0\xAF\"}"},
        {"encoded surrogate", "\"x\":\"\xED\xB0\x80\""},
        {"UTF-8 cut short before the quote", "\"x\":\"\xE2\x80\""},
        {"invalid UTF-8 in the key", "\"\xFF\xFE\":1"},
        {"lone surrogate in the key", R"("\udfff":1)"},
        {"nesting 12,000 deep", R"("x":)" + deep},
    };
    TempDir dir;
    // Each case rewrites the file for both settings of bom, and flushing is not what is tested
    // here.
    QuickFileSystem quick;
    Store s(dir.file("game.sav"), quick);
    for (const auto& c : cases) {
        for (bool bom : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bom ? ", after a byte order mark" : ""));
            writeBytes(s.path(), std::string(bom ? "\xEF\xBB\xBF" : "") + "{" + known + "," + c.entry + "}");
            auto n = s.loadInt("n", "int");
            ASSERT_TRUE(n.ok()) << n.error().message;
            EXPECT_EQ(n.value(), 7);
            EXPECT_TRUE(s.loadBool("b", "bool").valueOr(false));
            // "n" already stood first, so moving the saved entry to the front leaves the order as
            // it was, and the expected bytes differ from the input only in the 8 and the byte
            // order mark.
            ASSERT_TRUE(s.saveInt("n", "int", 8).ok());
            // Byte for byte, and no byte order mark written.
            EXPECT_EQ(readBytes(s.path()),
                      R"({"n":{"__type":"int","value":8},"b":{"__type":"bool","value":true},)" + c.entry +
                          "}");
            // A copy set aside would mean that the file had been taken for a broken one and its
            // other entries dropped.
            EXPECT_FALSE(fs::exists(s.path() + ".corrupt"));
        }
    }
    // The same odd text in an entry the game reads spoils that entry alone.
    writeBytes(s.path(), "{" + known + ",\"p\":{\"__type\":\"points\",\"value\":[{\"label\":\"\xFF\"}]}," +
                             R"("q":{"__type":"points","value":[{"label":"\ud800"}]}})");
    // Bad UTF-8 in "p" and a lone surrogate in "q" pass the scan of the whole file and fail only
    // when the label is decoded.
    for (const char* key : {"p", "q"}) {
        auto list = s.loadRecords<Point>(key, "points");
        ASSERT_FALSE(list.ok()) << key;
        EXPECT_EQ(list.error().code, Code::Syntax) << key;
    }
    EXPECT_EQ(s.loadInt("n", "int").valueOr(0), 7);
}

TEST(Store, TruncatedAtAnyByteIsUnreadableAndKeptAside) {
    PointSaveType points;
    TempDir dir;
    QuickFileSystem quick;
    Store s(dir.file("game.sav"), quick);
    writeBytes(s.path(), kSample);
    expectSample(s);
    // Every proper prefix lacks at least the final brace, so none of them is a whole file. Length
    // 0 is included: an empty file is broken, not missing.
    for (size_t len = 0; len < kSample.size(); ++len) {
        SCOPED_TRACE(len);
        const std::string cut = kSample.substr(0, len);
        writeBytes(s.path(), cut);
        auto has = s.hasKey("flag");
        ASSERT_FALSE(has.ok());
        EXPECT_EQ(has.error().code, Code::Syntax);
        EXPECT_FALSE(s.loadBool("flag", "bool").ok());
        EXPECT_FALSE(s.loadInt("n", "int").ok());
        auto pts = s.loadRecords<Point>("pts", "points");
        ASSERT_FALSE(pts.ok());
        EXPECT_EQ(pts.error().code, Code::Syntax);
        // Saving keeps the broken file aside and starts afresh.
        ASSERT_TRUE(s.saveInt("n", "int", 1).ok());
        // Each round replaces the copy left by the round before, so it holds the latest cut, even
        // when that is empty.
        EXPECT_EQ(readBytes(s.path() + ".corrupt"), cut);
        EXPECT_EQ(readBytes(s.path()), R"({"n":{"__type":"int","value":1}})");
    }
}

TEST(Store, ConformanceCasesAsAnUnknownEntry) {
    // In this file a control character other than BS, TAB, LF, FF and CR stands as itself in a string.
    const std::set<std::string> validHere = {"n_string_unescaped_ctrl_char.json"};
    auto cases = parsingCases();
    // Without this check a missing suite would leave the loop nothing to do and the test would
    // pass.
    ASSERT_GT(cases.size(), 300u) << "JSONTestSuite not found under " << testdataDir();
    TempDir dir;
    QuickFileSystem quick;
    Store s(dir.file("game.sav"), quick);
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        // The suite marks its files by first letter: y must be accepted, n must be rejected, and i
        // leaves the choice to the parser.
        const bool valid = name[0] == 'y' || validHere.count(name);
        // The case stands once between the known entries and once after both. A reader that
        // stopped as soon as it had found "n" and "b" would miss an error in the second file.
        const std::string placements[] = {
            R"({"n":)" + kIntEntry + R"(,"x":)" + json + R"(,"b":)" + kBoolEntry + "}",
            R"({"n":)" + kIntEntry + R"(,"b":)" + kBoolEntry + R"(,"x":)" + json + "}",
        };
        for (const std::string& file : placements) {
            writeBytes(s.path(), file);
            auto n = s.loadInt("n", "int");
            auto b = s.loadBool("b", "bool");
            auto has = s.hasKey("x");
            if (valid) {
                ASSERT_TRUE(n.ok()) << n.error().message;
                EXPECT_EQ(n.value(), 7);
                EXPECT_TRUE(b.valueOr(false));
                EXPECT_TRUE(has.valueOr(false));
                ASSERT_TRUE(s.saveInt("n", "int", 8).ok());
                std::string saved = readBytes(s.path());
                // The search is for the raw text of the case, so a value that was decoded and
                // written again in another spelling would fail.
                EXPECT_NE(saved.find(R"("x":)" + trimmed(json)), std::string::npos)
                    << "not copied as it stood";
                EXPECT_EQ(s.loadInt("n", "int").valueOr(0), 8);
                EXPECT_TRUE(s.loadBool("b", "bool").valueOr(false));
            } else if (name[0] == 'n') {
                ASSERT_FALSE(n.ok());
                // Files that nest very deeply may hit the depth limit before their syntax error is
                // reached.
                EXPECT_TRUE(n.error().code == Code::Syntax || n.error().code == Code::TooDeep)
                    << n.error().message;
                EXPECT_FALSE(b.ok());
                EXPECT_FALSE(has.ok());
            } else if (n.ok()) { // i_: either, consistently
                // Whichever way the parser decides, the three lookups must agree: a file is
                // readable for all keys or for none.
                EXPECT_EQ(n.value(), 7);
                EXPECT_TRUE(b.ok());
                EXPECT_TRUE(has.valueOr(false));
            } else {
                EXPECT_FALSE(b.ok());
                EXPECT_FALSE(has.ok());
            }
        }
    }
}

TEST(Store, RecordListsAndTheirSerializer) {
    TempDir dir;
    Store s(dir.file("game.sav"));
    Points list{std::make_shared<Point>(Point{1, "un"}), nullptr, std::make_shared<Point>(Point{-2, "deux"})};
    {
        // Has to run before points is declared below, because that object supplies the missing
        // serializer.
        auto noSerializer = s.saveRecords<Point>("p", "points", list);
        ASSERT_FALSE(noSerializer.ok());
        EXPECT_EQ(noSerializer.error().code, Code::NoSaveType);
        // The save failed before any file was created, so a missing serializer cannot damage an
        // existing file either.
        EXPECT_FALSE(fs::exists(s.path()));
    }
    PointSaveType points;
    ASSERT_TRUE(s.saveRecords<Point>("p", "points", list).ok());
    auto back = s.loadRecords<Point>("p", "points");
    ASSERT_TRUE(back.ok()) << back.error().message;
    ASSERT_EQ(back->size(), 3u);
    EXPECT_EQ(*back.value()[0], *list[0]);
    EXPECT_EQ(back.value()[1], nullptr);
    EXPECT_EQ(*back.value()[2], *list[2]);

    struct Case {
        std::string value;
        std::optional<Code> error;
    } cases[] = {
        {R"([])", {}},
        {R"([{}])", {}},
        {R"([{"x":1,"x":2,"label":"a","label":null}])", {}}, // the later value wins
        {R"({})", Code::Type},
        {R"([1])", Code::Type},
        {R"([[]])", Code::Type},
        {R"([{"x":"1"}])", Code::Type},
        {R"([{"x":1},{"label":5}])", Code::Type},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        writeBytes(s.path(), R"({"p":{"__type":"points","value":)" + c.value + "}}");
        auto r = s.loadRecords<Point>("p", "points");
        // Turns success into an empty optional, so expected successes and expected codes go
        // through one comparison.
        EXPECT_EQ(r.ok() ? std::nullopt : std::optional(r.error().code), c.error);
    }
    writeBytes(s.path(), R"({"p":{"__type":"points","value":[{"x":1,"x":2,"label":"a","label":null}]}})");
    auto twice = s.loadRecords<Point>("p", "points");
    ASSERT_TRUE(twice.ok());
    // The second label is null, which replaces "a" with empty text; it does not leave the earlier
    // value in place.
    EXPECT_EQ(*twice.value()[0], (Point{2, ""}));
}

TEST(Store, RefusesToWriteWhatWouldNotReadBack) {
    TempDir dir;
    Store s(dir.file("game.sav"));
    ASSERT_TRUE(s.saveInt("n", "int", 1).ok());
    const std::string before = readBytes(s.path());
    // The arrays alone use up kMaxDepth and they stand inside the entry's object, so the result is
    // too deep to load. The callback reports success, which leaves it to save to refuse.
    auto tooDeep = s.save("deep", "thing", [](store::Writer& w) -> store::Status {
        for (int i = 0; i < store::kMaxDepth; ++i)
            w.beginArray();
        for (int i = 0; i < store::kMaxDepth; ++i)
            w.endArray();
        return {};
    });
    ASSERT_FALSE(tooDeep.ok());
    // An entry holds a single value. Two in a row would break the file for every key, and here too
    // the callback itself reports no error.
    auto twoValues = s.save("two", "thing", [](store::Writer& w) -> store::Status {
        w.int32(1);
        w.int32(2);
        return {};
    });
    ASSERT_FALSE(twoValues.ok());
    EXPECT_EQ(readBytes(s.path()), before);
}

TEST(Store, CorruptFileIsKeptAsideBeforeAFreshStart) {
    TempDir dir;
    FaultyFileSystem faulty;
    Store s(dir.file("game.sav"), faulty);
    // The 0xFF byte stands outside any string, so the file is broken as a whole and the save must
    // set it aside.
    const std::string broken = "{\"n\":{\"__type\":\"int\",\"value\":\xFF}}";
    writeBytes(s.path(), broken);
    // Keeping the copy fails at any call before its rename: nothing changes.
    TempDir other;
    // A dry run in another directory records the calls of a successful save, so the failing
    // positions follow the store's real sequence instead of fixed numbers.
    FaultyFileSystem dry;
    Store probe(other.file("game.sav"), dry);
    writeBytes(probe.path(), broken);
    ASSERT_TRUE(probe.saveBool("b", "bool", true).ok());
    // The first rename is the one that puts the broken file's copy in place; the new save file
    // gets its own later.
    const auto firstRename = std::find(dry.calls.begin(), dry.calls.end(), "rename") - dry.calls.begin();
    // Runs up to and including that rename. In none of these rounds may the original be touched,
    // since its copy is not yet in place.
    for (int k = 1; k <= firstRename; ++k) {
        SCOPED_TRACE(dry.calls[k]);
        // Restarts the numbering, so that index k means the same call as in the dry run.
        faulty.calls.clear();
        faulty.failAt = k;
        ASSERT_FALSE(s.saveBool("b", "bool", true).ok());
        EXPECT_EQ(readBytes(s.path()), broken);
        EXPECT_FALSE(fs::exists(s.path() + ".corrupt"));
        EXPECT_FALSE(fs::exists(ownTemporary(s.path())));
    }
    faulty.failAt = -1;
    ASSERT_TRUE(s.saveBool("b", "bool", true).ok());
    EXPECT_EQ(readBytes(s.path() + ".corrupt"), broken);
    EXPECT_EQ(readBytes(s.path()), R"({"b":{"__type":"bool","value":true}})");
}

TEST(Store, LeftOverTemporaryFileIsNeverRead) {
    TempDir dir;
    Store s(dir.file("game.sav"));
    ASSERT_TRUE(s.saveInt("n", "int", 1).ok());
    const std::string leftOver = R"({"n":{"__type":"int","value":2},"m":{"__type":"int","value":3}})";
    writeBytes(s.path() + ".tmp", leftOver);      // another copy's, or an older game's
    writeBytes(ownTemporary(s.path()), leftOver); // this process's name, left by a killed run
    // Both left-over files hold n = 2, so a 1 shows that neither was read.
    EXPECT_EQ(s.loadInt("n", "int").valueOr(0), 1);
    EXPECT_FALSE(s.hasKey("m").valueOr(true));
    ASSERT_TRUE(s.saveInt("k", "int", 4).ok());
    EXPECT_EQ(readBytes(s.path()), R"({"k":{"__type":"int","value":4},"n":{"__type":"int","value":1}})");
    // The save used this name itself: the old content is gone and the finished file was renamed
    // away from it.
    EXPECT_FALSE(fs::exists(ownTemporary(s.path())));
    // The plain .tmp name is not this process's own, so the save leaves it as it was.
    EXPECT_EQ(readBytes(s.path() + ".tmp"), leftOver);
}

TEST(Store, EachFailingFileCallLeavesTheOldOrTheNewFile) {
    PointSaveType points;
    TempDir dir;
    FaultyFileSystem faulty;
    Store s(dir.file("data/game.sav"), faulty);
    ASSERT_TRUE(s.saveInt("n", "int", 1).ok());
    ASSERT_TRUE(s.saveBool("b", "bool", true).ok());
    const std::string oldBytes = readBytes(s.path());
    const Points list{std::make_shared<Point>(Point{9, std::string(20000, 'z')})}; // several writes' worth

    // Drops the calls of the two set-up saves; the successful save that follows gives both the
    // expected new bytes and the list of calls to fail one by one.
    faulty.calls.clear();
    ASSERT_TRUE(s.saveRecords<Point>("p", "points", list).ok());
    const std::string newBytes = readBytes(s.path());
    const std::vector<std::string> successCalls = faulty.calls;
    const auto renameAt =
        std::find(successCalls.begin(), successCalls.end(), "rename") - successCalls.begin();
    // When nothing is found the index equals the size, which would make the order checks below
    // meaningless.
    ASSERT_LT(size_t(renameAt), successCalls.size());
    // Flushed before it replaces the old file, the directory flushed after; nothing removed on the way
    // but a left-over temporary file, before it is created afresh.
    const auto at = [&](const char* op) {
        // Position of the first call with that name, or the size of the list when there is none.
        return std::find(successCalls.begin(), successCalls.end(), op) - successCalls.begin();
    };
    // Turns a reverse search into a forward index. For open, write, write, sync the search stops
    // one step from the back, three steps before rend, and 3 - 1 gives index 2, the second write.
    const auto lastWrite =
        successCalls.rend() - std::find(successCalls.rbegin(), successCalls.rend(), "write") - 1;
    EXPECT_LT(lastWrite, at("sync"));
    EXPECT_LT(at("sync"), renameAt);
    EXPECT_GT(at("syncDirectory"), renameAt);
    EXPECT_EQ(std::count(successCalls.begin(), successCalls.end(), "remove"), 1);
    // The removal comes directly before the open, so a file left by a killed run cannot be
    // continued or stand in the way.
    EXPECT_EQ(at("remove") + 1, at("openForWrite"));

    for (int k = 0; k < int(successCalls.size()); ++k) {
        SCOPED_TRACE(successCalls[k] + " (call " + std::to_string(k) + ")");
        // Each round starts from the same old bytes, so the save repeats the recorded sequence and
        // call k is the one named in the trace.
        writeBytes(s.path(), oldBytes);
        faulty.calls.clear();
        faulty.failAt = k;
        auto r = s.saveRecords<Point>("p", "points", list);
        // Switched off at once, since the save at the end of the round has to succeed.
        faulty.failAt = -1;
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, Code::Io);
        const std::string now = readBytes(s.path());
        // A failure up to and including the rename leaves the old file. After it the new file is
        // already in place although the save still reports an error, so a failed save does not
        // prove that the old data is there.
        if (k <= renameAt) {
            EXPECT_TRUE(now == oldBytes) << "not the old file";
            EXPECT_FALSE(fs::exists(ownTemporary(s.path())));
        } else {
            EXPECT_TRUE(now == newBytes) << "not the new file";
        }
        // The game goes on: the next save works.
        ASSERT_TRUE(s.saveRecords<Point>("p", "points", list).ok());
        EXPECT_TRUE(readBytes(s.path()) == newBytes);
    }
}

TEST(Store, DiskFullLeavesTheOldFile) {
    PointSaveType points;
    TempDir dir;
    FaultyFileSystem faulty;
    Store s(dir.file("game.sav"), faulty);
    ASSERT_TRUE(s.saveInt("n", "int", 1).ok());
    const std::string oldBytes = readBytes(s.path());
    // The label alone has 5000 letters, so each of these budgets runs out: at once, after a single
    // byte, or with most of the data written.
    for (size_t budget : {size_t(0), size_t(1), size_t(100), size_t(4000)}) {
        SCOPED_TRACE(budget);
        faulty.budget = budget; // short writes, then no space
        auto r = s.saveRecords<Point>("p", "points",
                                      Points{std::make_shared<Point>(Point{1, std::string(5000, 'a')})});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, Code::Io);
        EXPECT_EQ(readBytes(s.path()), oldBytes);
        // The partly written file has to go as well, or it would keep taking space on a full disk.
        EXPECT_FALSE(fs::exists(ownTemporary(s.path())));
    }
}

TEST(Store, ReadOnlyDirectoryLeavesTheOldFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores directory permissions (the seam test covers the refusal)";
    TempDir dir;
    Store s(dir.file("game.sav"));
    ASSERT_TRUE(s.saveInt("n", "int", 1).ok());
    const std::string oldBytes = readBytes(s.path());
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto r = s.saveInt("n", "int", 2);
    // Restored before the first assertion, so an early return cannot leave the directory without
    // write permission.
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, Code::Io);
    EXPECT_EQ(readBytes(s.path()), oldBytes);
}

// Whatever stands at the three names, the store neither follows nor waits on it, and writes nowhere else.
TEST(Store, LinksFifosAndDirectoriesAtItsNames) {
    const std::string good = R"({"n":{"__type":"int","value":7}})";
    // The same entry without the final brace, so a save has to set the file aside and uses the
    // .corrupt name as well.
    const std::string broken = R"({"n":{"__type":"int","value":7})";
    struct Case {
        const char* name;
        std::string file; // the save file's bytes, if any
        // Puts the link, FIFO or directory in place once the save file, if any, has been written.
        std::function<void(const std::string& save, const std::string& outside)> plant;
        bool refused;   // the save path itself: every load and save refused, nothing replaced
        bool saveFails; // a save fails, leaving the old file
    };
    // Makes a plant function that puts a link to the outside file at the save path plus a suffix;
    // an empty suffix means the save path itself.
    auto link = [](const char* suffix) {
        return [suffix](const std::string& save, const std::string& outside) {
            fs::create_symlink(outside, save + suffix);
        };
    };
    const Case cases[] = {
        {"a link at the save file", "", link(""), true, true},
        {"a link at the old temporary name", good, link(".tmp"), false, false},
        {"a link at this process's temporary name", good,
         [](const std::string& save, const std::string& outside) {
             fs::create_symlink(outside, ownTemporary(save));
         },
         false, false},
        {"a link at the kept-aside copy", broken, link(".corrupt"), false, false},
        {"a FIFO at the save file", "",
         [](const std::string& save, const std::string&) { ASSERT_EQ(::mkfifo(save.c_str(), 0644), 0); },
         true, true},
        {"a directory at the save file", "",
         [](const std::string& save, const std::string&) { fs::create_directory(save); }, true, true},
        {"a directory at this process's temporary name", good,
         [](const std::string& save, const std::string&) { fs::create_directory(ownTemporary(save)); }, false,
         true},
        {"a directory at the kept-aside copy", broken,
         [](const std::string& save, const std::string&) { fs::create_directory(save + ".corrupt"); }, false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Store s(dir.file("game.sav"));
        const std::string outside = dir.file("outside.sav");
        // The target is a valid save, so a store that followed the link would load 7 from it and
        // succeed, and the case would fail.
        writeBytes(outside, good);
        // Without bytes no file is created, which leaves the name free for what plant puts there.
        if (!c.file.empty()) writeBytes(s.path(), c.file);
        c.plant(s.path(), outside);
        // symlink_status looks at the name itself and not at a link's target, so a link that was
        // replaced by a file shows as another type.
        const auto kind = fs::symlink_status(s.path()).type();

        auto has = s.hasKey("n");
        auto saved = s.saveInt("n", "int", 1);
        if (c.refused) {
            ASSERT_FALSE(has.ok());
            EXPECT_EQ(has.error().code, Code::Refused);
            EXPECT_EQ(s.loadInt("n", "int").error().code, Code::Refused);
            ASSERT_FALSE(saved.ok());
            EXPECT_EQ(saved.error().code, Code::Refused);
            EXPECT_EQ(fs::symlink_status(s.path()).type(), kind);
        } else if (c.saveFails) {
            EXPECT_FALSE(saved.ok());
            // This covers the broken file too: when its copy cannot be put aside it stays where it
            // is, unreplaced.
            EXPECT_EQ(readBytes(s.path()), c.file);
        } else {
            ASSERT_TRUE(saved.ok()) << saved.error().message;
            EXPECT_EQ(s.loadInt("n", "int").valueOr(0), 1);
            // A link still standing here would fail, because the status is taken without following
            // it.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.path())));
        }
        EXPECT_EQ(readBytes(outside), good) << "written through a link";
        // Only the case with a link at the .corrupt name gets here: the link must have been
        // replaced by a real file with the broken bytes.
        if (c.file == broken && saved.ok()) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.path() + ".corrupt")));
            EXPECT_EQ(readBytes(s.path() + ".corrupt"), broken);
        }
    }
}

// Two copies of the game saving into one folder at once: every save works, a reader always finds a
// whole file.
TEST(Store, TwoWritersAtOnce) {
    TempDir dir;
    const std::string path = dir.file("game.sav");
    // The key exists before either writer starts and neither changes its value, so a read that
    // lacks it did not see a whole file.
    ASSERT_TRUE(Store(path).saveInt("start", "int", 0).ok());
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            // Has the kernel kill the child when its parent dies, so an aborted test leaves no
            // writer running.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            QuickFileSystem quick;
            Store s(path, quick);
            // Each writer has its own key. What the two counters end at is not checked, only that
            // saves succeed and "start" survives.
            const std::string key = w == 0 ? "first" : "second";
            for (int i = 1; i <= 300; ++i)
                if (!s.saveInt(key, "int", i).ok()) _exit(1);
            // _exit ends the child without running destructors or the rest of the test program,
            // which belong to the parent.
            _exit(0);
        }
    }
    Store reader(path);
    // A status of -1 means that the writer is still running; the status of a child that has ended
    // is not negative.
    int reads = 0, bad = 0, status[2] = {-1, -1};
    // Reads without a pause while either writer runs, so that reads fall in the middle of saves.
    while (status[0] < 0 || status[1] < 0) {
        auto has = reader.hasKey("start");
        ++reads;
        if (!has.ok() || !has.value()) ++bad;
        // WNOHANG makes waitpid return 0 for a running child, so polling does not hold up the
        // reads; whatever is not a finished child goes back to -1.
        for (int w = 0; w < 2; ++w)
            if (status[w] < 0 && waitpid(writers[w], &status[w], WNOHANG) != writers[w]) status[w] = -1;
    }
    for (int st : status)
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "a save failed";
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_TRUE(reader.loadInt("start", "int").ok());
}

namespace {
// Saves a 300-record list then a counter matching it, over and over, until killed.
[[noreturn]] void saveUntilKilled(const std::string& path) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    PointSaveType points;
    // Uses the real file system with its flushes, so a kill can land in any step of an ordinary
    // save.
    Store s(path);
    // Goes on from the counter that the killed run before it left, so the numbers keep rising from
    // one child to the next.
    int32_t n = s.loadInt("n", "int").valueOr(0);
    for (int round = 0; round < 100000; ++round) {
        ++n;
        Points list;
        // All 300 records carry the same round number, so a list mixed from two saves would show.
        for (int i = 0; i < 300; ++i)
            list.push_back(std::make_shared<Point>(Point{n, "round " + std::to_string(n)}));
        // The list has to be saved before the counter, as the parent relies on that order. The
        // exit code ends the child without a signal, which the parent reports as a failure.
        if (!s.saveRecords<Point>("pad", "points", list).ok() || !s.saveInt("n", "int", n).ok()) _exit(3);
    }
    _exit(0);
}
} // namespace

TEST(Store, KilledWhileSavingLeavesACompleteFile) {
    PointSaveType points;
    TempDir dir;
    const std::string path = dir.file("game.sav");
    // A fixed seed gives the same pauses in each run, although the step that a kill interrupts
    // still depends on timing.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> pause(0, 15000); // microseconds
    int32_t last = 0;
    // The loop variable hides the kill function, which is why the call below is written ::kill.
    for (int kill = 0; kill < 30; ++kill) {
        SCOPED_TRACE(kill);
        // Empties the output buffers first, so the child does not start with a copy of text still
        // waiting to be written.
        fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) saveUntilKilled(path);
        usleep(useconds_t(pause(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that ended on its own had a failed save or ran out of rounds, and then the kill
        // tested nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving loop stopped by itself";

        Store s(path);
        auto has = s.hasKey("n");
        ASSERT_TRUE(has.ok()) << has.error().message;
        // The kill may come before the first counter was saved, with no file yet or with the list
        // alone. That is fine only while no earlier round has seen a counter.
        if (!has.value()) {
            ASSERT_EQ(last, 0) << "an earlier save went missing";
            continue;
        }
        auto n = s.loadInt("n", "int");
        auto pad = s.loadRecords<Point>("pad", "points");
        ASSERT_TRUE(n.ok()) << n.error().message;
        ASSERT_TRUE(pad.ok()) << pad.error().message;
        ASSERT_EQ(pad->size(), 300u);
        const int32_t round = pad.value()[0]->x;
        for (const auto& p : pad.value())
            ASSERT_EQ(*p, (Point{round, "round " + std::to_string(round)}));
        // The list is saved before its counter: the counter equals it or lags by one.
        EXPECT_TRUE(n.value() == round || n.value() == round - 1) << n.value() << " vs " << round;
        // A kill between the two saves of round 8 leaves the list at 8 and the counter at 7; the
        // next child starts from 7 and does round 8 again, so the counter never goes back.
        EXPECT_GE(n.value(), last);
        last = n.value();
    }
}

// Lookups work both ways: find needs the id and the type used in add, while idOf goes by the
// element and accepts a pointer to its base type.
TEST(Store, ReferenceTableFindsElementsByIdAndIdsByElement) {
    struct Tile {
        int v = 0;
    };
    struct Tick : Tile {};
    auto tile = std::make_shared<Tile>();
    auto tick = std::make_shared<Tick>();
    auto stranger = std::make_shared<Tile>();
    store::ReferenceTable t;
    // Negative ids and the largest 64-bit value are ordinary ids, so neither can serve as a mark
    // for "none"; idOf returns an empty optional for that.
    t.add<Tile>(-12, tile);
    t.add<Tick>(INT64_MAX, tick);

    EXPECT_EQ(t.find<Tile>(-12), tile);
    EXPECT_EQ(t.find<Tick>(INT64_MAX), tick);
    EXPECT_EQ(t.find<Tile>(INT64_MAX), nullptr); // found only as the type it was added as
    EXPECT_EQ(t.find<Tile>(5), nullptr);
    EXPECT_EQ(t.idOf(std::weak_ptr<Tile>(tile)), -12);
    EXPECT_EQ(t.idOf(std::weak_ptr<Tile>(std::shared_ptr<Tile>(tick))), INT64_MAX); // any view of it
    EXPECT_EQ(t.idOf(std::weak_ptr<Tile>(stranger)), std::nullopt);
    EXPECT_EQ(t.idOf(std::weak_ptr<Tile>()), std::nullopt);

    // Kept to ask for the id after the element is gone; a weak pointer does not prolong its life.
    std::weak_ptr<Tile> gone = tile;
    tile.reset();
    EXPECT_EQ(t.find<Tile>(-12), nullptr); // never kept alive by the table
    // The id was known while the element lived, yet an expired pointer finds none, just like an
    // empty one.
    EXPECT_EQ(t.idOf(gone), std::nullopt);
    // The id of an element that is gone can be given to another one, and find then returns the new
    // element.
    t.add<Tile>(-12, stranger); // an id names one element at a time
    EXPECT_EQ(t.find<Tile>(-12), stranger);
}
