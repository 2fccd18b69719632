// Late-bound calls on a control: IDispatch driven by the server's own type
// library (names, conversions, optional and by-reference arguments, errors,
// records, class information).
#include <gtest/gtest.h>

#include "runtime/com/dispatch.h"
#include "tests/runtime/control/testctl/testctl_client.h"

namespace {

using namespace testctl;

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A null module means the test control's server did not load; no test can run then.
        ASSERT_NE(server_.module(), nullptr);
        control_ = server_.Create();
        ASSERT_TRUE(control_);
    }
    void TearDown() override {
        // The control is released before Journal runs, so no reference from this fixture is still
        // held.
        control_.Reset();
        server_.Journal();
    }
    // Raw pointer for the helpers; the fixture keeps the reference.
    IDispatch* d() { return control_.get(); }

    Server server_;
    Ptr<IDispatch> control_;
};

TEST_F(DispatchTest, NamesAreFoundWithoutRegardToCase) {
    // Each casing resolves to the same member ID.
    for (const wchar_t* name : {L"Value", L"value", L"VALUE", L"vAlUe"})
        EXPECT_EQ(IdOf(d(), name), kValue) << name;
    EXPECT_EQ(IdOf(d(), L"add"), kAdd);

    LPOLESTR names[] = {const_cast<LPOLESTR>(L"ADD"), const_cast<LPOLESTR>(L"B")};
    DISPID ids[2] = {};
    // Given several names, the first is the member and the rest are its parameters.
    ASSERT_EQ(d()->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], kAdd);
    // B is parameter 1 of Add, after the first.
    EXPECT_EQ(ids[1], 1) << "a parameter name gives its position";

    LPOLESTR unknown = const_cast<LPOLESTR>(L"NoSuchMember");
    DISPID id = 0;
    EXPECT_EQ(d()->GetIDsOfNames(IID_NULL, &unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    // The slot of an unknown name is set to DISPID_UNKNOWN as well as the call failing.
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

// Values put through a by-reference Let parameter, with conversions.
struct PutCase {
    DISPID id;
    // Value sent through the Let parameter.
    Variant value;
    const wchar_t* expected;   // the property read back, as text
};

TEST_F(DispatchTest, ValuesReachByReferenceLetParametersWithConversion) {
    // -501 is the standard BackColor member ID; 0x00123456 reads back as 1193046.
    const PutCase cases[] = {
        {kValue, Variant(42L), L"42"},
        {kValue, Variant(static_cast<short>(-7)), L"-7"},
        {kValue, Variant(L"123"), L"123"},
        {kValue, Variant(2.0), L"2"},
        {kCaption, Variant(L"Hello"), L"Hello"},
        {kCaption, Variant(5L), L"5"},
        {kMode, Variant(2L), L"2"},
        {-501, Variant(0x00123456L), L"1193046"},
    };
    for (const PutCase& c : cases) {
        Call call;
        // On failure the message includes the error description reported by the call.
        EXPECT_EQ(Put(d(), c.id, c.value, &call), S_OK) << c.expected << " " << call.description();
        EXPECT_EQ(Get(d(), c.id).ToString(), c.expected);
    }

    // A caller that passes a reference reaches the same member.
    long v = 99;
    // A raw VARIANT pointing at the local v, which must outlive the Put.
    VARIANT ref;
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &v;
    EXPECT_EQ(Put(d(), kValue, Variant(ref)), S_OK);
    EXPECT_EQ(Get(d(), kValue).ToLong(), 99);
}

TEST_F(DispatchTest, OptionalArgumentsTakeTheirDefaults) {
    Call a;
    // Add called with only its first argument.
    Invoke(d(), kAdd, DISPATCH_METHOD, {*Variant(5L).get()}, a);
    EXPECT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.result.ToLong(), 15) << "b defaults to 10";

    Call b;
    Variant x(L"3"), y(L"4");
    Invoke(d(), kAdd, DISPATCH_METHOD, {*x.get(), *y.get()}, b);
    EXPECT_EQ(b.result.ToLong(), 7) << "strings convert";

    Call named;   // b by name
    // The two values carry parameter positions 1 and 0, so they are matched by name, not by
    // position.
    Invoke(d(), kAdd, DISPATCH_METHOD, {*Variant(1L).get(), *Variant(2L).get()}, named, {1, 0});
    EXPECT_EQ(named.hr, S_OK);
    EXPECT_EQ(named.result.ToLong(), 3);

    Call missing;
    // Missing is passed in the second slot explicitly, while omitted below leaves it out; both
    // must give the same result.
    Variant one(1.5), none = Variant::Missing();
    Invoke(d(), kDescribe, DISPATCH_METHOD, {*one.get(), *none.get()}, missing);
    // vt=5 is VT_R8, the type of 1.5.
    EXPECT_EQ(missing.result.ToString(), L"vt=5 value=1.5 tag=missing");
    Call omitted;
    Invoke(d(), kDescribe, DISPATCH_METHOD, {*one.get()}, omitted);
    EXPECT_EQ(omitted.result.ToString(), L"vt=5 value=1.5 tag=missing");
    Call given;
    Variant tag(L"t");
    Invoke(d(), kDescribe, DISPATCH_METHOD, {*one.get(), *tag.get()}, given);
    EXPECT_EQ(given.result.ToString(), L"vt=5 value=1.5 tag=t");
}

TEST_F(DispatchTest, ByReferenceArgumentsComeBackToTheCaller) {
    // VT_I2 references to the locals a and b, which Swap writes through.
    short a = 1, b = 2;
    VARIANT ra, rb;
    ra.vt = rb.vt = VT_BYREF | VT_I2;
    ra.piVal = &a;
    rb.piVal = &b;
    Call c;
    Invoke(d(), kSwap, DISPATCH_METHOD, {ra, rb}, c);
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);

    // A script's variables arrive as references to variants: the member
    // gets their values and what it writes comes back into them.
    VARIANT va, vb;
    // VariantInit makes the later VariantCopy and VariantClear work on empty variants.
    VariantInit(&va);
    VariantInit(&vb);
    va.vt = vb.vt = VT_I2;
    va.iVal = 5;
    vb.iVal = 6;
    VARIANT wa, wb;
    // References to variants, as a script engine passes its variables.
    wa.vt = wb.vt = VT_BYREF | VT_VARIANT;
    wa.pvarVal = &va;
    wb.pvarVal = &vb;
    Call variants;
    Invoke(d(), kSwap, DISPATCH_METHOD, {wa, wb}, variants);
    EXPECT_EQ(variants.hr, S_OK) << variants.description();
    EXPECT_EQ(va.iVal, 6);
    EXPECT_EQ(vb.iVal, 5);
    // Of another kind: converted on the way in, the member's kind on the way out.
    va.vt = VT_I4;
    va.lVal = 8;
    Variant text(L"9");
    // VariantCopy clears vb's old content before copying the string in.
    VariantCopy(&vb, text.get());
    Call converted;
    Invoke(d(), kSwap, DISPATCH_METHOD, {wa, wb}, converted);
    EXPECT_EQ(converted.hr, S_OK) << converted.description();
    EXPECT_EQ(va.vt, VT_I2);
    EXPECT_EQ(va.iVal, 9);
    EXPECT_EQ(vb.vt, VT_I2);
    EXPECT_EQ(vb.iVal, 8);
    // For parameters by value, the variant's value.
    VariantCopy(&va, text.get());
    Call sum;
    Invoke(d(), kAdd, DISPATCH_METHOD, {wa, wb}, sum);
    EXPECT_EQ(sum.hr, S_OK) << sum.description();
    EXPECT_EQ(sum.result.ToLong(), 17);
    // Frees the BSTR that either variant may still hold.
    VariantClear(&va);
    VariantClear(&vb);

    Call values;   // values are accepted too; nothing comes back
    // Swap accepts values by value; the changed values have no way back to the caller.
    Invoke(d(), kSwap, DISPATCH_METHOD, {*Variant(3L).get(), *Variant(4L).get()}, values);
    EXPECT_EQ(values.hr, S_OK);
}

TEST_F(DispatchTest, FailuresAreDispatchErrorsWithErrorInfo) {
    Call fail;
    Variant text(L"boom");
    Invoke(d(), kFail, DISPATCH_METHOD, {*text.get()}, fail);
    EXPECT_EQ(fail.hr, DISP_E_EXCEPTION);
    // The error raised by Fail comes back as the exception's scode.
    EXPECT_EQ(fail.excep.scode, kFailError);
    EXPECT_EQ(fail.description(), L"boom");
    Ptr<IErrorInfo> info;
    // GetErrorInfo takes the thread's error object, so it is read only once.
    ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
    BSTR desc = nullptr;
    info->GetDescription(&desc);
    EXPECT_STREQ(desc, L"boom");
    SysFreeString(desc);

    Ptr<ISupportErrorInfo> support = control_.As<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(support);
    // Error information is supported on the control's own interface, kIid.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(kIid), S_OK);

    // Interval outside 0..65535 is refused and the old value kept.
    ASSERT_EQ(Put(d(), kInterval, Variant(0L)), S_OK);
    // -1 lies below and 65536 and 70000 above the range 0..65535.
    for (long bad : {-1L, 65536L, 70000L}) {
        Call c;
        EXPECT_EQ(Put(d(), kInterval, Variant(bad), &c), DISP_E_EXCEPTION) << bad;
        EXPECT_EQ(c.excep.scode, CTL_E_INVALIDPROPERTYVALUE) << bad;
    }
    EXPECT_EQ(Get(d(), kInterval).ToLong(), 0);

    Call mismatch;
    // Text that is no number fails with DISP_E_TYPEMISMATCH returned directly, not as an
    // exception.
    EXPECT_EQ(Put(d(), kValue, Variant(L"abc"), &mismatch), DISP_E_TYPEMISMATCH);
    Call member;
    // A member ID that the library does not describe.
    Invoke(d(), 0x600300FF, DISPATCH_METHOD, {}, member);
    EXPECT_EQ(member.hr, DISP_E_MEMBERNOTFOUND);
    Call count;
    Invoke(d(), kSwap, DISPATCH_METHOD, {*Variant(1L).get()}, count);
    // Swap takes two arguments; one is too few.
    EXPECT_EQ(count.hr, DISP_E_BADPARAMCOUNT);
    Call readOnly;
    // Text has no put, so putting it finds no member.
    EXPECT_EQ(Put(d(), kText, Variant(L"x"), &readOnly), DISP_E_MEMBERNOTFOUND);
}

TEST_F(DispatchTest, RecordsTravelThroughIRecordInfo) {
    Call make;
    Variant label(L"here");
    Invoke(d(), kMakePoint, DISPATCH_METHOD, {*Variant(3L).get(), *Variant(4L).get(), *label.get()}, make);
    ASSERT_EQ(make.hr, S_OK) << make.description();
    ASSERT_EQ(make.result.vt(), VT_RECORD);
    // The record is owned by make's result and stays valid while make lives.
    const VARIANT* r = make.result.get();
    GUID guid{};
    r->pRecInfo->GetGuid(&guid);
    EXPECT_EQ(guid, kPointRecord);
    // pvRecord points at the record's data, laid out as Point.
    auto* p = static_cast<Point*>(r->pvRecord);
    EXPECT_EQ(p->X, 3);
    EXPECT_EQ(p->Y, 4);
    EXPECT_STREQ(p->Label, L"here");

    // By reference: the member moves the caller's record.
    Point mine{10, 20, SysAllocString(L"mine")};
    VARIANT ref;
    ref.vt = VT_RECORD | VT_BYREF;
    ref.pvRecord = &mine;
    // The record info is borrowed from make's result, which is still alive.
    ref.pRecInfo = r->pRecInfo;
    Call offset;
    Invoke(d(), kOffset, DISPATCH_METHOD, {ref, *Variant(5L).get()}, offset);
    EXPECT_EQ(offset.hr, S_OK) << offset.description();
    EXPECT_EQ(mine.X, 15);
    // Offset moves only the coordinates and leaves the Label string alone.
    EXPECT_STREQ(mine.Label, L"mine");
    SysFreeString(mine.Label);
}

// A member with a record and a number by reference, described by a type
// library made here: HRESULT Move([in, out] Pair* p, [in, out] long* by).
struct Pair {
    // Two LONG fields at offsets 0 and 4, as the record type below describes them.
    LONG a, b;
};
// Lives on the stack: the reference counts are fixed and QueryInterface refuses everything, since
// only the vtable is used.
class Mover : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // The first method after IUnknown's three, matching the function at index 0 of the built
    // interface; it adds *by to p->a and writes the new a back into *by.
    virtual HRESULT STDMETHODCALLTYPE Move(Pair* p, LONG* by) {
        p->a += *by;
        *by = p->a;
        return S_OK;
    }
};

// Builds an in-memory type library with a Pair record and an IMover interface; each step returns
// its failing HRESULT.
HRESULT MakeMoverTypes(ITypeInfo** mover, IRecordInfo** pair) {
    Ptr<ICreateTypeLib2> lib;
    // The library is given a file name but is not saved here.
    HRESULT hr = CreateTypeLib2(SYS_WIN64, const_cast<LPOLESTR>(L"mover.tlb"), lib.Put());
    if (FAILED(hr)) return hr;
    lib->SetGuid({0x5c1e0a10, 0x2b7d, 0x4c3e, {0x9a, 0x41, 0x10, 0x22, 0x33, 0x44, 0x55, 0x01}});
    Ptr<ICreateTypeInfo> rec;
    if (FAILED(hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(L"Pair"), TKIND_RECORD, rec.Put()))) return hr;
    rec->SetGuid({0x5c1e0a10, 0x2b7d, 0x4c3e, {0x9a, 0x41, 0x10, 0x22, 0x33, 0x44, 0x55, 0x02}});
    const wchar_t* fields[] = {L"A", L"B"};
    for (UINT i = 0; i < 2; ++i) {
        VARDESC v{};
        v.memid = static_cast<MEMBERID>(i);
        v.varkind = VAR_PERINSTANCE;
        // Fields at offsets 0 and 4, as in Pair.
        v.oInst = i * sizeof(LONG);
        v.elemdescVar.tdesc.vt = VT_I4;
        if (FAILED(hr = rec->AddVarDesc(i, &v))) return hr;
        rec->SetVarName(i, const_cast<LPOLESTR>(fields[i]));
    }
    // LayOut computes the record's size and offsets before its type info and record info are
    // taken.
    if (FAILED(hr = rec->LayOut())) return hr;
    Ptr<ITypeInfo> recInfo = rec.As<ITypeInfo>(IID_ITypeInfo);
    if (!recInfo) return E_NOINTERFACE;
    // The record info handed to the caller comes from the laid-out record.
    if (FAILED(hr = GetRecordInfoFromTypeInfo(recInfo.get(), pair))) return hr;

    Ptr<ICreateTypeInfo> itf;
    if (FAILED(hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(L"IMover"), TKIND_INTERFACE, itf.Put()))) return hr;
    itf->SetGuid({0x5c1e0a10, 0x2b7d, 0x4c3e, {0x9a, 0x41, 0x10, 0x22, 0x33, 0x44, 0x55, 0x03}});
    Ptr<ITypeLib> stdole;
    Ptr<ITypeInfo> unknown;
    HREFTYPE unknownRef = 0, pairRef = 0;
    // IUnknown is taken from stdole2 as the base of IMover; AddRefTypeInfo gives the references
    // used for the base and for the record parameter.
    if (FAILED(hr = LoadTypeLib(L"stdole2.tlb", stdole.Put())) ||
        FAILED(hr = stdole->GetTypeInfoOfGuid(IID_IUnknown, unknown.Put())) ||
        FAILED(hr = itf->AddRefTypeInfo(unknown.get(), &unknownRef)) || FAILED(hr = itf->AddImplType(0, unknownRef)) ||
        FAILED(hr = itf->AddRefTypeInfo(recInfo.get(), &pairRef)))
        return hr;
    TYPEDESC pairType{}, longType{};
    pairType.vt = VT_USERDEFINED;
    pairType.hreftype = pairRef;
    longType.vt = VT_I4;
    ELEMDESC params[2] = {};
    // Both parameters are pointers, [in, out]: one to the Pair record, one to a LONG.
    params[0].tdesc.vt = params[1].tdesc.vt = VT_PTR;
    params[0].tdesc.lptdesc = &pairType;
    params[1].tdesc.lptdesc = &longType;
    params[0].paramdesc.wParamFlags = params[1].paramdesc.wParamFlags = PARAMFLAG_FIN | PARAMFLAG_FOUT;
    FUNCDESC f{};
    f.memid = 1;
    // FUNC_PUREVIRTUAL with CC_STDCALL marks a vtable call; index 0 is the first slot after the
    // base's methods.
    f.funckind = FUNC_PUREVIRTUAL;
    f.invkind = INVOKE_FUNC;
    f.callconv = CC_STDCALL;
    f.cParams = 2;
    f.lprgelemdescParam = params;
    f.elemdescFunc.tdesc.vt = VT_HRESULT;
    if (FAILED(hr = itf->AddFuncDesc(0, &f))) return hr;
    // The function's name comes first, then one name per parameter.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Move"), const_cast<LPOLESTR>(L"p"), const_cast<LPOLESTR>(L"by")};
    if (FAILED(hr = itf->SetFuncAndParamNames(0, names, 3)) || FAILED(hr = itf->LayOut())) return hr;
    // The caller gets the interface as ITypeInfo and owns that reference.
    return itf->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(mover));
}

// Beside a record, a script's variable (a reference to a variant) reaches a
// by-reference parameter and takes back what the member wrote, converted or not.
TEST(RecordMember, VariablesBesideARecordComeBackToTheCaller) {
    Ptr<ITypeInfo> info;
    Ptr<IRecordInfo> pairInfo;
    ASSERT_EQ(MakeMoverTypes(info.Put(), pairInfo.Put()), S_OK);
    // The variable starts as a long, a short or a string; each case must end the same way.
    const Variant given[] = {Variant(5L), Variant(static_cast<short>(5)), Variant(L"5")};
    for (const Variant& g : given) {
        SCOPED_TRACE(g.vt());
        Mover mover;
        Pair pair{10, 0};
        Variant variable(g);
        // Arguments are stored last parameter first: args[0] is by, args[1] is p.
        VARIANTARG args[2];
        args[0].vt = VT_BYREF | VT_VARIANT;
        args[0].pvarVal = variable.get();
        args[1].vt = VT_BYREF | VT_RECORD;
        args[1].pvRecord = &pair;
        args[1].pRecInfo = pairInfo.get();
        // No named arguments.
        DISPPARAMS dp{args, nullptr, 2, 0};
        EXCEPINFO excep{};
        UINT argErr = 0;
        // The call is driven only by the built type info, with the Mover as the object.
        EXPECT_EQ(rt::com::InvokeTypeInfo(info.get(), static_cast<IUnknown*>(&mover), 1, DISPATCH_METHOD, &dp,
                                          nullptr, &excep, &argErr),
                  S_OK);
        // 10 + 5 = 15, written into the caller's record.
        EXPECT_EQ(pair.a, 15);
        // The variable takes back the member's type, VT_I4, whatever type it arrived with.
        EXPECT_EQ(variable.vt(), VT_I4);
        EXPECT_EQ(variable.get()->lVal, 15);
    }
}

TEST_F(DispatchTest, ClassInfoNamesTheCoclassAndItsEvents) {
    Ptr<IProvideClassInfo2> pci = control_.As<IProvideClassInfo2>(IID_IProvideClassInfo2);
    ASSERT_TRUE(pci);
    Ptr<ITypeInfo> cls;
    ASSERT_EQ(pci->GetClassInfo(cls.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    cls->GetTypeAttr(&attr);
    EXPECT_EQ(attr->guid, kClsid);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    cls->ReleaseTypeAttr(attr);
    GUID events{};
    // The default source interface is the control's event interface.
    ASSERT_EQ(pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_EQ(events, kEvents);

    UINT n = 0;
    EXPECT_EQ(d()->GetTypeInfoCount(&n), S_OK);
    // One type info: the control's dual interface.
    EXPECT_EQ(n, 1u);
    Ptr<ITypeInfo> info;
    ASSERT_EQ(d()->GetTypeInfo(0, 0, info.Put()), S_OK);
    info->GetTypeAttr(&attr);
    EXPECT_EQ(attr->guid, kIid);
    info->ReleaseTypeAttr(attr);
}

TEST(PlainObject, ADualClassWithoutControlWorksLateBound) {
    Server server;
    Ptr<IDispatch> item = server.Create(kItemClsid);
    ASSERT_TRUE(item);
    const DISPID name = IdOf(item.get(), L"name");
    // The property's member ID as the type library gives it.
    ASSERT_EQ(name, 0x68030000);
    ASSERT_EQ(Put(item.get(), name, Variant(L"first")), S_OK);
    EXPECT_EQ(Get(item.get(), name).ToString(), L"first");

    Ptr<IProvideClassInfo> pci = item.As<IProvideClassInfo>(IID_IProvideClassInfo);
    ASSERT_TRUE(pci);
    Ptr<ITypeInfo> cls;
    ASSERT_EQ(pci->GetClassInfo(cls.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    cls->GetTypeAttr(&attr);
    EXPECT_EQ(attr->guid, kItemClsid);
    cls->ReleaseTypeAttr(attr);
    // Without the control protocol the object exposes no IOleObject.
    EXPECT_FALSE(item.As<IOleObject>(IID_IOleObject)) << "no control protocol";

    // While references to objects from the server are held, DllCanUnloadNow answers S_FALSE.
    auto canUnload = server.Export<HRESULT(WINAPI*)()>("DllCanUnloadNow");
    EXPECT_EQ(canUnload(), S_FALSE);
    // All three references are dropped before the server reports it can be unloaded.
    cls.Reset();
    pci.Reset();
    item.Reset();
    EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
