// Pictures: the platform's picture loader (BMP, JPEG, GIF, ICO, WMF as a
// standard picture object), PNG with its alpha channel for the alpha-image
// control, and loading from an URL that never blocks the caller.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <functional>
#include <memory>
#include <string>

#include "runtime/com/ptr.h"

namespace rt::forms {

// `file` as is when absolute, else joined to `base` (the program's folder
// when `base` is empty).
std::wstring ResolvePicturePath(const std::wstring& file, const std::wstring& base = L"");

// The program's folder (no trailing separator).
std::wstring ProgramFolder();

// A picture object for the file, or empty (missing, unreadable, not a
// picture).
com::Ptr<IPicture> LoadPictureFile(const std::wstring& path);

// Size of a picture in pixels (0, 0 for null).
SIZE PictureSizePixels(IPicture* picture);

// Draws the picture into `dest` (pixels) on `dc`.
void RenderPicture(HDC dc, IPicture* picture, const RECT& dest);

// A PNG (or any GDI+ format) as a 32-bit premultiplied top-down DIB section,
// for AlphaBlend. Null when the file cannot be read. The caller deletes it.
HBITMAP LoadAlphaBitmap(const std::wstring& path, SIZE* size);

// Fetches `url` on a worker thread; `done` runs later on the calling thread
// (through its message loop) with a picture or null. Returns at once, with
// the request: `done` runs only while the caller still holds it, so
// dropping it cancels.
[[nodiscard]] std::shared_ptr<void> LoadPictureFromUrlAsync(const std::wstring& url,
                                                           std::function<void(IPicture*)> done);

}  // namespace rt::forms
