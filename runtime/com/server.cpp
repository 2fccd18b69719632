/*
 * Implements the entry points declared in server.h. GetClassObject searches the class table and
 * hands out a ClassFactory whose CreateInstance calls that row's creator. CanUnloadNow reads two
 * process-wide counters: ObjectCounter members move one and LockServer moves the other.
 * RegisterServer registers the type library embedded in this module and then writes registry keys
 * for every kRegistered row; on the first failure it undoes everything through UnregisterServer.
 * UnregisterServer deletes each such row's CLSID tree, deletes its ProgID only while that ProgID
 * still points back at the CLSID, and unregisters the type library when one is registered at the
 * server's libid and version.
 */
#include "runtime/com/server.h"

#include "runtime/com/unknown.h"

#include "runtime/com/dispatch.h"

#include <olectl.h>

#include <atomic>
#include <new>

// The linker places this header at the start of this module's image, so its address is the module
// handle of the DLL this code is linked into, not the process executable's.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace rt::com {
namespace {

// These are atomic so that objects created or released on different threads do not race on the
// counts that CanUnloadNow reads.
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// The factory holds only the row's creator. As an UnknownOf it counts as a live object, so an
// outstanding factory keeps CanUnloadNow returning S_FALSE.
class ClassFactory final : public UnknownOf<IClassFactory, &IID_IClassFactory> {
public:
    explicit ClassFactory(CreateFn create) : create_(create) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Aggregation is refused because creators take no outer unknown.
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        // The qualified name reaches the namespace function that moves g_locks, not this member.
        rt::com::LockServer(lock != FALSE);
        return S_OK;
    }

private:
    CreateFn create_;
};

HRESULT FromWin32(LSTATUS status) {
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

// Creates root\path and sets its default value (or `value` when given).
HRESULT SetKey(HKEY root, const std::wstring& path, const std::wstring* data,
               const wchar_t* value = nullptr) {
    HKEY key = nullptr;
    LSTATUS st = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_WRITE, nullptr, &key, nullptr);
    if (st != ERROR_SUCCESS) return FromWin32(st);
    if (data) {
        // A null value name writes the key's default value. The size includes the terminating
        // null; for example, L"Apartment" is 9 characters plus 1, which is 20 bytes.
        st = RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data->c_str()),
                            static_cast<DWORD>((data->size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
    // When data is null, st is the create status; otherwise it is the set status. The key is
    // closed in both cases.
    return FromWin32(st);
}

// With the pointer overload, a nullptr creates a key with no value, as the Control key needs; this
// overload always writes one.
HRESULT SetKey(HKEY root, const std::wstring& path, const std::wstring& data,
               const wchar_t* value = nullptr) {
    return SetKey(root, path, &data, value);
}

std::wstring ReadDefault(HKEY root, const std::wstring& path) {
    wchar_t buf[256] = {};
    // The size leaves out the last character, so at most 255 characters are read and buf stays
    // terminated. A longer or non-string value fails and gives an empty string.
    DWORD size = sizeof(buf) - sizeof(wchar_t);
    if (RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf, &size) !=
        ERROR_SUCCESS)
        return {};
    return buf;
}

HRESULT DeleteTree(HKEY root, const std::wstring& path) {
    const LSTATUS st = RegDeleteTreeW(root, path.c_str());
    // A missing key counts as success, so unregistering twice, or after a partial registration,
    // does not fail.
    if (st == ERROR_FILE_NOT_FOUND) return S_OK;
    if (st != ERROR_SUCCESS) return FromWin32(st);
    // RegDeleteTree may or may not take the key itself away.
    const LSTATUS key = RegDeleteKeyW(root, path.c_str());
    return key == ERROR_FILE_NOT_FOUND ? S_OK : FromWin32(key);
}

HRESULT RegisterClass(const ServerInfo& server, const ClassEntry& c, const std::wstring& path) {
    const std::wstring clsid = GuidString(*c.clsid);
    const std::wstring progId = ProgId(server, c);
    const std::wstring base = L"CLSID\\" + clsid;
    wchar_t version[32];
    // Major 1 and minor 0 give "1.0".
    wsprintfW(version, L"%u.%u", server.major, server.minor);

    HRESULT hr = S_OK;
    // Every step still runs after a failure, but hr keeps the first failure; RegisterServer then
    // undoes the whole registration.
    auto step = [&hr](HRESULT r) { if (SUCCEEDED(hr)) hr = r; };
    step(SetKey(HKEY_CLASSES_ROOT, base, progId));
    step(SetKey(HKEY_CLASSES_ROOT, base + L"\\InprocServer32", path));
    step(SetKey(HKEY_CLASSES_ROOT, base + L"\\InprocServer32", std::wstring(L"Apartment"),
                L"ThreadingModel"));
    step(SetKey(HKEY_CLASSES_ROOT, base + L"\\ProgID", progId));
    step(SetKey(HKEY_CLASSES_ROOT, base + L"\\VersionIndependentProgID", progId));
    step(SetKey(HKEY_CLASSES_ROOT, base + L"\\TypeLib", GuidString(*server.libid)));
    step(SetKey(HKEY_CLASSES_ROOT, base + L"\\Version", std::wstring(version)));
    if (c.flags & kControl) {
        step(SetKey(HKEY_CLASSES_ROOT, base + L"\\Control", nullptr));
        step(SetKey(HKEY_CLASSES_ROOT, base + L"\\MiscStatus", std::wstring(L"0")));
        step(SetKey(HKEY_CLASSES_ROOT, base + L"\\MiscStatus\\1", std::to_wstring(c.miscStatus)));
        // The value is "<module path>, <resource id>"; for example, id 30012 gives "…lib.dll,
        // 30012".
        if (c.toolboxBitmap)
            step(SetKey(HKEY_CLASSES_ROOT, base + L"\\ToolboxBitmap32",
                        path + L", " + std::to_wstring(c.toolboxBitmap)));
    }
    // The ProgID key names itself and its CLSID subkey points back; UnregisterClass checks that
    // link before deleting.
    step(SetKey(HKEY_CLASSES_ROOT, progId, progId));
    step(SetKey(HKEY_CLASSES_ROOT, progId + L"\\CLSID", clsid));
    return hr;
}

HRESULT UnregisterClass(const ServerInfo& server, const ClassEntry& c) {
    const std::wstring clsid = GuidString(*c.clsid);
    const std::wstring progId = ProgId(server, c);
    HRESULT hr = DeleteTree(HKEY_CLASSES_ROOT, L"CLSID\\" + clsid);
    // The ProgID may have been taken over by another server: leave it then.
    const std::wstring owner = ReadDefault(HKEY_CLASSES_ROOT, progId + L"\\CLSID");
    // The comparison ignores case. A missing or unreadable ProgID gives an empty owner, which
    // never matches.
    if (_wcsicmp(owner.c_str(), clsid.c_str()) == 0) {
        const HRESULT r = DeleteTree(HKEY_CLASSES_ROOT, progId);
        if (SUCCEEDED(hr)) hr = r;
    }
    return hr;
}

}  // namespace

HMODULE ThisModule() { return reinterpret_cast<HMODULE>(&__ImageBase); }

std::wstring ModulePath(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    // GetModuleFileNameW truncates a path that does not fit and returns the buffer size, so the
    // buffer doubles until n is smaller than it. An n of 0 is failure and gives an empty path,
    // which RegisterServer turns into the last error.
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void ObjectAdded() { ++g_objects; }
void ObjectRemoved() { --g_objects; }
void LockServer(bool lock) { lock ? ++g_locks : --g_locks; }
long LiveObjects() { return g_objects; }
long ServerLocks() { return g_locks; }

std::wstring GuidString(const GUID& guid) {
    wchar_t buf[40] = {};
    // 40 wide characters hold the 38-character braced form plus its terminator.
    StringFromGUID2(guid, buf, 40);
    return buf;
}

std::wstring ProgId(const ServerInfo& server, const ClassEntry& entry) {
    // A library of L"Tessavo" and a name of L"nxCheck" give "Tessavo.nxCheck".
    return std::wstring(server.library) + L"." + entry.name;
}

HRESULT GetClassObject(const ServerInfo& server, REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (const ClassEntry& c : server.classes) {
        if (*c.clsid != clsid) continue;
        // The first row with a matching CLSID decides. If it is not creatable or has no creator,
        // the loop stops and reports CLASS_E_CLASSNOTAVAILABLE; later duplicate rows are not
        // consulted.
        if (!(c.flags & kCreatable) || !c.create) break;
        // The factory starts with the creator's one reference and QueryInterface adds the
        // caller's. Release then drops the creator's, so a failed QueryInterface deletes the
        // factory.
        auto* factory = new (std::nothrow) ClassFactory(c.create);
        if (!factory) return E_OUTOFMEMORY;
        const HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadNow() {
    if (g_objects != 0 || g_locks != 0) return S_FALSE;
    ReleaseModuleTypeLib();   // the server may go now: drop the cached library
    return S_OK;
}

// Any exception, such as a failed string allocation, removes partial registration and reports
// E_OUTOFMEMORY.
HRESULT RegisterServer(const ServerInfo& server) try {
    const std::wstring path = ModulePath();
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());

    ITypeLib* typeLib = nullptr;
    // REGKIND_NONE loads the library embedded in this module without registering it.
    // RegisterTypeLib then records the module path as its location; the copy exists because that
    // parameter is not const.
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &typeLib);
    if (FAILED(hr)) return hr;
    std::wstring registeredPath = path;
    hr = RegisterTypeLib(typeLib, registeredPath.data(), nullptr);
    typeLib->Release();
    if (FAILED(hr)) return hr;

    for (const ClassEntry& c : server.classes) {
        if (!(c.flags & kRegistered)) continue;
        hr = RegisterClass(server, c, path);
        // Any class failure undoes all registration, including the type library, and reports
        // SELFREG_E_CLASS instead of the registry error.
        if (FAILED(hr)) {
            UnregisterServer(server);
            return SELFREG_E_CLASS;
        }
    }
    return S_OK;
} catch (...) {
    UnregisterServer(server);
    return E_OUTOFMEMORY;
}

HRESULT UnregisterServer(const ServerInfo& server) try {
    HRESULT hr = S_OK;
    for (const ClassEntry& c : server.classes) {
        if (!(c.flags & kRegistered)) continue;
        // The loop continues after a failure so that every class is removed; the result only
        // records that one failed.
        if (FAILED(UnregisterClass(server, c))) hr = SELFREG_E_CLASS;
    }
    BSTR registered = nullptr;
    // The queried path is freed unused: the query only tells whether this libid and version are
    // registered.
    if (SUCCEEDED(QueryPathOfRegTypeLib(*server.libid, server.major, server.minor, 0,
                                        &registered))) {
        SysFreeString(registered);
        const HRESULT tl =
            UnRegisterTypeLib(*server.libid, server.major, server.minor, 0, SYS_WIN64);
        // A type-library failure is reported only when every class was removed.
        if (FAILED(tl) && SUCCEEDED(hr)) hr = SELFREG_E_TYPELIB;
    }
    return hr;
} catch (...) {
    return E_OUTOFMEMORY;
}

}  // namespace rt::com
