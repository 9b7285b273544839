// libFuzzer target: arbitrary bytes as the save file, through the key test, the three loads and a save.
// Besides "no crash", it checks what must hold for any input: a file-wide error is the same for every
// key, a save always leaves a file that reads back with the saved value and the other entries as they
// were, and a pack list that loads saves and loads again unchanged.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/store/ReferenceTable.h"
#include "platform/store/SaveFile.h"
#include "platform/store/Store.h"
#include "save/GameSave.h"
#include "save/ModeDataSaveType.h"
#include "tests/fuzz/MemoryFileSystem.h"

namespace {

using fuzzing::MemoryFileSystem;

void check(bool ok) {
    if (!ok) std::abort();
}

// Outcome of one load, comparable before and after a save of another key.
template <class T> std::string outcome(const store::Result<T>& r) {
    if (!r.ok()) return "error " + std::to_string(int(r.error().code));
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t>) {
        return "value " + std::to_string(r.value());
    } else {
        std::string s = "list";
        for (const auto& m : r.value()) {
            if (!m) {
                s += "|null";
                continue;
            }
            s += "|" + m->name + (m->selected ? "+" : "-") + std::to_string(m->color.r) + "," +
                 std::to_string(m->color.g) + "," + std::to_string(m->color.b) + "," +
                 std::to_string(m->color.a);
        }
        return s;
    }
}

const std::string kPath = "data/brindel.sav";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ModeDataSaveType modeDataSaveType;
    // A table whose entries are of another type than any field asks for: lookups run and find nothing.
    static const std::shared_ptr<store::ReferenceTable> table = [] {
        auto t = std::make_shared<store::ReferenceTable>();
        static auto keep = std::make_shared<int>(1);
        t->add<int>(1, keep);
        t->add<int>(-12, keep);
        return t;
    }();

    const std::string input(reinterpret_cast<const char*>(data), size);
    MemoryFileSystem mem;
    mem.files[kPath] = input;
    const std::string leftOver = "{garbage left by a crash"; // never read, never touched
    mem.files[kPath + ".tmp"] = leftOver;
    store::Store s(kPath, mem);
    s.setReferences(table.get());

    const auto hasList = s.hasKey(save::kModeListKey);
    const auto hasRate = s.hasKey(save::kDidRateKey);
    const auto didrate = s.loadBool(save::kDidRateKey, save::kBoolTag);
    const auto counter = s.loadInt(save::kCounterRateKey, save::kIntTag);
    const auto list = s.loadRecords<ModeData>(save::kModeListKey, save::kModeListTag);

    const auto parsed = store::SaveFile::parse(input);
    if (!parsed.ok()) {
        // A file broken anywhere fails every key with the same code, never a partial result.
        const store::Code code = parsed.error().code;
        check(code == store::Code::Syntax || code == store::Code::TooDeep);
        check(!hasList.ok() && hasList.error().code == code);
        check(!hasRate.ok() && hasRate.error().code == code);
        check(!didrate.ok() && didrate.error().code == code);
        check(!counter.ok() && counter.error().code == code);
        check(!list.ok() && list.error().code == code);
    } else {
        check(hasList.ok() && hasRate.ok());
        check(hasList.value() == (parsed->find(save::kModeListKey) != nullptr));
        check(didrate.ok() || didrate.error().code != store::Code::NotFound || !hasRate.value());
    }

    // Save another key: the file reads back, the saved value first, the rest as it was.
    check(s.saveBool(save::kDidRateKey, save::kBoolTag, true).ok());
    check(s.loadBool(save::kDidRateKey, save::kBoolTag).valueOr(false));
    const auto after = store::SaveFile::parse(mem.files.at(kPath));
    check(after.ok());
    check(after->entries().front().key == save::kDidRateKey);
    check(mem.files.at(kPath + ".tmp") == leftOver);
    for (const auto& [name, bytes] : mem.files)
        check(name.rfind(kPath + ".tmp.", 0) != 0); // this process's temporary file is gone
    if (parsed.ok()) {
        check(outcome(s.loadInt(save::kCounterRateKey, save::kIntTag)) == outcome(counter));
        check(outcome(s.loadRecords<ModeData>(save::kModeListKey, save::kModeListTag)) == outcome(list));
        size_t others = 0;
        for (const auto& e : parsed->entries())
            if (e.key != save::kDidRateKey) {
                const auto& copy = after->entries().at(1 + others++);
                check(copy.key == e.key && after->value(copy) == parsed->value(e));
            }
        check(after->entries().size() == 1 + others);
    } else {
        check(mem.files.at(kPath + ".corrupt") == input);
        check(mem.files.at(kPath) == R"({"didrate":{"__type":"bool","value":true}})");
    }

    // A list that loads saves and loads again the same.
    if (list.ok()) {
        check(s.saveRecords<ModeData>(save::kModeListKey, save::kModeListTag, list.value()).ok());
        check(outcome(s.loadRecords<ModeData>(save::kModeListKey, save::kModeListTag)) == outcome(list));
    }
    return 0;
}
