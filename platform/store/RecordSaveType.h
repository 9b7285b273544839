// Serializers for plain records, registered by record type: the store finds the one for T when it
// saves or loads a list of T.
#pragma once
#include <memory>
#include <typeindex>

#include "platform/store/Error.h"
#include "platform/store/Reader.h"
#include "platform/store/Writer.h"

namespace store {

// Type-erased side: construction registers the object as the serializer of its record type (replacing
// any other); destruction unregisters it if it still is.
class RecordSaveTypeBase {
  public:
    virtual ~RecordSaveTypeBase();
    RecordSaveTypeBase(const RecordSaveTypeBase&) = delete;
    RecordSaveTypeBase& operator=(const RecordSaveTypeBase&) = delete;

    std::type_index recordType() const { return type_; }
    // Registers this object again, e.g. after another one for the same type came and went.
    void registerAsCurrent();

  private:
    template <class> friend class RecordSaveType;
    explicit RecordSaveTypeBase(std::type_index type);
    std::type_index type_;
};

// The serializer registered for a record type, or null.
RecordSaveTypeBase* findSaveType(std::type_index type);

// A record is written as an object of its properties in write order, with no type tag of its own.
template <class T> class RecordSaveType : public RecordSaveTypeBase {
  public:
    using Record = T;

    // Writes the record's properties; the writer stands inside the record's object.
    virtual void write(const T& record, Writer& out) const = 0;
    // The reader stands at the record's first property: a new record, filled from them.
    virtual Result<std::shared_ptr<T>> read(Reader& in) const {
        auto record = std::make_shared<T>();
        STORE_TRY(fill(in, *record));
        return record;
    }
    // Goes through the stored properties in the order they stand, onto an existing record, up to and
    // including the object's end. Fields without a property keep their values; unknown properties are
    // skipped whatever their shape; a property standing twice ends with the later value.
    virtual Status fill(Reader& in, T& record) const = 0;

  protected:
    RecordSaveType() : RecordSaveTypeBase(typeid(T)) {}
};

template <class T> const RecordSaveType<T>* saveTypeFor() {
    // Only RecordSaveType<T> registers under typeid(T).
    return static_cast<const RecordSaveType<T>*>(findSaveType(typeid(T)));
}

} // namespace store
