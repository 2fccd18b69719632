// Registration from the class table: the keys a control row asks for, then
// creation by ProgID, then unregistration taking every key away again.
#include <gtest/gtest.h>

#include "runtime/com/server.h"
#include "tests/runtime/control/testctl/testctl_client.h"
#include "tests/support/registry_snapshot.h"

namespace {

using namespace testctl;
using EntryPoint = HRESULT(WINAPI*)();

std::wstring GuidText(const GUID& g) { return rt::com::GuidString(g); }

TEST(Registration, ControlRowWritesItsKeysAndUnregistrationRemovesThem) {
    RegistryLock lock;
    Server server;
    ASSERT_NE(server.module(), nullptr);

    // Registers the module's classes through its exported entry point.
    ASSERT_EQ(server.Export<EntryPoint>("DllRegisterServer")(), S_OK);
    const std::wstring clsid = L"CLSID\\" + GuidText(kClsid);
    struct Expect {
        std::wstring key;
        const wchar_t* value;   // null: the default value
        std::wstring data;
    };
    // Each row names a key under HKEY_CLASSES_ROOT, a value name, and the data that value must
    // hold.
    const Expect expected[] = {
        {clsid, nullptr, kProgId},
        {clsid + L"\\InprocServer32", nullptr, server.path()},
        {clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {clsid + L"\\ProgID", nullptr, kProgId},
        {clsid + L"\\VersionIndependentProgID", nullptr, kProgId},
        {clsid + L"\\TypeLib", nullptr, GuidText(kLibId)},
        {clsid + L"\\Version", nullptr, L"1.0"},
        {clsid + L"\\MiscStatus\\1", nullptr, L"131473"},
        {std::wstring(kProgId) + L"\\CLSID", nullptr, GuidText(kClsid)},
    };
    for (const Expect& e : expected) {
        const std::wstring got = svtest::RegistryDefaultValue(HKEY_CLASSES_ROOT, e.key, e.value);
        // The comparison ignores case, so it holds whatever letter case the GUID text or the path
        // is written in.
        EXPECT_EQ(_wcsicmp(got.c_str(), e.data.c_str()), 0) << e.key << ": " << got;
    }
    // Only the control class gets a Control key; the item class below gets its server key but
    // neither Control nor MiscStatus.
    EXPECT_TRUE(svtest::RegistryKeyExists(HKEY_CLASSES_ROOT, clsid + L"\\Control"));
    // A class that is no control has no control keys.
    const std::wstring item = L"CLSID\\" + GuidText(kItemClsid);
    EXPECT_TRUE(svtest::RegistryKeyExists(HKEY_CLASSES_ROOT, item + L"\\InprocServer32"));
    EXPECT_FALSE(svtest::RegistryKeyExists(HKEY_CLASSES_ROOT, item + L"\\Control"));
    EXPECT_FALSE(svtest::RegistryKeyExists(HKEY_CLASSES_ROOT, item + L"\\MiscStatus"));
    // The dispatch and event interfaces marshal through the type library.
    for (const GUID& iid : {kIid, kEvents})
        EXPECT_TRUE(svtest::RegistryKeyExists(HKEY_CLASSES_ROOT, L"Interface\\" + GuidText(iid)));

    CLSID fromProgId{};
    // The ProgID resolves through the CLSID key under it that was checked above.
    ASSERT_EQ(CLSIDFromProgID(kProgId, &fromProgId), S_OK);
    EXPECT_EQ(fromProgId, kClsid);
    Ptr<IDispatch> created;
    // Creating by that CLSID loads the server from the registered InprocServer32 path, and the
    // Value round trip shows the new object works.
    ASSERT_EQ(CoCreateInstance(fromProgId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               created.PutVoid()),
              S_OK);
    EXPECT_EQ(Put(created.get(), kValue, Variant(8L)), S_OK);
    EXPECT_EQ(Get(created.get(), kValue).ToLong(), 8);
    created.Reset();
    // With the object released, COM may unload the library it loaded before unregistration runs.
    CoFreeUnusedLibraries();

    ASSERT_EQ(server.Export<EntryPoint>("DllUnregisterServer")(), S_OK);
    // Every key the registration wrote is gone (only ours are looked at:
    // Wine registers its own classes at any time).
    const std::wstring gone[] = {
        clsid, L"CLSID\\" + GuidText(kHiddenClsid), kProgId, L"RtTestCtl.HiddenCtl",
        L"CLSID\\" + GuidText(kItemClsid), L"RtTestCtl.TestItem",
        L"TypeLib\\" + GuidText(kLibId), L"Interface\\" + GuidText(kIid),
        L"Interface\\" + GuidText(kEvents),
    };
    // The control, hidden and item classes, their ProgIDs, the type library and both interfaces
    // must all be gone.
    for (const std::wstring& key : gone)
        EXPECT_FALSE(svtest::RegistryKeyExists(HKEY_CLASSES_ROOT, key)) << key;
    EXPECT_EQ(server.Export<EntryPoint>("DllUnregisterServer")(), S_OK) << "twice is harmless";
}

TEST(Registration, UnloadFollowsLiveObjectsAndLocks) {
    Server server;
    auto canUnload = server.Export<EntryPoint>("DllCanUnloadNow");
    ASSERT_TRUE(canUnload);
    // Nothing has been created yet, so the module may unload.
    EXPECT_EQ(canUnload(), S_OK);
    Ptr<IDispatch> control = server.Create();
    ASSERT_TRUE(control);
    EXPECT_EQ(canUnload(), S_FALSE);
    control.Reset();
    server.Journal();
    EXPECT_EQ(canUnload(), S_OK);

    Ptr<IClassFactory> factory;
    auto get = server.Export<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
    ASSERT_EQ(get(kClsid, IID_IClassFactory, factory.PutVoid()), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE) << "a factory is alive";
    // The lock outlives the factory that took it.
    factory->LockServer(TRUE);
    factory.Reset();
    EXPECT_EQ(canUnload(), S_FALSE) << "locked";
    ASSERT_EQ(get(kClsid, IID_IClassFactory, factory.PutVoid()), S_OK);
    // Unlocking through a second factory object lifts the lock, so the lock count belongs to the
    // server rather than to one factory.
    factory->LockServer(FALSE);
    factory.Reset();
    EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
