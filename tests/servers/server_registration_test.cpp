// The two control servers as a host meets them: their exports, version
// resource, embedded type library and registration.
#include <gtest/gtest.h>
#include <ole2.h>
#include <olectl.h>

#include <cwctype>

#include "tests/support/registry_snapshot.h"
#include "tests/support/test_paths.h"

namespace {

// One server under test: its DLL file name in the test executable's directory, the name expected
// as its type library's name and help string (also used for the test instance name), and the LIBID
// it must embed and register.
struct ServerCase {
    const wchar_t* file;
    const wchar_t* name;
    GUID libid;
};

// Kaldrien's LIBID is our own; Tessavo's is fixed by its hosts.
const ServerCase kServers[] = {
    {L"Tessavo.ocx", L"Tessavo",
     {0x8F529492, 0xC7CB, 0x4526, {0x8A, 0x57, 0xA7, 0xA1, 0xA2, 0xA3, 0xC1, 0xD9}}},
    {L"Kaldrien.ocx", L"Kaldrien",
     {0x642F4B48, 0x38AF, 0x493C, {0x86, 0x5C, 0x54, 0x12, 0xFA, 0x30, 0x8F, 0x5A}}},
};

// Keys of other type libraries (stdole2's, which Wine rewrites whenever any
// process loads it by name) are not the server's to write or remove: drops
// each TypeLib\{other} key and each Interface\{iid} key whose TypeLib names
// another library.
svtest::RegistrySnapshot WithoutOtherLibraries(const svtest::RegistrySnapshot& snapshot,
                                               const svtest::RegistrySnapshot& other, const GUID& libid) {
    // StringFromGUID2 writes the braced GUID text, 38 characters plus the terminator, so 64 is
    // enough.
    wchar_t text[64];
    StringFromGUID2(libid, text, 64);
    // Registry key names are case-insensitive, so every comparison below works on lower-cased
    // copies of both the GUID text and the keys.
    auto lower = [](std::wstring s) {
        for (auto& c : s) c = towlower(c);
        return s;
    };
    const std::wstring ours = lower(text);
    // "...\typelib\{guid}" or "...\interface\{iid}" at the start of a key: the
    // part up to and including the GUID.
    auto owner = [&](const std::wstring& key, const wchar_t* kind) -> std::wstring {
        // With kind "typelib", the key "...\classes\typelib\{g}\1.0\0" gives
        // "...\classes\typelib\{g}". A key that ends right after the GUID is returned whole, and a
        // key without the tag gives an empty string. The tag needs a backslash on both sides, so
        // an Interface key's own "\typelib" leaf does not count as a TypeLib key.
        const std::wstring k = lower(key), tag = std::wstring(L"\\") + kind + L"\\";
        const auto at = k.find(tag);
        if (at == std::wstring::npos) return {};
        const auto end = k.find(L'\\', at + tag.size());
        return k.substr(0, end == std::wstring::npos ? k.size() : end);
    };
    // The TypeLib values of every Interface key, looked up by lower-case key.
    std::map<std::wstring, std::wstring> typeLibValues;
    // Both snapshots feed the map, other first, so an Interface key present on only one side can
    // still be traced to its library. Where both sides hold the key, this snapshot's value
    // overwrites the other's.
    for (const auto* s : {&other, &snapshot})
        for (const auto& [key, values] : *s) {
            std::wstring k = lower(key);
            // Keeps keys whose name ends in "\typelib" (8 characters). Their values are stored as
            // one lower-cased string, so the substring search for the LIBID below finds it
            // wherever it appears.
            if (k.size() > 8 && k.compare(k.size() - 8, 8, L"\\typelib") == 0) typeLibValues[k] = lower(values);
        }
    // Looks up the TypeLib subkey, e.g. "...\interface\{i}" gives "...\interface\{i}\typelib".
    // When nothing is recorded it returns an empty string, and the key is then kept.
    auto libraryOf = [&](const std::wstring& interfaceKey) {
        const auto it = typeLibValues.find(interfaceKey + L"\\typelib");
        return it == typeLibValues.end() ? std::wstring() : it->second;
    };
    svtest::RegistrySnapshot kept;
    for (const auto& [key, values] : snapshot) {
        const std::wstring lib = owner(key, L"typelib"), iface = owner(key, L"interface");
        // Drops keys under a TypeLib GUID other than this LIBID. Keys outside any TypeLib tag give
        // an empty owner and pass through.
        if (!lib.empty() && lib.find(ours) == std::wstring::npos) continue;
        if (!iface.empty()) {
            const std::wstring named = libraryOf(iface);
            // An Interface key is dropped only when its TypeLib value names another library. One
            // with no recorded TypeLib is kept, so it must still match between before and after.
            if (!named.empty() && named.find(ours) == std::wstring::npos) continue;
        }
        kept.emplace(key, values);
    }
    return kept;
}

using EntryPoint = HRESULT(WINAPI*)();
using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

// Each test gets the server loaded from its full path in SetUp, and TearDown frees it. A failed
// load stops the test before its body runs.
class ServerTest : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override {
        path_ = svtest::ExeDir() + L"\\" + GetParam().file;
        module_ = LoadLibraryW(path_.c_str());
        ASSERT_NE(module_, nullptr) << "cannot load the server";
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }
    template <typename Fn>
    Fn Export(const char* name) {
        // The cast through void* turns the FARPROC into the typed pointer. A missing export comes
        // back as a null pointer.
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    std::wstring LibidKey() const {
        wchar_t buf[40];
        // Yields "TypeLib\{...}" for lookups under HKEY_CLASSES_ROOT; 40 characters hold the
        // 38-character GUID text and its terminator.
        StringFromGUID2(GetParam().libid, buf, 40);
        return std::wstring(L"TypeLib\\") + buf;
    }

    std::wstring path_;
    HMODULE module_ = nullptr;
};

TEST_P(ServerTest, ExportsTheFourEntryPointsByNameAndOrdinal) {
    const char* names[] = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                           "DllUnregisterServer"};
    for (int i = 0; i < 4; ++i) {
        FARPROC byName = GetProcAddress(module_, names[i]);
        // Ordinals 1 to 4 must match the names in this array's order. MAKEINTRESOURCEA passes the
        // ordinal in place of the name pointer.
        FARPROC byOrdinal = GetProcAddress(module_, MAKEINTRESOURCEA(i + 1));
        EXPECT_NE(byName, nullptr) << names[i];
        EXPECT_EQ(byName, byOrdinal) << names[i] << " is not ordinal " << i + 1;
    }
}

TEST_P(ServerTest, VersionResourceDeclaresSelfRegistration) {
    DWORD handle = 0;
    // A size of 0 means the file has no version resource, which ends the test.
    const DWORD size = GetFileVersionInfoSizeW(path_.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::string data(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path_.c_str(), 0, size, data.data()));

    void* value = nullptr;
    UINT len = 0;
    // The strings are read from the table for language 0804 and code page 04B0. Only the presence
    // of OLESelfRegister is checked, not its value.
    EXPECT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\080404B0\\OLESelfRegister",
                               &value, &len));
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\080404B0\\OriginalFilename",
                               &value, &len));
    EXPECT_STREQ(static_cast<const wchar_t*>(value), GetParam().file);
    ASSERT_TRUE(
        VerQueryValueW(data.data(), L"\\StringFileInfo\\080404B0\\FileVersion", &value, &len));
    EXPECT_STREQ(static_cast<const wchar_t*>(value), L"1.00");
}

TEST_P(ServerTest, EmbedsItsTypeLibraryAsResourceOne) {
    ITypeLib* lib = nullptr;
    // REGKIND_NONE loads the type library resource from the DLL without registering it.
    ASSERT_EQ(LoadTypeLibEx(path_.c_str(), REGKIND_NONE, &lib), S_OK);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, GetParam().libid);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    // An lcid of 0 marks a language-neutral library.
    EXPECT_EQ(attr->lcid, 0u);
    EXPECT_TRUE(attr->wLibFlags & LIBFLAG_FCONTROL);
    lib->ReleaseTLibAttr(attr);

    BSTR name = nullptr, help = nullptr;
    // -1 (MEMBERID_NIL) asks for the library's own documentation rather than a member's.
    ASSERT_EQ(lib->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_STREQ(name, GetParam().name);
    EXPECT_STREQ(help, GetParam().name);
    SysFreeString(name);
    SysFreeString(help);
    lib->Release();
}

// The snapshot the registration test compares sees a key added, a value
// changed (in a key whose name needs escaping) and a key removed. It walks a
// tree of its own, beside a key that stays: other processes rewrite keys of
// the shared classes tree (interfaces of system type libraries) at any time.
TEST(RegistrySnapshot, SeesKeysAddedChangedAndRemoved) {
    // The process id keeps concurrent runs apart. The delete that follows clears anything left by
    // an earlier run that had the same id.
    const std::wstring root = L"Software\\SvSnapshotProbe" + std::to_wstring(GetCurrentProcessId());
    // The non-ASCII segment is the name that needs escaping. The probe sits two levels below it,
    // so creating it also adds intermediate keys.
    const std::wstring probe = root + L"\\模型\\a\\b";
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (root + L"\\stays").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    auto set = [&](const wchar_t* text) {
        RegSetValueExW(key, L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    };
    set(L"kept");
    RegCloseKey(key);
    // Four snapshots follow: before (only "stays"), added (probe holding "one"), changed ("two"),
    // and removed (the subtree gone). "Added" also lists the intermediate keys, hence find rather
    // than equality. Comparing removed against changed must show the probe as new, and before
    // against removed must show nothing.
    const auto before = svtest::SnapshotRegistry(HKEY_CURRENT_USER, root);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, probe.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    set(L"one");
    const auto added = svtest::SnapshotRegistry(HKEY_CURRENT_USER, root);
    set(L"two");
    RegCloseKey(key);
    const auto changed = svtest::SnapshotRegistry(HKEY_CURRENT_USER, root);
    RegDeleteTreeW(HKEY_CURRENT_USER, (root + L"\\模型").c_str());
    const auto removed = svtest::SnapshotRegistry(HKEY_CURRENT_USER, root);
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());

    EXPECT_TRUE(before.count(root + L"\\stays")) << "the walk reaches the key that stays";
    EXPECT_NE(svtest::DescribeRegistryDifference(before, added).find(L"+ " + probe), std::wstring::npos);
    EXPECT_EQ(svtest::DescribeRegistryDifference(added, changed), L"~ " + probe + L"\n");
    EXPECT_NE(svtest::DescribeRegistryDifference(removed, changed).find(L"+ " + probe), std::wstring::npos);
    EXPECT_EQ(svtest::DescribeRegistryDifference(before, removed), L"");
}

TEST_P(ServerTest, RegistersItsTypeLibraryAndUnregistersEveryKeyItWrote) {
    // The machine classes tree must look the same after unregistering as before registering, apart
    // from other libraries' keys.
    const auto before = svtest::SnapshotRegistry(HKEY_LOCAL_MACHINE, L"Software\\Classes");

    ASSERT_EQ(Export<EntryPoint>("DllRegisterServer")(), S_OK);
    EXPECT_TRUE(svtest::RegistryKeyExists(HKEY_CLASSES_ROOT, LibidKey() + L"\\1.0"));
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(GetParam().libid, 1, 0, 0, &lib), S_OK);
    lib->Release();
    BSTR where = nullptr;
    ASSERT_EQ(QueryPathOfRegTypeLib(GetParam().libid, 1, 0, 0, &where), S_OK);
    // Paths are compared case-insensitively.
    EXPECT_EQ(_wcsicmp(where, path_.c_str()), 0) << "registered at another path";
    SysFreeString(where);

    ASSERT_EQ(Export<EntryPoint>("DllUnregisterServer")(), S_OK);
    const auto after = svtest::SnapshotRegistry(HKEY_LOCAL_MACHINE, L"Software\\Classes");
    // Each side is filtered with the other's TypeLib values as well, and any line left in the
    // difference text fails the test.
    EXPECT_EQ(svtest::DescribeRegistryDifference(WithoutOtherLibraries(before, after, GetParam().libid),
                                                 WithoutOtherLibraries(after, before, GetParam().libid)),
              L"");
    // After unregistering, the library must no longer load by LIBID.
    EXPECT_NE(LoadRegTypeLib(GetParam().libid, 1, 0, 0, &lib), S_OK);

    // The second call finds the keys already gone and must still return S_OK.
    EXPECT_EQ(Export<EntryPoint>("DllUnregisterServer")(), S_OK)
        << "unregistering twice is harmless";
}

TEST_P(ServerTest, CanUnloadWhenNothingIsAliveAndRefusesUnknownClasses) {
    EXPECT_EQ(Export<EntryPoint>("DllCanUnloadNow")(), S_OK);

    const CLSID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    // The non-null starting value shows that the export nulls the out pointer when it refuses a
    // class.
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(Export<GetClassObjectFn>("DllGetClassObject")(unknown, IID_IClassFactory, &factory),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(Export<EntryPoint>("DllCanUnloadNow")(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerTest, ::testing::ValuesIn(kServers),
                         [](const auto& info) {
                             // The ASCII server names are narrowed character by character into
                             // test instance names.
                             std::wstring w = info.param.name;
                             return std::string(w.begin(), w.end());
                         });

}  // namespace
