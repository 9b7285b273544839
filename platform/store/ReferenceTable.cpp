// Identifier <-> element lookups.
#include "platform/store/ReferenceTable.h"

namespace store {

std::shared_ptr<void> ReferenceTable::lookup(int64_t id, const void* type) const {
    auto it = slots_.find(id);
    // An id held under another type reads the same as a missing one. This check is what makes the
    // static_pointer_cast in find valid.
    if (it == slots_.end() || it->second.type != type) return nullptr;
    return it->second.element.lock();
}

std::optional<int64_t> ReferenceTable::idOf(const std::shared_ptr<const void>& element) const {
    if (!element) return std::nullopt;
    for (const auto& [id, slot] : slots_) {
        // Neither side ordering before the other means one shared control block, so a base-class
        // pointer matches even at a different address.
        bool same = !slot.element.owner_before(element) && !element.owner_before(slot.element);
        // Two pointers without a control block also compare as the same owner; expired() rejects
        // such an empty slot. Ids ascend, so the lowest match wins.
        if (same && !slot.element.expired()) return id;
    }
    return std::nullopt;
}

} // namespace store
