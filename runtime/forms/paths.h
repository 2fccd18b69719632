// Path forms for the system calls. Pure logic: no Windows headers.
#pragma once

#include <string>

namespace rt::forms {

// The form of `path` that the file functions take past 260 characters:
// "\\?\C:\..." for a drive path, "\\?\UNC\server\share\..." for a share
// (slashes become backslashes, as that form requires). Relative paths and
// paths already in that form stay as they are.
inline std::wstring LongPathForm(const std::wstring& path) {
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;
    std::wstring p = path;
    for (auto& c : p)
        if (c == L'/') c = L'\\';
    const bool drive = p.size() >= 3 && p[1] == L':' && p[2] == L'\\' &&
                       ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'));
    if (drive) return L"\\\\?\\" + p;
    if (p.rfind(L"\\\\", 0) == 0 && p.size() > 2 && p[2] != L'.' && p[2] != L'?') return L"\\\\?\\UNC\\" + p.substr(2);
    return path;
}

// One argument on a command line: quoted, with the backslashes before a
// quote (and at the end) doubled and quotes escaped.
inline std::wstring QuoteArgument(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        if (c == L'"') out.append(slashes * 2 + 1, L'\\');
        else out.append(slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    out += L'"';
    return out;
}

// Explorer's arguments that open the folder of `path` with it selected.
inline std::wstring ExplorerSelectArguments(const std::wstring& path) {
    return L"/e,/select," + QuoteArgument(path);
}

}  // namespace rt::forms
