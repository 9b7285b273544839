// How a pack (ModeData) is kept in the save file: its serializer for the store.
#pragma once
#include "Scripts/ModeData.h"
#include "platform/store/RecordSaveType.h"

// Properties, in write order: "name" (text; empty as null), "selected" (bool), "color" ({"r","g","b","a"},
// read by position), "image" and "selected_icon" (references, always written as such: null or
// {"$ref":"<id>"}). References go through the current store::ReferenceTable: the pack screen adds each
// tile as ui::Element and each tick as ui::Image; an element gone or not in the table is written as null,
// an identifier the reading screen does not know reads as an empty handle.
class ModeDataSaveType : public store::RecordSaveType<ModeData> {
  public:
    // Registers itself as the store's serializer for ModeData and becomes the Instance.
    ModeDataSaveType();
    ~ModeDataSaveType() override;

    static ModeDataSaveType* Instance;

    void write(const ModeData& record, store::Writer& out) const override;
    store::Status fill(store::Reader& in, ModeData& record) const override;
};
