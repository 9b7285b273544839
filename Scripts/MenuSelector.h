// The pack-selection screen's manager: the pack list, its tiles and ticks, and the way on.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Scripts/ModeData.h"
#include "platform/engine/Engine.h"
#include "platform/store/ReferenceTable.h"

class AdultGate;

class MenuSelector : public eng::Behaviour {
  public:
    static eng::Instance<MenuSelector> Instance;
    std::vector<std::shared_ptr<ModeData>> ModeList; // authored with the screen, or restored
    bool oneselected = false;
    ui::Handle<ui::Label> titletext;
    // Asks before « No Limit » is ticked for the first time on this device (none: never asks).
    std::weak_ptr<AdultGate> adultGate;
    // The screen's tiles and ticks by identifier, for the saved pack list (none: saved as null).
    std::shared_ptr<store::ReferenceTable> references;

    void Awake() override;
    void Start() override;

    void ToutDouxSelected();
    void CultureSelected();
    void NoLimitSelected();
    void RefreshPackTiles();
    void LoadMode();
    void SaveMode();
    void GoToPlay();
    void GoToTitle();

    // « Mes catégories »: the group's own entries, kept once the pack is used.
    std::vector<std::string> CustomList;
    // Whether the pack has ever been used on this device: until then nothing of it is saved, and the
    // stored pack list leaves it out, as it was before this pack existed.
    bool customUsed = false;
    ui::Handle<ui::Label> customCount;     // on the tile: how many entries, or how to add some
    ui::Handle<ui::Element> customPanel;   // the editor, over the screen
    ui::Handle<ui::TextField> customInput; // where an entry is typed
    ui::Handle<ui::Label> customRefusal;   // why the last entry was refused
    ui::Handle<ui::Element> customEntries; // the rows of the page shown
    ui::Handle<ui::Element> customRow;     // the row template: custom_text and its DeleteCustom button
    ui::Handle<ui::Label> customPage;      // « 1 / 3 »
    std::string gameUrl;                   // authored: where a shared list points
    int customFirst = 0;                   // index of the first entry on the page shown
    int customRows = 4;                    // entries a page shows, as many as the screen has room for
    // The screen's room changed: a page of `rows` entries, the one holding the first entry shown.
    void SetCustomRows(int rows);

    void CustomSelected();
    void EditCustom();
    void AddCustom();
    void SubmitCustom();
    void DeleteCustom(ui::Element* row);
    void CloseCustom();
    void ShareCustom();
    void CustomPreviousPage();
    void CustomNextPage();
    // The entries kept on this device (none when the pack was never used).
    static std::vector<std::string> LoadCustomList(bool* found = nullptr);

  private:
    void Toggle(const char* pack);
    void RefreshCustom();
    void SaveCustom();
};
