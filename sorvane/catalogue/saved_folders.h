// What other subsystems ask of the saved-folder list. No Windows headers.
#pragma once

#include <string>

namespace sorvane::catalogue {

class SavedFolders {
public:
    virtual ~SavedFolders() = default;
    // Saves `path` unless it is saved already.
    virtual void addlikepath(const std::wstring& path) = 0;
    // Fills the saved-folder lists again from the catalogue.
    virtual void showlikepath() = 0;
};

}  // namespace sorvane::catalogue
