// ModeData <-> its properties in the save file.
#include "save/ModeDataSaveType.h"

#include "platform/store/ReferenceTable.h"

// Writes a ModeData as five named members and reads them back. Writing uses a fixed order, while
// reading matches each member by its name, so the order in the file does not matter. Screen
// elements are not stored themselves: an identifier from the ReferenceTable carried by the Writer
// or Reader stands in for each.
ModeDataSaveType* ModeDataSaveType::Instance = nullptr;

ModeDataSaveType::ModeDataSaveType() {
    Instance = this;
}

ModeDataSaveType::~ModeDataSaveType() {
    // The pointer is cleared only by its current holder, so destroying an older instance leaves a
    // newer one registered.
    if (Instance == this) Instance = nullptr;
}

namespace {
template <class T> std::optional<int64_t> referenceOf(const store::Writer& out, const ui::Handle<T>& handle) {
    const store::ReferenceTable* table = out.references();
    if (!table) return std::nullopt;
    return table->idOf(handle);
}

template <class T> store::Result<ui::Handle<T>> readReference(store::Reader& in) {
    auto id = in.readReference();
    if (!id.ok()) return id.error();
    const store::ReferenceTable* table = in.references();
    // A null reference or a reader without a table gives an empty handle as a success, so the rest
    // of the record still loads.
    if (!id.value() || !table) return ui::Handle<T>();
    return ui::Handle<T>(table->find<T>(*id.value()));
}
} // namespace

void ModeDataSaveType::write(const ModeData& m, store::Writer& out) const {
    out.member("name");
    out.text(m.name);
    out.member("selected");
    out.boolean(m.selected);
    out.member("color");
    out.colour({m.color.r, m.color.g, m.color.b, m.color.a});
    out.member("image");
    out.reference(referenceOf(out, m.image));
    out.member("selected_icon");
    out.reference(referenceOf(out, m.selected_icon));
}

// Fields change as members arrive: on an error the earlier ones stay filled, and a field without a
// member keeps its value.
store::Status ModeDataSaveType::fill(store::Reader& in, ModeData& m) const {
    std::string name;
    for (;;) {
        auto more = in.nextMember(&name);
        if (!more.ok()) return more.error();
        if (!more.value()) return {};
        if (name == "name") {
            auto v = in.readText();
            if (!v.ok()) return v.error();
            m.name = std::move(v.value());
        } else if (name == "selected") {
            auto v = in.readBool();
            if (!v.ok()) return v.error();
            m.selected = v.value();
        } else if (name == "color") {
            auto v = in.readColour();
            if (!v.ok()) return v.error();
            m.color = Color32{v->r, v->g, v->b, v->a};
        } else if (name == "image") {
            auto v = readReference<ui::Element>(in);
            if (!v.ok()) return v.error();
            m.image = v.value();
        } else if (name == "selected_icon") {
            auto v = readReference<ui::Image>(in);
            if (!v.ok()) return v.error();
            m.selected_icon = v.value();
        } else {
            // The unknown member's value must be consumed before nextMember can find the next
            // name.
            STORE_TRY(in.skipValue());
        }
    }
}
