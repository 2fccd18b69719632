// The picture of a record for the info panel and the viewer: the platform's
// loader (BMP, JPEG, GIF, icons, metafiles) and PNG, shown over white.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <string>

#include "runtime/com/ptr.h"

namespace sorvane::viewer {

// Empty when the path is empty, missing or no picture.
rt::com::Ptr<IPicture> LoadRecordPicture(const std::wstring& path);

}  // namespace sorvane::viewer
