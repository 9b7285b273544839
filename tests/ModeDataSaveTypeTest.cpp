// How packs (ModeData) are saved and restored, and the game's save calls (GameSave) on real files.
#include <gtest/gtest.h>
#include <memory>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <unistd.h>

#include "platform/base/PosixFileSystem.h"
#include "platform/services/Services.h"
#include "platform/store/ReferenceTable.h"
#include "platform/store/Store.h"
#include "save/GameSave.h"
#include "save/ModeDataSaveType.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;
using store::Code;

namespace {

// Test directories named after this suite.
class TempDir : public testing_support::TempDir {
  public:
    // Fixes the base's constructor argument, so a test gets its own directory from a bare
    // declaration.
    TempDir() : testing_support::TempDir("brindel-save") {}
};
using testing_support::readBytes;
using testing_support::writeBytes;

// The game's services pointed at a test directory, with the log kept.
class TestServices {
  public:
    // Takes the installed set first, then installs a copy in which just paths and log are
    // replaced, so the other services stay as they were. The installed set holds pointers to this
    // object's own members, so the object must stay in place until its destructor has run.
    explicit TestServices(std::string dataDir) : saved_(svc::installed()) {
        paths_.dir = std::move(dataDir);
        svc::Services s = saved_;
        s.paths = &paths_;
        s.log = &log_;
        svc::install(s);
    }
    // Puts back the set found at construction. Nested instances must therefore end in reverse
    // order, as locals in one scope do; otherwise an outer set would be replaced by one that
    // points at a destroyed object.
    ~TestServices() { svc::install(saved_); }
    const std::vector<std::string>& logLines() const { return log_.lines; }

  private:
    // Both directories are the same, so whatever the saves write under either one lands in the
    // test directory.
    struct Paths : svc::Paths {
        std::string dir;
        std::string dataDir() override { return dir; }
        std::string cacheDir() override { return dir; }
    };
    struct Log : svc::Log {
        std::vector<std::string> lines;
        // Copies the text, since a string_view doesn't own the characters it shows and the tests
        // look at the lines after the save call has returned.
        void write(std::string_view line) override { lines.emplace_back(line); }
    };
    svc::Services saved_;
    Paths paths_;
    Log log_;
};

// Writes through the installed instance, so the calling test must have a ModeDataSaveType alive.
// The braces are opened and closed here because write() gives the properties alone. Without a
// table the writer has no identifiers to give for elements.
std::string recordBytes(const ModeData& m, const store::ReferenceTable* references = nullptr) {
    store::Writer w;
    w.setReferences(references);
    w.beginObject();
    ModeDataSaveType::Instance->write(m, w);
    w.endObject();
    return w.take();
}

// Mirrors recordBytes: the opening brace is taken here, and read() must take the closing one, or
// expectEnd() could not succeed after it. The end is checked just for a record that was read, so a
// failed read keeps its own error.
store::Result<std::shared_ptr<ModeData>> readRecord(const std::string& json,
                                                    const store::ReferenceTable* references = nullptr) {
    store::Reader r(json);
    r.setReferences(references);
    STORE_TRY(r.beginObject());
    auto m = ModeDataSaveType::Instance->read(r);
    if (m.ok()) STORE_TRY(r.expectEnd());
    return m;
}

// Puts the list text in as it stands, without checking or escaping, so that tests can place wrong
// or malformed values inside a well-formed file. For "[]" the result is
// {"ModeList":{"__type":"ModeList","value":[]}}.
std::string modeListFile(const std::string& listJson) {
    return R"({"ModeList":{"__type":"ModeList","value":)" + listJson + "}}";
}

// Leaves image and selected_icon empty, so a pack saved without further setting has null for both.
std::shared_ptr<ModeData> pack(std::string name, bool selected, Color32 color) {
    auto m = std::make_shared<ModeData>();
    m->name = std::move(name);
    m->selected = selected;
    m->color = color;
    return m;
}

using testing_support::testdataDir;

} // namespace

// The second instance takes over from the first while both are alive. Leaving the block destroys
// second and then first, and after that neither lookup may still return a pointer to one of them.
TEST(ModeDataSaveType, RegistersItselfAsTheCurrentSerializer) {
    {
        ModeDataSaveType first;
        EXPECT_EQ(ModeDataSaveType::Instance, &first);
        EXPECT_EQ(store::saveTypeFor<ModeData>(), &first);
        ModeDataSaveType second;
        EXPECT_EQ(ModeDataSaveType::Instance, &second);
        EXPECT_EQ(store::saveTypeFor<ModeData>(), &second);
    }
    EXPECT_EQ(ModeDataSaveType::Instance, nullptr);
    EXPECT_EQ(store::saveTypeFor<ModeData>(), nullptr);
    // The game's calls bring their own when none is left.
    TempDir dir;
    TestServices services(dir.str());
    // No serializer is alive at this point, so the call has to provide one before it can write the
    // list.
    ASSERT_TRUE(save::saveModeList(std::string(save::kModeListKey), {pack("a", true, {})}).ok());
    auto back = save::loadModeList(std::string(save::kModeListKey));
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back.value()[0]->name, "a");
    // The instance provided by the calls is still installed after they return; it doesn't end with
    // the call that needed it.
    EXPECT_NE(ModeDataSaveType::Instance, nullptr);
}

TEST(ModeDataSaveType, WritesEveryPropertyInOrder) {
    ModeDataSaveType saveType;
    auto tile = std::make_shared<ui::Element>("tile");
    auto tick = std::make_shared<ui::Image>("tick");
    auto stranger = std::make_shared<ui::Image>("stranger");
    auto table = std::make_shared<store::ReferenceTable>();
    table->add<ui::Element>(10, tile);
    // Identifiers are signed: this one has to come out as the string "-12" in the expected bytes.
    table->add<ui::Image>(-12, tick);
    std::weak_ptr<ui::Image> destroyed;
    {
        // The element is registered under 7 and then loses its last owner here. The expected null
        // for it also shows that the table doesn't keep elements alive: if it did, the weak
        // pointer would still lock and "7" would be written.
        auto gone = std::make_shared<ui::Image>("gone");
        table->add<ui::Image>(7, gone);
        destroyed = gone;
    }
    struct Case {
        const char* name;
        // Builds the record when the loop reaches the case. The lambdas capture the elements by
        // reference and the record holds them weakly, so the shared pointers above must live until
        // the loop is done.
        std::function<ModeData()> record;
        bool withTable;
        std::string bytes;
    } cases[] = {
        {"all set",
         [&] {
             ModeData m;
             m.name = "Culture G";
             m.selected = true;
             m.color = {1, 2, 3, 255};
             m.image = tile;
             m.selected_icon = tick;
             return m;
         },
         true,
         R"({"name":"Culture G","selected":true,"color":{"r":1,"g":2,"b":3,"a":255},)"
         R"("image":{"$ref":"10"},"selected_icon":{"$ref":"-12"}})"},
        {"defaults", [] { return ModeData(); }, true,
         R"({"name":null,"selected":false,"color":{"r":0,"g":0,"b":0,"a":0},"image":null,"selected_icon":null})"},
        {"elements not in the table, or gone",
         [&] {
             ModeData m;
             // The curly quotes are here for the escaping: the expected bytes have a backslash
             // before each of them, and before the slash as well, while the accented-free rest of
             // the name is unchanged.
             m.name = "“Tout doux” / No Limit";
             // Alive but never added to the table, so there is no identifier to write and the
             // property becomes null, just as for the destroyed element below.
             m.image = stranger;
             m.selected_icon = destroyed;
             return m;
         },
         true,
         "{\"name\":\"\\\u201CTout doux\\\u201D \\/ No Limit\",\"selected\":false,"
         "\"color\":{\"r\":0,\"g\":0,\"b\":0,\"a\":0},\"image\":null,\"selected_icon\":null}"},
        {"no table",
         [&] {
             ModeData m;
             // The same live elements as in the first case: with no table to look them up in, both
             // are written as null rather than failing the save.
             m.image = tile;
             m.selected_icon = tick;
             return m;
         },
         false,
         R"({"name":null,"selected":false,"color":{"r":0,"g":0,"b":0,"a":0},"image":null,"selected_icon":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordBytes(c.record(), c.withTable ? table.get() : nullptr), c.bytes);
    }
}

TEST(ModeDataSaveType, FillsFromThePropertiesAsTheyStand) {
    ModeDataSaveType saveType;
    auto tile = std::make_shared<ui::Element>("tile");
    auto tick = std::make_shared<ui::Image>("tick");
    auto table = std::make_shared<store::ReferenceTable>();
    table->add<ui::Element>(10, tile);
    table->add<ui::Image>(-12, tick);
    // The lookup goes by the type given to add(), not by the object's own type. So "3" gives no
    // selected_icon although the object is an Image, and "-12", added as an Image, gives no image
    // although an Image is an Element.
    table->add<ui::Element>(3, tick); // added as a plain element: not a tick
    struct Case {
        std::string json;
        // A null name reads as the empty string, which matches the null written for a default
        // record. Property names must match exactly: "Name" and "name " are skipped as unknown, so
        // the name stays empty.
        std::string name;
        // When a property is repeated the last value stands: true followed by false gives false,
        // and the name "first" followed by "later" gives "later".
        bool selected;
        // The four numbers are taken by position and their keys are ignored.
        // {"a":10,"b":20,"g":30,"r":40} gives r = 10, g = 20, b = 30, a = 40, and keys that are
        // repeated, unknown or empty do just as well.
        Color32 color;
        // References are compared as numbers, not as text, so "0010" finds the element added as
        // 10. An identifier that is valid but not in the table, such as "99" or the lowest 64-bit
        // value, leaves the pointer empty and is no error.
        std::shared_ptr<ui::Element> image;
        std::shared_ptr<ui::Image> icon;
    } cases[] = {
        {R"({"name":"A","selected":true,"color":{"r":1,"g":2,"b":3,"a":4},"image":{"$ref":"10"},)"
         R"("selected_icon":{"$ref":"-12"}})",
         "A",
         true,
         {1, 2, 3, 4},
         tile,
         tick},
        {R"({"selected_icon":{"$ref":"-12"},"image":{"$ref":"10"},"color":{"r":1,"g":2,"b":3,"a":4},)"
         R"("selected":true,"name":"A"})",
         "A",
         true,
         {1, 2, 3, 4},
         tile,
         tick},
        {R"({"zz":{"a":[1,{"b":[]}],"c":"\u00e9\“"},"name":"n","arr":[[1,2],[],{}],"num":-1.25e+10,"t":true,)"
         R"("f":false,"nul":null,"str":"\\\"","selected":true,"image":{"$ref":"10"},"more":{"$ref":"-12"}})",
         "n",
         true,
         {},
         tile,
         nullptr},
        {R"({"name":"no tick","image":{"$ref":"10"}})", "no tick", false, {}, tile, nullptr},
        {R"({"name":"null image","image":null,"selected_icon":{"$ref":"-12"}})",
         "null image",
         false,
         {},
         nullptr,
         tick},
        {R"({"color":{"a":10,"b":20,"g":30,"r":40}})", "", false, {10, 20, 30, 40}, nullptr, nullptr},
        {R"({"color":{"x":0,"y":128,"z":255,"":7}})", "", false, {0, 128, 255, 7}, nullptr, nullptr},
        {R"({"color":{"r":1,"r":2,"r":3,"r":4}})", "", false, {1, 2, 3, 4}, nullptr, nullptr},
        {R"({"name":"first","name":"later","selected":true,"selected":false})",
         "later",
         false,
         {},
         nullptr,
         nullptr},
        {R"({"name":null})", "", false, {}, nullptr, nullptr},
        {R"({"image":{"$ref":"99"},"selected_icon":{"$ref":"-9223372036854775808"}})",
         "",
         false,
         {},
         nullptr,
         nullptr},
        {R"({"image":{"$ref":"-12"},"selected_icon":{"$ref":"3"}})", "", false, {}, nullptr, nullptr},
        {R"({"image":{"$ref":"0010"}})", "", false, {}, tile, nullptr},
        {R"({"Name":"case matters","name ":"so do spaces"})", "", false, {}, nullptr, nullptr},
        {R"({})", "", false, {}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto m = readRecord(c.json, table.get());
        ASSERT_TRUE(m.ok()) << m.error().message;
        EXPECT_EQ(m.value()->name, c.name);
        EXPECT_EQ(m.value()->selected, c.selected);
        EXPECT_EQ(m.value()->color, c.color);
        // Compares the pointers themselves, so another element with the same name would not pass.
        EXPECT_EQ(m.value()->image.lock(), c.image);
        EXPECT_EQ(m.value()->selected_icon.lock(), c.icon);
    }

    // Onto an existing record, missing properties keep their values.
    ModeData existing;
    existing.name = "keep";
    existing.color = {9, 9, 9, 9};
    existing.image = tile;
    std::string json = R"({"selected":true,"unknown":[1]})";
    store::Reader r(json);
    r.setReferences(table.get());
    // fill() starts inside the object, as read() does, so the opening brace has to be taken first.
    ASSERT_TRUE(r.beginObject().ok());
    ASSERT_TRUE(saveType.fill(r, existing).ok());
    EXPECT_EQ(existing.name, "keep");
    EXPECT_TRUE(existing.selected);
    EXPECT_EQ(existing.color, (Color32{9, 9, 9, 9}));
    EXPECT_EQ(existing.image.lock(), tile);
}

TEST(ModeDataSaveType, RefusesWrongValuesWithoutAPartialList) {
    ModeDataSaveType saveType;
    // Each entry is well-formed JSON with a wrong type, shape or range, which is why Type is
    // expected below and not Syntax. Colors need exactly four whole numbers from 0 to 255. A
    // reference needs "$ref" alone, holding a string of digits with an optional minus sign that
    // fits 64 bits: 9223372036854775808 is one too many.
    const std::string bad[] = {
        R"({"name":5})",
        R"({"name":true})",
        R"({"name":["a"]})",
        R"({"selected":"yes"})",
        R"({"selected":null})",
        R"({"selected":1})",
        R"({"color":[1,2,3,4]})",
        R"({"color":null})",
        R"({"color":{"r":1,"g":2,"b":3}})",
        R"({"color":{"r":1,"g":2,"b":3,"a":4,"x":5}})",
        R"({"color":{"r":256,"g":0,"b":0,"a":0}})",
        R"({"color":{"r":-1,"g":0,"b":0,"a":0}})",
        R"({"color":{"r":1.5,"g":0,"b":0,"a":0}})",
        R"({"color":{"r":"1","g":0,"b":0,"a":0}})",
        R"({"image":"10"})",
        R"({"image":10})",
        R"({"image":{"$ref":10}})",
        R"({"image":{"$ref":"10","x":1}})",
        R"({"image":{"x":1,"$ref":"10"}})",
        R"({"image":{"id":"10"}})",
        R"({"image":{}})",
        R"({"image":{"$ref":"+10"}})",
        R"({"image":{"$ref":""}})",
        R"({"image":{"$ref":"-"}})",
        R"({"image":{"$ref":"1 0"}})",
        R"({"image":{"$ref":"0x1"}})",
        R"({"image":{"$ref":"9223372036854775808"}})",
        R"({"image":{"$ref":"-9223372036854775809"}})",
        R"({"image":{"$ref":"99999999999999999999"}})",
        R"({"selected_icon":[]})",
        R"({"selected_icon":true})",
    };
    TempDir dir;
    TestServices services(dir.str());
    for (const auto& record : bad) {
        SCOPED_TRACE(record);
        // A good record stands before the bad one, so the reader has already restored a pack when
        // it fails. The load must then give an error and not a list with "fine" alone.
        writeBytes(save::filePath(), modeListFile(R"([{"name":"fine"},)" + record + "]"));
        auto list = save::loadModeList(std::string(save::kModeListKey));
        ASSERT_FALSE(list.ok());
        EXPECT_EQ(list.error().code, Code::Type);
    }
}

TEST(ModeDataSaveType, RestoredPacksPointAtTheReadingScreensElements) {
    ModeDataSaveType saveType;
    TempDir dir;
    TestServices services(dir.str());
    const std::string key(save::kModeListKey);
    {
        // The screen that saves.
        auto tile = std::make_shared<ui::Element>("tile");
        auto tick = std::make_shared<ui::Image>("tick");
        auto other = std::make_shared<ui::Element>("other");
        auto table = std::make_shared<store::ReferenceTable>();
        table->add<ui::Element>(1, tile);
        table->add<ui::Image>(2, tick);
        table->add<ui::Element>(3, other);
        auto a = pack("Culture G", true, {255, 128, 0, 255});
        a->image = tile;
        a->selected_icon = tick;
        auto b = pack("No Limit", false, {0, 0, 0, 255});
        b->image = other;
        // Saved while the elements are alive, since their identifiers are looked up during the
        // write. The block then ends and destroys them, so the pointers restored below can't come
        // from this screen.
        ASSERT_TRUE(save::saveModeList(key, {a, b}, table.get()).ok());
    }
    // A later screen with its own elements under the same identifiers.
    auto tile = std::make_shared<ui::Element>("tile");
    auto tick = std::make_shared<ui::Image>("tick");
    auto table = std::make_shared<store::ReferenceTable>();
    table->add<ui::Element>(1, tile);
    table->add<ui::Image>(2, tick);
    auto list = save::loadModeList(key, table.get());
    ASSERT_TRUE(list.ok()) << list.error().message;
    ASSERT_EQ(list->size(), 2u);
    const ModeData& a = *list.value()[0];
    EXPECT_EQ(a.name, "Culture G");
    EXPECT_TRUE(a.selected);
    EXPECT_EQ(a.color, (Color32{255, 128, 0, 255}));
    EXPECT_EQ(a.image.lock(), tile);
    EXPECT_EQ(a.selected_icon.lock(), tick);
    const ModeData& b = *list.value()[1];
    EXPECT_EQ(b.name, "No Limit");
    EXPECT_EQ(b.image.lock(), nullptr); // id 3 is unknown to this screen
    EXPECT_EQ(b.selected_icon.lock(), nullptr);

    tick.reset(); // gone from the screen: reads as empty
    // Assigning the new list may free the records that a and b refer to, so from here on the
    // checks go through list.
    list = save::loadModeList(key, table.get());
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.value()[0]->selected_icon.lock(), nullptr);
    EXPECT_EQ(list.value()[0]->image.lock(), tile);
}

TEST(ModeDataSaveType, ConformanceCasesAsAnUnknownProperty) {
    ModeDataSaveType saveType;
    // In this file a control character other than BS, TAB, LF, FF and CR stands as itself in a string.
    const std::set<std::string> validHere = {"n_string_unescaped_ctrl_char.json"};
    std::vector<std::pair<std::string, std::string>> cases;
    // With an error code, a directory that can't be opened gives an empty iteration instead of an
    // exception, and the count check below then fails with the path in its message.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(testdataDir() / "JSONTestSuite" / "test_parsing", ec))
        if (e.path().extension() == ".json")
            cases.emplace_back(e.path().filename().string(), readBytes(e.path()));
    ASSERT_GT(cases.size(), 300u) << "JSONTestSuite not found under " << testdataDir();
    // Directory order is unspecified; sorting makes the cases run in the same order everywhere.
    std::sort(cases.begin(), cases.end());
    TempDir dir;
    store::Store s(dir.file("game.sav"));
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        // The value is tried in the middle of a record, followed by a comma, and at its end,
        // followed by a brace. Skipping too much or too little of it would spoil the properties or
        // the record that come after.
        const std::string records[] = {
            R"([{"name":"a","x":)" + json + R"(,"selected":true},{"name":"b"}])",
            R"([{"name":"a","selected":true,"x":)" + json + R"(},{"name":"b"}])",
        };
        for (const auto& list : records) {
            writeBytes(s.path(), modeListFile(list));
            auto r = s.loadRecords<ModeData>(save::kModeListKey, save::kModeListTag);
            // The first letter of the name gives the suite's verdict: y must be accepted and n
            // refused. For the rest either answer will do, but if the value is accepted the next
            // record must still be read whole.
            if (name[0] == 'y' || validHere.count(name)) {
                ASSERT_TRUE(r.ok()) << r.error().message;
                ASSERT_EQ(r->size(), 2u);
                EXPECT_EQ(r.value()[0]->name, "a");
                EXPECT_TRUE(r.value()[0]->selected);
                EXPECT_EQ(r.value()[1]->name, "b");
            } else if (name[0] == 'n') {
                ASSERT_FALSE(r.ok());
                // Malformed input may also be refused for its nesting depth before its syntax
                // error is reached.
                EXPECT_TRUE(r.error().code == Code::Syntax || r.error().code == Code::TooDeep)
                    << r.error().message;
            } else if (r.ok()) {
                ASSERT_EQ(r->size(), 2u);
                EXPECT_EQ(r.value()[1]->name, "b");
            }
        }
    }
}

TEST(GameSave, FileBytesAfterTheGamesSaves) {
    const std::string didrate(save::kDidRateKey), counterRate(save::kCounterRateKey),
        modeList(save::kModeListKey);
    struct Case {
        const char* name;
        // Runs after the case's services are installed. An ASSERT inside the lambda returns from
        // the lambda alone, so the byte comparison still runs after a failed save.
        std::function<void()> saves;
        std::string file;
    } cases[] = {
        {"first run: rating prompt answered",
         [&] {
             ASSERT_TRUE(save::saveBool(didrate, false).ok());
             // Saved last but expected first in the file: a saved entry goes to the front,
             // whatever its key.
             ASSERT_TRUE(save::saveInt(counterRate, 1).ok());
         },
         R"({"counterRate":{"__type":"int","value":1},"didrate":{"__type":"bool","value":false}})"},
        {"pack list saved twice: one entry, first, the others as they were",
         [&] {
             ASSERT_TRUE(save::saveBool(didrate, true).ok());
             ASSERT_TRUE(save::saveModeList(modeList, {pack("Culture G", true, {255, 128, 0, 255})}).ok());
             ASSERT_TRUE(save::saveInt(counterRate, -3).ok());
             // Moves the list back to the front: after the three saves above the order is
             // counterRate, ModeList, didrate, and after this one ModeList, counterRate, didrate.
             // The null pack is kept as a null in its place in the list.
             ASSERT_TRUE(save::saveModeList(modeList, {pack("No Limit", false, {1, 2, 3, 4}), nullptr}).ok());
         },
         R"({"ModeList":{"__type":"ModeList","value":[{"name":"No Limit","selected":false,)"
         R"("color":{"r":1,"g":2,"b":3,"a":4},"image":null,"selected_icon":null},null]},)"
         R"("counterRate":{"__type":"int","value":-3},"didrate":{"__type":"bool","value":true}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TestServices services(dir.file("brindel")); // made on the first save
        c.saves();
        EXPECT_EQ(save::filePath(), dir.file("brindel/brindel.sav"));
        EXPECT_EQ(readBytes(save::filePath()), c.file);
        EXPECT_TRUE(services.logLines().empty());
    }
}

TEST(GameSave, FailedSaveLogsOneLineAndKeepsTheOldFile) {
    // Everything but rename goes to the real files, so the save gets as far as putting the new
    // file in place of the old one and fails there.
    struct RefusingRename : store::PosixFileSystem {
        store::Status rename(const std::string&, const std::string&) override {
            return store::fail(Code::Io, "read-only file system");
        }
    } refusing;
    TempDir dir;
    TestServices services(dir.str());
    ASSERT_TRUE(save::saveInt(std::string(save::kCounterRateKey), 4).ok());
    const std::string old = readBytes(save::filePath());

    // Copied from the set installed by services, so the test directory and the kept log stay in
    // use and the failure's line can be counted there.
    svc::Services withFiles = svc::installed(); // saves go through the faulty files
    withFiles.files = &refusing;
    auto scoped = std::make_unique<svc::ScopedServices>(withFiles);
    auto r = save::saveBool(std::string(save::kDidRateKey), true);
    // Ends the faulty set before the checks, so the load below goes through the files that were
    // installed before.
    scoped.reset();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, Code::Io);
    EXPECT_EQ(services.logLines().size(), 1u);
    EXPECT_EQ(readBytes(save::filePath()), old);
    EXPECT_FALSE(fs::exists(save::filePath() + ".tmp"));
    EXPECT_EQ(save::loadInt(std::string(save::kCounterRateKey)).valueOr(0), 4);

    // A data directory that cannot be made: a file stands in its way.
    writeBytes(dir.file("blocker"), "x");
    // Replaces the paths and the log from here to the end of the test, with a log of its own that
    // starts empty. As it is declared after services, it is destroyed first and puts that set
    // back.
    TestServices blocked(dir.file("blocker/brindel"));
    auto b = save::saveInt(std::string(save::kCounterRateKey), 5);
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.error().code, Code::Io);
    EXPECT_EQ(blocked.logLines().size(), 1u);
}

TEST(GameSave, UnreadableFileReadsAsMissingWithAnError) {
    ModeDataSaveType saveType;
    TempDir dir;
    TestServices services(dir.str());
    // Cut off inside the value, so the key can be seen in the text but the file as a whole is not
    // valid JSON.
    const std::string garbage = "{\"didrate\":{\"__type\":\"bool\",\"value\":tr";
    writeBytes(save::filePath(), garbage);
    const std::string didrate(save::kDidRateKey);
    // A plain bool has no room for the error, so an unreadable file looks like a missing key here;
    // hasKeyChecked() tells the two apart.
    EXPECT_FALSE(save::hasKey(didrate));
    auto checked = save::hasKeyChecked(didrate);
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().code, Code::Syntax);
    // A load that succeeds becomes nullopt, which never equals a code, so one comparison checks
    // both that the load failed and why.
    EXPECT_EQ(save::loadBool(didrate).ok() ? std::nullopt
                                           : std::optional(save::loadBool(didrate).error().code),
              Code::Syntax);
    // The text has no such key at all, yet the damage is reported rather than a missing entry.
    auto list = save::loadModeList(std::string(save::kModeListKey));
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.error().code, Code::Syntax);
    // Failed reads are handed to the caller and not logged, unlike failed saves.
    EXPECT_TRUE(services.logLines().empty());

    // Saving over an unreadable file succeeds and starts a new one, while the old bytes are kept
    // unchanged beside it under ".corrupt".
    ASSERT_TRUE(save::saveBool(didrate, true).ok());
    EXPECT_EQ(readBytes(save::filePath() + ".corrupt"), garbage);
    EXPECT_TRUE(save::hasKey(didrate));
    EXPECT_TRUE(save::loadBool(didrate).valueOr(false));
}
