// System services the program's handlers use, behind one interface so tests
// replace them: message boxes, folder and file dialogs, shell hand-offs and
// the clock. The real implementation calls Windows; tests install a fake with
// ScopedServices and assert what the handlers asked for.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rt::forms {

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { None, Information, Exclamation, Question, Critical };
enum class MsgResult { Ok, Yes, No };

// A file-open dialog as the program asks for it. `filter` holds
// description/pattern pairs separated by NUL characters.
struct OpenFileRequest {
    HWND owner = nullptr;
    std::wstring title;
    std::wstring initialName;
    std::wstring filter;
    std::wstring initialFolder;
    std::wstring defaultExtension;
};

class Services {
public:
    virtual ~Services() = default;

    virtual MsgResult ShowMessage(HWND owner, const std::wstring& text, const std::wstring& title,
                                 MsgButtons buttons, MsgIcon icon) = 0;
    // Full path of the chosen file-system folder; "" on cancel or for a
    // folder without a file-system path.
    virtual std::wstring BrowseForFolder(HWND owner, const std::wstring& title) = 0;
    // Full path of the chosen existing file; "" on cancel.
    virtual std::wstring OpenFileDialog(const OpenFileRequest& request) = 0;
    // The shell's default action ("open") on a file or folder.
    virtual bool ShellOpen(HWND owner, const std::wstring& path) = 0;
    // Explorer showing the folder of `path` with that item selected.
    virtual bool ExploreAndSelect(HWND owner, const std::wstring& path) = 0;
    // Local time now.
    virtual SYSTEMTIME Now() = 0;

    // Pictures. The platform's loader (BMP, JPEG, GIF, ICO, WMF): a picture
    // object the caller releases, or null when the file is missing or not a
    // picture.
    virtual IPicture* LoadPicture(const std::wstring& path);
    // A PNG with its alpha channel as a 32-bit premultiplied DIB the caller
    // deletes, or null.
    virtual HBITMAP LoadAlphaPicture(const std::wstring& path, SIZE* size);
    // Fetches a picture from an URL without blocking: `done` runs later on
    // this thread, from its message loop, with the picture or null, as long
    // as the caller holds the request returned (dropping it cancels).
    [[nodiscard]] virtual std::shared_ptr<void> LoadPictureFromUrl(const std::wstring& url,
                                                                   std::function<void(IPicture*)> done);
};

// Attribute masks of a directory listing.
enum DirAttributes : unsigned {
    kDirNormal = 0,
    kDirReadOnly = 1,
    kDirHidden = 2,
    kDirDirectory = 16,
};

// An entry of a listing: its name without the folder and its attributes
// (FILE_ATTRIBUTE_*).
struct DirEntry {
    std::wstring name;
    DWORD attributes = 0;
};

// One walk over the entries that match a pattern ("C:\pics\*.jpg"), with its
// own position, so walks may nest. Yields names without the folder: normal
// and read-only files always, hidden entries with kDirHidden, folders with
// kDirDirectory; system entries, "." and ".." never, nor folders that are
// links (symbolic links, junctions), so a recursive walk cannot loop.
// Patterns longer than 260 characters work (the long-path form).
class DirWalk {
public:
    DirWalk(const std::wstring& pattern, unsigned attributes = kDirNormal);
    ~DirWalk();
    DirWalk(const DirWalk&) = delete;
    DirWalk& operator=(const DirWalk&) = delete;
    // The next name, or nothing at the end.
    std::optional<std::wstring> Next();
    // The next name with its attributes.
    std::optional<DirEntry> NextEntry();

private:
    HANDLE find_ = INVALID_HANDLE_VALUE;
    unsigned attributes_;
    bool first_ = true;
    WIN32_FIND_DATAW data_{};
};

// The services in force: the real ones unless a test installed others.
Services& services();

// The Windows implementation.
Services& SystemServices();

// Installs `replacement` for the lifetime of this object (tests).
class ScopedServices {
public:
    explicit ScopedServices(Services& replacement);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services* previous_;
};

}  // namespace rt::forms
