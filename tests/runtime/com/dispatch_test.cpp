// Late-bound calls on a control: IDispatch driven by the server's own type
// library (names, conversions, optional and by-reference arguments, errors,
// records, class information).
#include <gtest/gtest.h>

#include "tests/runtime/control/testctl/testctl_client.h"

namespace {

using namespace testctl;

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server_.module(), nullptr);
        control_ = server_.Create();
        ASSERT_TRUE(control_);
    }
    void TearDown() override {
        control_.Reset();
        server_.Journal();
    }
    IDispatch* d() { return control_.get(); }

    Server server_;
    Ptr<IDispatch> control_;
};

TEST_F(DispatchTest, NamesAreFoundWithoutRegardToCase) {
    for (const wchar_t* name : {L"Value", L"value", L"VALUE", L"vAlUe"})
        EXPECT_EQ(IdOf(d(), name), kValue) << name;
    EXPECT_EQ(IdOf(d(), L"add"), kAdd);

    LPOLESTR names[] = {const_cast<LPOLESTR>(L"ADD"), const_cast<LPOLESTR>(L"B")};
    DISPID ids[2] = {};
    ASSERT_EQ(d()->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], kAdd);
    EXPECT_EQ(ids[1], 1) << "a parameter name gives its position";

    LPOLESTR unknown = const_cast<LPOLESTR>(L"NoSuchMember");
    DISPID id = 0;
    EXPECT_EQ(d()->GetIDsOfNames(IID_NULL, &unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

// Values put through a by-reference Let parameter, with conversions.
struct PutCase {
    DISPID id;
    Variant value;
    const wchar_t* expected;   // the property read back, as text
};

TEST_F(DispatchTest, ValuesReachByReferenceLetParametersWithConversion) {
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
        EXPECT_EQ(Put(d(), c.id, c.value, &call), S_OK) << c.expected << " " << call.description();
        EXPECT_EQ(Get(d(), c.id).ToString(), c.expected);
    }

    // A caller that passes a reference reaches the same member.
    long v = 99;
    VARIANT ref;
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &v;
    EXPECT_EQ(Put(d(), kValue, Variant(ref)), S_OK);
    EXPECT_EQ(Get(d(), kValue).ToLong(), 99);
}

TEST_F(DispatchTest, OptionalArgumentsTakeTheirDefaults) {
    Call a;
    Invoke(d(), kAdd, DISPATCH_METHOD, {*Variant(5L).get()}, a);
    EXPECT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.result.ToLong(), 15) << "b defaults to 10";

    Call b;
    Variant x(L"3"), y(L"4");
    Invoke(d(), kAdd, DISPATCH_METHOD, {*x.get(), *y.get()}, b);
    EXPECT_EQ(b.result.ToLong(), 7) << "strings convert";

    Call named;   // b by name
    Invoke(d(), kAdd, DISPATCH_METHOD, {*Variant(1L).get(), *Variant(2L).get()}, named, {1, 0});
    EXPECT_EQ(named.hr, S_OK);
    EXPECT_EQ(named.result.ToLong(), 3);

    Call missing;
    Variant one(1.5), none = Variant::Missing();
    Invoke(d(), kDescribe, DISPATCH_METHOD, {*one.get(), *none.get()}, missing);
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
    VariantInit(&va);
    VariantInit(&vb);
    va.vt = vb.vt = VT_I2;
    va.iVal = 5;
    vb.iVal = 6;
    VARIANT wa, wb;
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
    VariantClear(&va);
    VariantClear(&vb);

    Call values;   // values are accepted too; nothing comes back
    Invoke(d(), kSwap, DISPATCH_METHOD, {*Variant(3L).get(), *Variant(4L).get()}, values);
    EXPECT_EQ(values.hr, S_OK);
}

TEST_F(DispatchTest, FailuresAreDispatchErrorsWithErrorInfo) {
    Call fail;
    Variant text(L"boom");
    Invoke(d(), kFail, DISPATCH_METHOD, {*text.get()}, fail);
    EXPECT_EQ(fail.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(fail.excep.scode, kFailError);
    EXPECT_EQ(fail.description(), L"boom");
    Ptr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
    BSTR desc = nullptr;
    info->GetDescription(&desc);
    EXPECT_STREQ(desc, L"boom");
    SysFreeString(desc);

    Ptr<ISupportErrorInfo> support = control_.As<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(kIid), S_OK);

    // Interval outside 0..65535 is refused and the old value kept.
    ASSERT_EQ(Put(d(), kInterval, Variant(0L)), S_OK);
    for (long bad : {-1L, 65536L, 70000L}) {
        Call c;
        EXPECT_EQ(Put(d(), kInterval, Variant(bad), &c), DISP_E_EXCEPTION) << bad;
        EXPECT_EQ(c.excep.scode, CTL_E_INVALIDPROPERTYVALUE) << bad;
    }
    EXPECT_EQ(Get(d(), kInterval).ToLong(), 0);

    Call mismatch;
    EXPECT_EQ(Put(d(), kValue, Variant(L"abc"), &mismatch), DISP_E_TYPEMISMATCH);
    Call member;
    Invoke(d(), 0x600300FF, DISPATCH_METHOD, {}, member);
    EXPECT_EQ(member.hr, DISP_E_MEMBERNOTFOUND);
    Call count;
    Invoke(d(), kSwap, DISPATCH_METHOD, {*Variant(1L).get()}, count);
    EXPECT_EQ(count.hr, DISP_E_BADPARAMCOUNT);
    Call readOnly;
    EXPECT_EQ(Put(d(), kText, Variant(L"x"), &readOnly), DISP_E_MEMBERNOTFOUND);
}

TEST_F(DispatchTest, RecordsTravelThroughIRecordInfo) {
    Call make;
    Variant label(L"here");
    Invoke(d(), kMakePoint, DISPATCH_METHOD, {*Variant(3L).get(), *Variant(4L).get(), *label.get()}, make);
    ASSERT_EQ(make.hr, S_OK) << make.description();
    ASSERT_EQ(make.result.vt(), VT_RECORD);
    const VARIANT* r = make.result.get();
    GUID guid{};
    r->pRecInfo->GetGuid(&guid);
    EXPECT_EQ(guid, kPointRecord);
    auto* p = static_cast<Point*>(r->pvRecord);
    EXPECT_EQ(p->X, 3);
    EXPECT_EQ(p->Y, 4);
    EXPECT_STREQ(p->Label, L"here");

    // By reference: the member moves the caller's record.
    Point mine{10, 20, SysAllocString(L"mine")};
    VARIANT ref;
    ref.vt = VT_RECORD | VT_BYREF;
    ref.pvRecord = &mine;
    ref.pRecInfo = r->pRecInfo;
    Call offset;
    Invoke(d(), kOffset, DISPATCH_METHOD, {ref, *Variant(5L).get()}, offset);
    EXPECT_EQ(offset.hr, S_OK) << offset.description();
    EXPECT_EQ(mine.X, 15);
    EXPECT_STREQ(mine.Label, L"mine");
    SysFreeString(mine.Label);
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
    ASSERT_EQ(pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_EQ(events, kEvents);

    UINT n = 0;
    EXPECT_EQ(d()->GetTypeInfoCount(&n), S_OK);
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
    EXPECT_FALSE(item.As<IOleObject>(IID_IOleObject)) << "no control protocol";

    auto canUnload = server.Export<HRESULT(WINAPI*)()>("DllCanUnloadNow");
    EXPECT_EQ(canUnload(), S_FALSE);
    cls.Reset();
    pci.Reset();
    item.Reset();
    EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
