// Stable identifiers for the elements records refer to, so a saved reference finds the matching element
// of whichever screen reads it back.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>

namespace store {

namespace detail {
// One address per type, without run-time type information (the widget types' is not linked everywhere).
template <class T> const void* typeKey() {
    static const char key = 0;
    return &key;
}
} // namespace detail

// Holds elements weakly: a table never keeps an element alive, and a gone element reads as empty.
class ReferenceTable {
  public:
    // Registers `element` under `id` (replacing what was there). The type is named on purpose
    // (`add<ui::Image>(7, tick)`): an element is found only as the type it was added as.
    template <class T> void add(int64_t id, const std::type_identity_t<std::shared_ptr<T>>& element) {
        slots_.insert_or_assign(id, Slot{element, detail::typeKey<T>()});
    }
    // The live element under `id` added as T, or null.
    template <class T> std::shared_ptr<T> find(int64_t id) const {
        return std::static_pointer_cast<T>(lookup(id, detail::typeKey<T>()));
    }
    // Identifier of a live element, whatever type it was added as (matched by ownership); none for
    // null or an element not in the table.
    std::optional<int64_t> idOf(const std::shared_ptr<const void>& element) const;
    template <class T> std::optional<int64_t> idOf(const std::weak_ptr<T>& handle) const {
        return idOf(std::shared_ptr<const void>(handle.lock()));
    }

    void remove(int64_t id) { slots_.erase(id); }
    void clear() { slots_.clear(); }
    size_t size() const { return slots_.size(); }

  private:
    struct Slot {
        std::weak_ptr<void> element;
        const void* type;
    };
    std::shared_ptr<void> lookup(int64_t id, const void* type) const;
    std::map<int64_t, Slot> slots_;
};

} // namespace store
