// The registry of record serializers.
#include "platform/store/RecordSaveType.h"

#include <map>

namespace store {

namespace {
// The function-local static is built on the first call, so a serializer that is itself a static
// object can register whatever the initialization order of the source files. The map holds plain
// pointers and owns nothing.
std::map<std::type_index, RecordSaveTypeBase*>& registry() {
    static std::map<std::type_index, RecordSaveTypeBase*> r;
    return r;
}
} // namespace

RecordSaveTypeBase::RecordSaveTypeBase(std::type_index type) : type_(type) {
    registerAsCurrent();
}

RecordSaveTypeBase::~RecordSaveTypeBase() {
    auto it = registry().find(type_);
    // With A and then B registered for one type, destroying A must leave B in place. Destroying B
    // empties the slot, and A returns only through registerAsCurrent.
    if (it != registry().end() && it->second == this) registry().erase(it);
}

void RecordSaveTypeBase::registerAsCurrent() {
    registry()[type_] = this;
}

RecordSaveTypeBase* findSaveType(std::type_index type) {
    auto it = registry().find(type);
    return it == registry().end() ? nullptr : it->second;
}

} // namespace store
