#include "sorvane/maintenance/import_rules.h"

namespace sorvane::maintenance {
namespace {

constexpr const wchar_t* kGuarded[] = {
    // The data tab: imports, folder choices, unloading, path rewrite,
    // reset, synchronisation, migration.
    L"Command6", L"Command7", L"Command26", L"Command8", L"Command9", L"Command10", L"Command11", L"Command12",
    L"Command13", L"Command14", L"Command15", L"zelbutton13",
    // The info panel: add, modify, delete, the flag buttons.
    L"Command20", L"Command21", L"Command22", L"zelbutton8", L"zelbutton9", L"zelbutton10", L"zelbutton11",
    // Listings that replace the result list, and the saved folders.
    L"Command1", L"zelbutton1", L"zelbutton2", L"zelbutton3", L"zelbutton4", L"zelbutton5", L"zelbutton6",
    L"zelbutton7", L"zelbutton12", L"Command23", L"Command24", L"List2",
};

}  // namespace

std::wstring WithClosingSeparator(std::wstring_view folder) {
    std::wstring out(folder);
    if (out.empty() || out.back() != L'\\') out += L'\\';
    return out;
}

std::optional<std::wstring> ModelFolderOf(std::wstring_view modelRoot, std::wstring_view walked,
                                          std::wstring_view name) {
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return std::nullopt;
    std::wstring root(modelRoot.empty() ? walked : modelRoot);
    if (root.empty() || root.back() != L'\\') root += L'\\';
    root += name.substr(0, dot);
    return root;
}

std::span<const wchar_t* const> GuardedControls() { return kGuarded; }

}  // namespace sorvane::maintenance
