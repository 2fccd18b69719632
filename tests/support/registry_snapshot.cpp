/*
 * Copies a registry subtree into a map from each key's path to a text of its values, then compares
 * two such copies or reads single keys. SnapshotRegistry opens the starting key and hands it to
 * Walk, which records the key's values and then recurses into each subkey it can open.
 */
#include "tests/support/registry_snapshot.h"

#include <vector>

namespace svtest {
namespace {

// Each value index is read twice: first without a data buffer to learn its type and byte size,
// then into a buffer of that size.
void Walk(HKEY key, const std::wstring& path, RegistrySnapshot& out) {
    std::wstring values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD nameLen = 16384, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &nameLen, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        // The two extra zeroed bytes end string data with a wide terminator even when the stored
        // bytes carry none.
        std::vector<BYTE> data(size + 2);
        nameLen = 16384;
        RegEnumValueW(key, i, name, &nameLen, nullptr, &type, data.data(), &size);
        // For example, a REG_DWORD named Flags holding 1 becomes "Flags=4:1,0,0,0,".
        values += std::wstring(name, nameLen) + L"=" + std::to_wstring(type) + L":";
        if (type == REG_SZ || type == REG_EXPAND_SZ)
            values += reinterpret_cast<const wchar_t*>(data.data());
        else
            for (DWORD b = 0; b < size; ++b) values += std::to_wstring(data[b]) + L",";
        values += L"\n";
    }
    // The key's entry is written before recursing, so a key with no values still appears, with an
    // empty text.
    out[path] = values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLen = 256;
        if (RegEnumKeyExW(key, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY sub;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            Walk(sub, path + L"\\" + name, out);
            RegCloseKey(sub);
        }
    }
}

}  // namespace

RegistrySnapshot SnapshotRegistry(HKEY root, const std::wstring& path) {
    RegistrySnapshot out;
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    Walk(key, path, out);
    RegCloseKey(key);
    return out;
}

std::wstring DescribeRegistryDifference(const RegistrySnapshot& before,
                                        const RegistrySnapshot& after) {
    std::wstring diff;
    // Keys only in after are marked +, keys whose value text differs ~, then keys only in before
    // -; equal snapshots give an empty text.
    for (const auto& [key, values] : after) {
        auto it = before.find(key);
        if (it == before.end()) diff += L"+ " + key + L"\n";
        else if (it->second != values) diff += L"~ " + key + L"\n";
    }
    for (const auto& [key, values] : before)
        if (!after.count(key)) diff += L"- " + key + L"\n";
    return diff;
}

bool RegistryKeyExists(HKEY root, const std::wstring& path) {
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::wstring RegistryDefaultValue(HKEY root, const std::wstring& path, const wchar_t* value) {
    wchar_t buf[1024] = {};
    // One wide character is held back so the zeroed buffer still ends in a terminator when the
    // stored string fills the rest.
    DWORD size = sizeof(buf) - sizeof(wchar_t);
    if (RegGetValueW(root, path.c_str(), value, RRF_RT_REG_SZ, nullptr, buf, &size) !=
        ERROR_SUCCESS)
        return {};
    return buf;
}

}  // namespace svtest
