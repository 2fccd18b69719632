// The main window's catalogue listings: the search form, the list buttons
// and the recent-days slider, the picture-folder and picture openers, the
// saved-folder list and the help and contact panel. Binds the handlers of
// its controls, by name, on the form it is given; every listing ends in the
// same paging reset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/catalogue/paging.h"
#include "sorvane/catalogue/saved_folders.h"
#include "sorvane/catalogue/search_query.h"
#include "sorvane/catalogue/settings.h"

namespace sorvane::catalogue {

inline constexpr const wchar_t* kHelpDocument = L"Sorvane使用说明.docx";
// The maker's pages; the contact picture has no address in this build.
inline constexpr const wchar_t* kContactPage = L"https://sorvane.example/contact";
inline constexpr const wchar_t* kWebPage = L"https://sorvane.example/";
inline constexpr const wchar_t* kContactPicture = L"";

class Listings final : public SavedFolders {
public:
    // `programFolder` holds Img\ and the help document (no closing "\").
    Listings(rt::forms::Form& form, Paging& paging, rt::data::Data& data1, ModuleState& state = State(),
             std::wstring programFolder = ProgramFolder());
    ~Listings() override;
    Listings(const Listings&) = delete;
    Listings& operator=(const Listings&) = delete;

    // Search form.
    SearchForm ReadSearchForm() const;
    void Search();
    void PickKeyword(const std::wstring& picked);

    // List buttons and the slider.
    void ListFixed(const rt::data::Statement& statement);
    void ListRecent();
    void LoadSliderPictures();  // track and knob at rest (start-up)
    void PlaceKnob();           // the knob where RecentDays puts it (start-up)
    float KnobDays() const;     // the knob's place in days (shutdown)

    // Openers.
    void OpenFolder();
    void OpenPicture();
    // Appends the bare pictures of `folder` (given a closing "\") to
    // ResultList, counting them in ResultCount.
    void ListFolderPictures(std::wstring& folder);
    void ShowSinglePicture(const std::wstring& path);

    // Saved folders.
    void showlikepath() override;
    void addlikepath(const std::wstring& mypath) override;
    void delelikepath(const std::wstring& mypath);
    void ListSavedFolder();
    std::wstring SelectedSavedFolder() const;

    // Help and contact panel: the picture arrives later, or not at all.
    void LoadContactPicture(const std::wstring& address = kContactPicture);
    void OpenHelp();

private:
    // Binds a handler on the form, removed again when this object goes.
    void Bind(const std::wstring& control, const std::wstring& event, rt::forms::Handler handler);
    void Listed(bool focusGrid);
    // A catalogue that cannot be used says so once, at the first listing.
    void ReportProblem();
    bool Ticked(const wchar_t* name) const;
    std::wstring TextOf(const wchar_t* name) const;
    SliderGeometry Slider() const;
    void ShowKnob(int picture);
    std::wstring ImgFile(int n) const;

    rt::forms::Form& form_;
    Paging& paging_;
    rt::data::Data& data1_;
    ModuleState& state_;
    std::wstring programFolder_;
    std::int16_t knobGrabX_ = 0;
    int knobShows_ = 0;  // the IMGn the knob shows
    bool problemShown_ = false;
    std::vector<std::pair<std::wstring, std::wstring>> bound_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sorvane::catalogue
