// The 数据 tab's bulk import of models and materials, with the folder
// choices that preview a folder, and the data migration from another
// catalogue file. Binds the handlers of its controls, by name, on the form
// it is given. Every run writes through a connection of its own, in
// batches, behind the host's guarded pump: what must not start meanwhile is
// disabled, and closing the window ends the run first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/catalogue/paging.h"
#include "sorvane/catalogue/saved_folders.h"
#include "sorvane/catalogue/settings.h"
#include "sorvane/maintenance/form5.h"
#include "sorvane/maintenance/import.h"

namespace sorvane::maintenance {

using SavedFolders = catalogue::SavedFolders;

inline constexpr const wchar_t* kProgramTitle = L"Sorvane";

// The controls of `form` that must not start anything while a long run of
// the catalogue lasts (GuardedControls).
std::vector<rt::forms::Control*> CatalogueWriters(rt::forms::Form& form);

class Maintenance {
public:
    // `data1` names the catalogue file; the runs open it on their own.
    // `paging` and `folders` may be null (a host without grid or listings).
    Maintenance(rt::forms::Form& form, rt::data::Data& data1, catalogue::Paging* paging, SavedFolders* folders,
                catalogue::ModuleState& state = catalogue::State(),
                std::wstring programFolder = catalogue::ProgramFolder());
    ~Maintenance();
    Maintenance(const Maintenance&) = delete;
    Maintenance& operator=(const Maintenance&) = delete;


    // Command6 / Command26: choose a picture folder, preview it, save it.
    void ChoosePictureFolder(ImportKind kind);
    // Command8(0) / Command8(1): import from Text6 / Text26.
    void Import(ImportKind kind);
    // zelbutton13: migrate another catalogue file into this one.
    void Migrate();
    // Start-up: Form5 loaded, keyed on pure red and hidden, owned by `owner`.
    void PrepareProgressWindow(rt::forms::Form& owner);
    // Shutdown: Form5 unloaded.
    void UnloadProgressWindow();
    Form5& ProgressWindow();

    // True while an import or migration runs.
    bool Running() const { return running_; }

    // Appends the pictures of `folder` to ResultList as bare records.
    void ListPictures(const std::wstring& folder);

private:
    std::vector<rt::forms::Control*> Guarded() const;
    std::wstring TextOf(const wchar_t* box) const;
    void SetText(const wchar_t* box, const std::wstring& text);
    void Listed();
    void Message(const std::wstring& text);
    std::wstring Today() const;
    // Points the runs' connection at Data1's file and checks its pages; ""
    // when a run may start, else why it cannot.
    std::wstring PrepareCatalogue();
    bool SaveNextId() const;

    rt::forms::Form& form_;
    rt::data::Data& data1_;
    catalogue::Paging* paging_;
    SavedFolders* folders_;
    catalogue::ModuleState& state_;
    std::wstring programFolder_;
    rt::data::Data work_;  // the runs' own connection to the catalogue
    std::unique_ptr<Form5> progress_;
    bool running_ = false;
    rt::forms::HandlerGroup handlers_;
};

}  // namespace sorvane::maintenance
