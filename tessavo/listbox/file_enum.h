// clsFile: the files, folders and drives of the machine, and shell icons.
//
// Walks take the folder literally (a path holding "*" or "?" lists
// nothing), use the wide-character calls (long names through "\\?\"), do not
// enter junctions or other reparse points, stop at a depth of 64 folders,
// and let no window messages run in the middle.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "runtime/com/object.h"

#include "Tessavo_h.h"

namespace tessavo {

struct WalkOptions {
    bool subFolders = false;
    bool system = true, hidden = true, readOnly = true;
};

inline constexpr int kMaxWalkDepth = 64;

// The entries found, in the order found (full paths).
std::vector<std::wstring> ListFiles(std::wstring folder, const WalkOptions& o);
std::vector<std::wstring> ListFolders(std::wstring folder, const WalkOptions& o);
std::vector<std::wstring> ListDrives();
// The shell's icon of a path as a picture that owns the icon; null when the
// shell has none.
IPictureDisp* ShellIcon(const std::wstring& path, int size);

class NxFile final : public rt::com::Object<_clsFile, &IID__clsFile, &CLSID_clsFile> {
public:
    STDMETHODIMP EnumFiles(BSTR folder, SAFEARRAY** result, VARIANT_BOOL sub, VARIANT_BOOL system,
                           VARIANT_BOOL hidden, VARIANT_BOOL readOnly) override;
    STDMETHODIMP EnumFolders(BSTR folder, SAFEARRAY** result, VARIANT_BOOL sub, VARIANT_BOOL system,
                             VARIANT_BOOL hidden, VARIANT_BOOL readOnly) override;
    STDMETHODIMP EnumDrives(SAFEARRAY** result) override;
    STDMETHODIMP GetIcon(BSTR source, IconSize size, IPictureDisp** result) override;
};

}  // namespace tessavo
