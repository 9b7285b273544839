// The game's calls into the save store.
#include "save/GameSave.h"

#include "platform/services/Services.h"
#include "platform/store/Store.h"
#include "save/ModeDataSaveType.h"

namespace save {

namespace {
// Through the files service when the back end keeps files its own way (the phone's storage).
store::Store openStore() {
    // A null service means ordinary files. The store is built anew on each call, so a change of
    // data folder or service is picked up by the next load or save.
    store::FileSystem* fs = svc::files();
    return store::Store(filePath(), fs ? *fs : store::posixFileSystem());
}

// A serializer for ModeData is always there, even after one a test made has come and gone.
void ensureModeDataSaveType() {
    // Whatever serializer is registered stays in charge; the built-in one only fills a gap.
    if (store::saveTypeFor<ModeData>()) return;
    static ModeDataSaveType builtIn; // registers itself the first time
    // The static is constructed once, so on a later pass its constructor no longer runs; this call
    // is what puts it back after another serializer has gone.
    builtIn.registerAsCurrent();
    ModeDataSaveType::Instance = &builtIn;
}

// Hands the status back unchanged, so a save can be wrapped in its return statement.
store::Status logged(const std::string& key, store::Status s) {
    if (!s.ok())
        svc::log("save: could not save '" + key + "' (" + store::codeName(s.error().code) +
                 "): " + s.error().message);
    return s;
}
} // namespace

std::string filePath() {
    return svc::joinPath(svc::dataDir(), kFileName);
}

store::Store storeBeside(std::string_view fileName) {
    store::FileSystem* fs = svc::files();
    return store::Store(svc::joinPath(svc::dataDir(), fileName), fs ? *fs : store::posixFileSystem());
}

bool hasKey(const std::string& key) {
    // An error counts as "no such key" here.
    return hasKeyChecked(key).valueOr(false);
}

store::Result<bool> hasKeyChecked(const std::string& key) {
    return openStore().hasKey(key);
}

store::Result<bool> loadBool(const std::string& key) {
    return openStore().loadBool(key, kBoolTag);
}

store::Result<int32_t> loadInt(const std::string& key) {
    return openStore().loadInt(key, kIntTag);
}

// A failed load passes through with its own error; only a value that was read is checked. Both
// ends are allowed: 0 and 1000000 pass, -1 and 1000001 do not.
store::Result<int32_t> loadCounter(const std::string& key) {
    auto v = loadInt(key);
    if (v.ok() && (v.value() < 0 || v.value() > kMaxCounter))
        return store::fail(store::Code::Type, "'" + key + "' holds " + std::to_string(v.value()) +
                                                  ", outside 0.." + std::to_string(kMaxCounter));
    return v;
}

store::Result<std::vector<std::shared_ptr<ModeData>>> loadModeList(const std::string& key,
                                                                   const store::ReferenceTable* references) {
    // Must come before loadRecords, which needs a registered serializer for ModeData.
    ensureModeDataSaveType();
    auto store = openStore();
    // Set before the records are read, since their references are looked up during the load.
    store.setReferences(references);
    return store.loadRecords<ModeData>(key, kModeListTag);
}

// Does not clear `out`, and on an error the strings read so far stay in it.
store::Status readTextList(store::Reader& r, std::vector<std::string>& out) {
    STORE_TRY(r.beginArray());
    for (;;) {
        auto more = r.nextElement();
        if (!more.ok()) return more.error();
        if (!more.value()) return {};
        auto v = r.readString();
        if (!v.ok()) return v.error();
        out.push_back(std::move(v.value()));
    }
}

store::Result<std::vector<std::string>> loadTextList(const std::string& key) {
    // Filled locally, so a list that fails halfway is never returned in part.
    std::vector<std::string> list;
    STORE_TRY(openStore().load(key, kTextListTag, [&](store::Reader& r) { return readTextList(r, list); }));
    return list;
}

store::Status saveTextList(const std::string& key, const std::vector<std::string>& list) {
    auto store = openStore();
    // An empty list is still written, as an empty array. The callback itself reports no error, so
    // a failure logged here comes from the store.
    return logged(key, store.save(key, kTextListTag, [&](store::Writer& w) -> store::Status {
        w.beginArray();
        for (auto& s : list)
            w.string(s);
        w.endArray();
        return {};
    }));
}

store::Status saveBool(const std::string& key, bool value) {
    auto store = openStore();
    return logged(key, store.saveBool(key, kBoolTag, value));
}

store::Status saveInt(const std::string& key, int32_t value) {
    auto store = openStore();
    return logged(key, store.saveInt(key, kIntTag, value));
}

store::Status saveModeList(const std::string& key, const std::vector<std::shared_ptr<ModeData>>& list,
                           const store::ReferenceTable* references) {
    // Same need as in loadModeList: saving may be the first use of ModeData's serializer.
    ensureModeDataSaveType();
    auto store = openStore();
    store.setReferences(references);
    return logged(key, store.saveRecords<ModeData>(key, kModeListTag, list));
}

} // namespace save
