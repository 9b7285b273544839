// Dealing without repeats, and the history file read and written through the save store.
#include "Scripts/PromptHistory.h"

#include <unordered_set>

#include "platform/services/Services.h"
#include "save/GameSave.h"

// Deals phrases without repeats from a list of those already shown, kept in the store. Load fills
// the list, Draw picks an index among the phrases not on it, and Shown must follow with the dealt
// phrase, because Draw does not record its choice.
void PromptHistory::Load() {
    seen.clear();
    auto store = save::storeBeside(kFileName);
    // Read into a separate list, so a failure halfway leaves the history empty rather than partly
    // filled.
    std::vector<std::string> loaded;
    auto status = store.load(kKey, kTag, [&](store::Reader& r) -> store::Status {
        STORE_TRY(r.beginArray());
        for (;;) {
            auto more = r.nextElement();
            if (!more.ok()) return more.error();
            if (!more.value()) return {};
            auto s = r.readString();
            if (!s.ok()) return s.error();
            loaded.push_back(std::move(s.value()));
        }
    });
    if (status.ok()) {
        // Each phrase once, whatever the file held.
        std::unordered_set<std::string> unique;
        // The set takes its own copy before the phrase is moved into the history.
        for (auto& p : loaded)
            if (unique.insert(p).second) seen.push_back(std::move(p));
    } else if (status.error().code != store::Code::NotFound) {
        svc::log("history not loaded, starting afresh: " + status.error().message);
    }
}

void PromptHistory::Save() const {
    auto store = save::storeBeside(kFileName);
    auto status = store.save(kKey, kTag, [&](store::Writer& w) -> store::Status {
        w.beginArray();
        for (auto& p : seen)
            w.string(p);
        w.endArray();
        return {};
    });
    if (!status.ok()) svc::log("history not saved: " + status.error().message);
}

int PromptHistory::Draw(const std::vector<std::shared_ptr<PhraseData>>& pool) {
    // Index 0 is not valid for an empty pool, so callers check for that first, as GeneratePhrases
    // does.
    if (pool.empty()) return 0;
    std::unordered_set<std::string_view> shown(seen.begin(), seen.end());
    std::unordered_set<std::string_view> dealt;
    std::vector<int> fresh, all;
    for (int i = 0; i < int(pool.size()); ++i) {
        const std::string& p = pool[size_t(i)]->phrase;
        // Only the first index of a repeated phrase counts: a pool of A, B, A gives 0 and 1, so A
        // is no likelier than B.
        if (!dealt.insert(p).second) continue;
        all.push_back(i);
        if (!shown.count(p)) fresh.push_back(i);
    }
    if (fresh.empty()) {
        // The whole deck has been seen: its phrases go back in, other packs' stay shown.
        std::vector<std::string> kept;
        for (auto& p : seen)
            if (!dealt.count(p)) kept.push_back(p);
        // With X, A, B shown and a pool of A, B, only X stays and both indices can be dealt again.
        // This reaches the file when Shown next saves.
        seen = std::move(kept);
        fresh = std::move(all);
    }
    return fresh[size_t(svc::randomRange(0, int(fresh.size())))];
}

void PromptHistory::Shown(const std::string& phrase) {
    for (auto& p : seen)
        if (p == phrase) return;
    seen.push_back(phrase);
    Save();
}
