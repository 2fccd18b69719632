// The catalogue upkeep of the main window: unloading by folder, the reset
// and the batch path rewrite on the 数据 tab; the info panel's add, modify
// and delete with its two choosers; the flag buttons, the date boxes and
// the preset-word pickers. Binds the handlers of its controls, by name, on
// the form it is given.
//
// Single-entry changes find the entry once, by the ID in the panel's box
// Text12, and afterwards refresh every listed record of that entry (and the
// panel's flag boxes) from the stored row, so the list never shows what the
// catalogue does not hold. Batches run in one transaction: a failure, or
// the window closing during one, leaves the catalogue as it was.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/maintenance/maintenance.h"

namespace sorvane::maintenance {

class Upkeep {
public:
    // `programFolder` (no closing "\") holds the settings file that
    // receives NextId after an add, and is where the file dialogs open;
    // `folders` (may be null: a host without listings) refills the
    // saved-folder lists after a reset or rewrite.
    Upkeep(rt::forms::Form& form, rt::data::Data& data1, sorvane::catalogue::ModuleState& state,
           std::wstring programFolder, SavedFolders* folders = nullptr);
    ~Upkeep();
    Upkeep(const Upkeep&) = delete;
    Upkeep& operator=(const Upkeep&) = delete;


    // Unloading, reset, rewrite.
    void UnloadByPictureFolder();
    void UnloadByModelFolder();
    void Reset();
    void RewritePaths();

    // Flags, date boxes, preset words.
    void SetFlag(const wchar_t* field, int checkIndex, bool on);
    void FillToday(const wchar_t* box);
    void AppendPreset(const wchar_t* picker, const wchar_t* target);

    // The info panel.
    void BrowsePicture();
    void BrowseModel();
    void AddPanelEntry();
    void ModifyEntry();
    void DeleteEntry();

private:
    void Unload(bool byModelFolder);
    std::shared_ptr<rt::data::Recordset> LookUp(const std::wstring& id);
    std::shared_ptr<rt::data::Recordset> PanelEntry(std::wstring& id);
    std::shared_ptr<rt::data::Recordset> RefreshListed(const std::wstring& id);
    void ShowStoredFlag(rt::data::Recordset& rs, const wchar_t* field, const wchar_t* box, int index);
    void Message(const wchar_t* text);
    std::wstring TextOf(const wchar_t* control) const;
    void SetText(const wchar_t* control, const std::wstring& text);
    bool Ticked(const wchar_t* control, int index = -1) const;
    void SetTicked(const wchar_t* control, int index, bool on);

    rt::forms::Form& form_;
    rt::data::Data& data1_;
    rt::data::Data work_;  // the yielding batches' own connection
    sorvane::catalogue::ModuleState& state_;
    std::wstring programFolder_;
    SavedFolders* folders_;
    rt::forms::HandlerGroup handlers_;  // last member: unbinds first
};

}  // namespace sorvane::maintenance
