/*
 * Decides by name alone what the openers may pass to the shell: model files by a fixed list of
 * sixteen extensions, pictures by the catalogue's test, and the folder search's "max" name.
 */
#include "sorvane/viewer/open_rules.h"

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

}  // namespace

bool IsModelFileName(std::wstring_view name) { return catalogue::HasExtensionIn(name, kModelExtensions); }

bool IsPictureFileName(std::wstring_view name) { return catalogue::IsPictureFile(name); }

bool IsMaxFileName(std::wstring_view name) { return catalogue::TextAfterLast(name, L".") == L"max"; }

std::wstring WithClosingBackslash(std::wstring folder) {
    // An empty folder becomes "\" alone, while a folder that already ends in "\" is returned
    // unchanged.
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder;
}

}  // namespace sorvane::viewer
