// A flat copy of a registry subtree (key paths and their values), for tests
// that check what a registration writes and that an unregistration takes it
// all away again.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace svtest {

// Maps "Key\\Sub" to the key's values, each as "name=type:data" lines.
using RegistrySnapshot = std::map<std::wstring, std::wstring>;

RegistrySnapshot SnapshotRegistry(HKEY root, const std::wstring& path);

// Keys present in `after` but not in `before`, or with other values.
std::wstring DescribeRegistryDifference(const RegistrySnapshot& before,
                                        const RegistrySnapshot& after);

bool RegistryKeyExists(HKEY root, const std::wstring& path);
std::wstring RegistryDefaultValue(HKEY root, const std::wstring& path,
                                  const wchar_t* value = nullptr);

}  // namespace svtest
