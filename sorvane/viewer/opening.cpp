/*
 * Opens a ResultList record through the shell and then stamps its use. OpenRecord reads the
 * record's place and its file flag, OpenModel chooses by Option9 between showing the place and
 * opening the model, and StampLastUsed runs only after an open the shell accepted. Try wraps each
 * step, so a thrown failure stops just that step.
 */
#include "sorvane/viewer/opening.h"

#include <windows.h>

#include <cstdio>

#include "runtime/forms/services.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/viewer/open_rules.h"
#include "sorvane/viewer/step.h"

namespace sorvane::viewer {
namespace {

namespace cat = sorvane::catalogue;
using rt::forms::services;

DWORD Attributes(const std::wstring& path) {
    // An empty path counts as missing rather than being passed to GetFileAttributesW.
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
}
bool IsFile(const std::wstring& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsFolder(const std::wstring& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// "yyyy/mm/dd".
std::wstring DateText(const SYSTEMTIME& t) {
    wchar_t text[16];
    // A four-digit year with a two-digit month and day fits the 16 characters with room to spare.
    std::swprintf(text, 16, L"%04u/%02u/%02u", t.wYear, t.wMonth, t.wDay);
    return text;
}

}  // namespace

Opening::Opening(rt::forms::Form& form, rt::data::Data& data1, cat::ModuleState& state)
    : form_(form), data1_(data1), state_(state) {}

void Opening::OpenRecord(std::int32_t index) {
    if (!state_.ResultList.IsRecord(index)) return;
    const std::wstring place = state_.ResultList.SlotText(index, cat::kSlotModel);
    // Only the exact text "1" marks the place as a file; any other value sends it down the folder
    // paths.
    const bool placeIsFile = state_.ResultList.Slot(index, cat::kSlotModelIsFile) == L"1";
    if (!Try([&] { return OpenModel(place, placeIsFile); })) return;
    Try([&] {
        StampLastUsed(state_.ResultList.SlotText(index, cat::kSlotPicture));
        return true;
    });
}

bool Opening::OpenModel(const std::wstring& place, bool placeIsFile) {
    rt::forms::Control* folderOption = form_.Find(L"Option9");
    const auto v = folderOption ? folderOption->GetProperty(L"Value") : std::nullopt;
    // When Option9 is missing, has no value or holds anything but 1, the model itself is opened
    // instead of its place.
    const bool openFolder = v && v->ToInt32() == 1;
    if (openFolder) {
        if (placeIsFile) return IsFile(place) && services().ExploreAndSelect(form_.hWnd(), place);
        return IsFolder(place) && services().ShellOpen(nullptr, place);
    }
    if (placeIsFile) return IsFile(place) && IsModelFileName(place) && services().ShellOpen(nullptr, place);
    // A folder place goes to the search for its first "max" file.
    return SosuoFile2(place);
}

bool Opening::SosuoFile2(const std::wstring& mypath) {
    const std::wstring folder = WithClosingBackslash(mypath);
    // An empty mypath is refused before the check, because WithClosingBackslash would have turned
    // it into "\".
    if (mypath.empty() || !IsFolder(folder)) return false;
    rt::forms::DirWalk walk(folder + L"*", rt::forms::kDirHidden);
    while (auto name = walk.Next())
        if (IsMaxFileName(*name)) return services().ShellOpen(nullptr, folder + *name);
    return false;
}

void Opening::StampLastUsed(const std::wstring& picturePath) {
    state_.SqlText = cat::SelectPictureToStamp(picturePath);
    data1_.SetRecordSource(state_.SqlText);
    // A failed refresh, an empty result or a refused edit leaves the entry unstamped.
    if (!data1_.Refresh()) return;
    const auto rs = data1_.Recordset();
    if (rs->Eof()) return;
    if (!rs->Edit()) return;
    rs->Fields(L"最后使用日期").SetValue(DateText(services().Now()));
    rs->Update();
    rs->Close();
}

bool Opening::OpenPictureWithSystem(const std::wstring& picturePath) {
    return IsFile(picturePath) && IsPictureFileName(picturePath) && services().ShellOpen(nullptr, picturePath);
}

}  // namespace sorvane::viewer
