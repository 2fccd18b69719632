// Events through connection points: several sinks, synchronous calls,
// by-reference arguments read back, the control alive while it raises.
#include <gtest/gtest.h>

#include "tests/runtime/control/testctl/testctl_client.h"

namespace {

using namespace testctl;

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server_.module(), nullptr);
        control_ = server_.Create();
        ASSERT_TRUE(control_);
        server_.Journal();
    }
    void TearDown() override {
        control_.Reset();
        server_.Journal();
    }
    long RaiseChange(long value) {
        Call c;
        Invoke(control_.get(), kRaise, DISPATCH_METHOD, {*Variant(value).get()}, c);
        EXPECT_EQ(c.hr, S_OK);
        return c.result.ToLong();
    }

    Server server_;
    Ptr<IDispatch> control_;
};

// Writes into the first by-reference Long argument.
Sink::Handler SetLong(std::function<long(long)> fn) {
    return [fn](DISPID, DISPPARAMS& p) {
        VARIANT& v = p.rgvarg[p.cArgs - 1];
        if (v.vt == (VT_BYREF | VT_I4)) *v.plVal = fn(*v.plVal);
    };
}

TEST_F(EventsTest, EverySinkRunsInOrderAndSeesThePreviousWrite) {
    Ptr<Sink> doubler = Sink::Make(SetLong([](long v) { return v * 2; }));
    Ptr<Sink> adder = Sink::Make(SetLong([](long v) { return v + 1; }));
    ASSERT_EQ(doubler->Connect(control_.get()), S_OK);
    ASSERT_EQ(adder->Connect(control_.get()), S_OK);

    EXPECT_EQ(RaiseChange(5), 11) << "the control reads the final value back";
    ASSERT_EQ(adder->events.size(), 1u);
    EXPECT_EQ(adder->events[0].id, kEvChange);
    EXPECT_EQ(adder->events[0].args[0].ToLong(), 10) << "the second sink saw the first's write";

    doubler->Disconnect();
    EXPECT_EQ(RaiseChange(5), 6);
    EXPECT_EQ(doubler->events.size(), 1u) << "a disconnected sink is not called";
    adder->Disconnect();
    EXPECT_EQ(RaiseChange(5), 5);
}

TEST_F(EventsTest, FrozenEventsAreNotRaised) {
    Ptr<Sink> sink = Sink::Make();
    ASSERT_EQ(sink->Connect(control_.get()), S_OK);
    Ptr<IOleControl> oc = control_.As<IOleControl>(IID_IOleControl);
    ASSERT_EQ(oc->FreezeEvents(TRUE), S_OK);
    ASSERT_EQ(oc->FreezeEvents(TRUE), S_OK);
    RaiseChange(1);
    ASSERT_EQ(oc->FreezeEvents(FALSE), S_OK);
    RaiseChange(2);
    EXPECT_TRUE(sink->events.empty()) << "frozen twice, thawed once";
    ASSERT_EQ(oc->FreezeEvents(FALSE), S_OK);
    RaiseChange(3);
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].args[0].ToLong(), 3);
    sink->Disconnect();
}

TEST_F(EventsTest, TheControlStaysAliveWhileAHandlerReleasesIt) {
    IDispatch* raw = control_.Detach();   // the handler drops the last reference
    Ptr<Sink> releaser = Sink::Make([raw](DISPID, DISPPARAMS&) { raw->Release(); });
    Ptr<Sink> second = Sink::Make();
    ASSERT_EQ(releaser->Connect(raw), S_OK);
    ASSERT_EQ(second->Connect(raw), S_OK);
    raw->AddRef();   // the call's own reference
    Call c;
    Invoke(raw, kRaise, DISPATCH_METHOD, {*Variant(1L).get()}, c);
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_EQ(second->events.size(), 1u) << "the event went on to the next sink";
    EXPECT_EQ(server_.Journal().find(L"Terminate"), std::wstring::npos) << "ended during the event";
    releaser->Disconnect();
    second->Disconnect();
    raw->Release();
    EXPECT_NE(server_.Journal().find(L"Terminate"), std::wstring::npos);
}

TEST_F(EventsTest, ConnectionPointsAnswerForTheirInterfacesOnly) {
    Ptr<IConnectionPointContainer> cpc = control_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ASSERT_TRUE(cpc);
    Ptr<IConnectionPoint> cp;
    ASSERT_EQ(cpc->FindConnectionPoint(kEvents, cp.Put()), S_OK);
    IID iid{};
    cp->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, kEvents);
    Ptr<IConnectionPoint> none;
    EXPECT_EQ(cpc->FindConnectionPoint(IID_IOleObject, none.Put()), CONNECT_E_NOCONNECTION);

    // A sink without IDispatch cannot connect; a wrong cookie is refused.
    class Plain final : public IUnknown {
    public:
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
            *ppv = riid == IID_IUnknown ? this : nullptr;
            return *ppv ? S_OK : E_NOINTERFACE;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return 2; }
        STDMETHODIMP_(ULONG) Release() override { return 1; }
    } plain;
    DWORD cookie = 1;
    EXPECT_EQ(cp->Advise(&plain, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(cp->Unadvise(12345), CONNECT_E_NOCONNECTION);
}

// IPropertyNotifySink: the container hears PropertyChanged by DISPID.
class NotifySink final : public IPropertyNotifySink {
public:
    std::vector<DISPID> changed;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnChanged(DISPID id) override {
        changed.push_back(id);
        return S_OK;
    }
    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }
};

TEST_F(EventsTest, PropertyChangedReachesTheContainerAndMarksDirty) {
    Ptr<IConnectionPointContainer> cpc = control_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    Ptr<IConnectionPoint> cp;
    ASSERT_EQ(cpc->FindConnectionPoint(IID_IPropertyNotifySink, cp.Put()), S_OK);
    NotifySink sink;
    DWORD cookie = 0;
    ASSERT_EQ(cp->Advise(&sink, &cookie), S_OK);
    Ptr<IPersistStreamInit> persist = control_.As<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    ASSERT_EQ(Put(control_.get(), kValue, Variant(3L)), S_OK);
    ASSERT_EQ(Put(control_.get(), kCaption, Variant(L"c")), S_OK);
    EXPECT_EQ(sink.changed, (std::vector<DISPID>{kValue, kCaption}));
    EXPECT_EQ(persist->IsDirty(), S_OK);
    cp->Unadvise(cookie);
}

}  // namespace
