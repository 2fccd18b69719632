#include "sorvane/viewer/open_rules.h"

#include <algorithm>
#include <array>

#include "sorvane/catalogue/paths.h"
#include "sorvane/catalogue/picture_files.h"

namespace sorvane::viewer {
namespace {

// Formats that open in a modelling program, never in an interpreter.
constexpr std::array<std::wstring_view, 16> kModelExtensions = {
    L"max", L"3ds", L"obj", L"fbx", L"skp", L"c4d", L"blend", L"ma",
    L"mb",  L"lwo", L"dae", L"stl", L"dwg", L"dxf", L"3dm",   L"gsm",
};

// The extension of the last path element, in lower case ("" without a dot).
std::wstring LowerExtension(std::wstring_view name) {
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return {};
    std::wstring ext(name.substr(dot + 1));
    for (wchar_t& c : ext)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return ext;
}

template <size_t N>
bool Listed(const std::array<std::wstring_view, N>& list, std::wstring_view name) {
    const std::wstring ext = LowerExtension(name);
    return !ext.empty() && std::find(list.begin(), list.end(), ext) != list.end();
}

}  // namespace

bool IsModelFileName(std::wstring_view name) { return Listed(kModelExtensions, name); }

bool IsPictureFileName(std::wstring_view name) { return catalogue::IsPictureFile(name); }

bool IsMaxFileName(std::wstring_view name) { return catalogue::TextAfterLast(name, L".") == L"max"; }

std::wstring WithClosingBackslash(std::wstring folder) {
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder;
}

}  // namespace sorvane::viewer
