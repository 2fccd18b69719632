// Where a catalogue file lies and whether it can be opened now: the few
// questions the database control asks the system before SQLite opens a file.
#pragma once

#include <string>
#include <string_view>

namespace rt::data {

// The full path of `path` against the current folder; the path itself when
// the system cannot tell.
std::wstring AbsolutePath(const std::wstring& path);

enum class PlaceKind { Local, Remote };
enum class DriveKind { Fixed, Remote, Unknown };

// A path on another machine: a UNC path (\\server\share\..., also behind
// \\?\UNC\) or a drive the system reports as remote. Pure: the drive's kind
// is given.
PlaceKind ClassifyPlace(std::wstring_view absolutePath, DriveKind drive);

// The same, asking the system for the drive's kind.
PlaceKind PlaceOf(const std::wstring& absolutePath);

enum class FileState { Present, Missing, Locked, Other };

// Opens and closes the file with every kind of sharing: Locked when another
// program holds it without sharing, Missing when it does not exist.
FileState ProbeFile(const std::wstring& path);

}  // namespace rt::data
