// Builds the catalogue from the fixed tables, in pack order; nothing is read from a file.
#include "Scripts/PhraseMaker.h"

#include "Scripts/MenuSelector.h"
#include "Scripts/PackNames.h"
#include "Scripts/PhraseTables.h"

// Fills the two lists that PhraseManager draws its pool from. Start appends the fixed tables to
// PhraseList, then copies the menu's entries, when there is a menu, into the separate CustomList.
eng::Instance<PhraseMaker> PhraseMaker::Instance;

namespace {
// Adds to the end without clearing, so running an Initialize step twice would list its pack twice.
void append(std::vector<std::shared_ptr<PhraseData>>& list, const char* pack,
            std::span<const char* const> table) {
    for (const char* phrase : table)
        list.push_back(std::make_shared<PhraseData>(pack, phrase));
}
} // namespace

void PhraseMaker::Awake() {
    Instance.claim(std::static_pointer_cast<PhraseMaker>(shared_from_this()));
}

void PhraseMaker::Start() {
    InitializeToutDoux();
    InitializeNoLimit();
    InitializeCulture();
    if (MenuSelector::Instance) InitializeCustom(MenuSelector::Instance->CustomList);
}

// Replaces the list with new records. KeepPoolAfresh finds records by address, so a pool still
// holding the old ones would no longer match.
void PhraseMaker::InitializeCustom(const std::vector<std::string>& entries) {
    CustomList.clear();
    for (auto& e : entries)
        CustomList.push_back(std::make_shared<PhraseData>(packs::Custom, e));
}

void PhraseMaker::InitializeToutDoux() {
    append(PhraseList, packs::ToutDoux, phrases::toutDoux());
}
void PhraseMaker::InitializeNoLimit() {
    append(PhraseList, packs::NoLimit, phrases::noLimit());
}
void PhraseMaker::InitializeCulture() {
    append(PhraseList, packs::CultureG, phrases::culture());
}
