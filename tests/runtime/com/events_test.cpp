// Events through connection points: several sinks, synchronous calls,
// by-reference arguments read back, the control alive while it raises,
// and the enumerators of points and connections.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/runtime/control/testctl/testctl_client.h"

namespace {

using namespace testctl;

// Each test gets a fresh control from the test server. SetUp and TearDown read the journal and
// throw the result away, so a test's own journal checks start from what happened after SetUp.
class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs against a missing
        // module.
        ASSERT_NE(server_.module(), nullptr);
        control_ = server_.Create();
        ASSERT_TRUE(control_);
        server_.Journal();
    }
    void TearDown() override {
        control_.Reset();
        server_.Journal();
    }
    // Calls the control's kRaise method with one Long argument and returns what that method
    // returns. In these tests, that is the argument after every connected sink has had the chance
    // to change it by reference: for example, 5 comes back as 11 after a doubler and an adder.
    long RaiseChange(long value) {
        Call c;
        // The VARIANT is copied out of a temporary Variant, which lives until the end of this full
        // expression and so outlasts the Invoke call.
        Invoke(control_.get(), kRaise, DISPATCH_METHOD, {*Variant(value).get()}, c);
        EXPECT_EQ(c.hr, S_OK);
        return c.result.ToLong();
    }

    Server server_;
    Ptr<IDispatch> control_;
};

// Writes into the first by-reference Long argument.
Sink::Handler SetLong(std::function<long(long)> fn) {
    // IDispatch lays out arguments last-first in rgvarg, so the first argument sits at index cArgs
    // - 1.
    return [fn](DISPID, DISPPARAMS& p) {
        VARIANT& v = p.rgvarg[p.cArgs - 1];
        // Any other argument type is left as it is, so the handler does nothing for a by-value or
        // non-Long argument.
        if (v.vt == (VT_BYREF | VT_I4)) *v.plVal = fn(*v.plVal);
    };
}

// The sinks are connected doubler first and adder second. The expected numbers only hold if the
// control calls them in that order and hands each the same by-reference slot.
TEST_F(EventsTest, EverySinkRunsInOrderAndSeesThePreviousWrite) {
    Ptr<Sink> doubler = Sink::Make(SetLong([](long v) { return v * 2; }));
    Ptr<Sink> adder = Sink::Make(SetLong([](long v) { return v + 1; }));
    ASSERT_EQ(doubler->Connect(control_.get()), S_OK);
    ASSERT_EQ(adder->Connect(control_.get()), S_OK);

    // The first sink doubles 5 to 10, the second makes it 10 + 1 = 11, and the control returns
    // what the slot holds at the end.
    EXPECT_EQ(RaiseChange(5), 11) << "the control reads the final value back";
    ASSERT_EQ(adder->events.size(), 1u);
    EXPECT_EQ(adder->events[0].id, kEvChange);
    // The adder recorded 10, not 5, so its call saw the doubler's write.
    EXPECT_EQ(adder->events[0].args[0].ToLong(), 10) << "the second sink saw the first's write";

    doubler->Disconnect();
    // With only the adder left, 5 + 1 = 6.
    EXPECT_EQ(RaiseChange(5), 6);
    EXPECT_EQ(doubler->events.size(), 1u) << "a disconnected sink is not called";
    adder->Disconnect();
    // With no sinks left, the argument comes back unchanged.
    EXPECT_EQ(RaiseChange(5), 5);
}

// FreezeEvents nests: after two freezes, one thaw still leaves events frozen. Raises while frozen
// are dropped, not queued, since only the third raise gets recorded.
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
    // Detaching also leaves control_ empty, so TearDown's Reset releases nothing a second time.
    IDispatch* raw = control_.Detach();   // the handler drops the last reference
    // The handler releases once per event, and this test raises exactly one, so it drops exactly
    // the detached reference.
    Ptr<Sink> releaser = Sink::Make([raw](DISPID, DISPPARAMS&) { raw->Release(); });
    Ptr<Sink> second = Sink::Make();
    ASSERT_EQ(releaser->Connect(raw), S_OK);
    ASSERT_EQ(second->Connect(raw), S_OK);
    // This reference keeps the count above zero after the handler's Release; the final Release
    // below takes it away.
    raw->AddRef();   // the call's own reference
    Call c;
    Invoke(raw, kRaise, DISPATCH_METHOD, {*Variant(1L).get()}, c);
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_EQ(second->events.size(), 1u) << "the event went on to the next sink";
    EXPECT_EQ(server_.Journal().find(L"Terminate"), std::wstring::npos) << "ended during the event";
    releaser->Disconnect();
    second->Disconnect();
    // This releases the last reference, so Terminate only shows up after this call.
    raw->Release();
    EXPECT_NE(server_.Journal().find(L"Terminate"), std::wstring::npos);
}

// Checks that the container finds a point only for an interface the control raises, and that
// Advise and Unadvise refuse bad input.
TEST_F(EventsTest, ConnectionPointsAnswerForTheirInterfacesOnly) {
    Ptr<IConnectionPointContainer> cpc = control_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ASSERT_TRUE(cpc);
    Ptr<IConnectionPoint> cp;
    ASSERT_EQ(cpc->FindConnectionPoint(kEvents, cp.Put()), S_OK);
    IID iid{};
    cp->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, kEvents);
    Ptr<IConnectionPoint> none;
    // IID_IOleObject is not an event interface of this control, so no point is found for it.
    EXPECT_EQ(cpc->FindConnectionPoint(IID_IOleObject, none.Put()), CONNECT_E_NOCONNECTION);

    // A sink without IDispatch cannot connect; a wrong cookie is refused.
    class Plain final : public IUnknown {
    public:
        // Answers only IID_IUnknown, so the query for IDispatch inside Advise fails.
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
            *ppv = riid == IID_IUnknown ? this : nullptr;
            return *ppv ? S_OK : E_NOINTERFACE;
        }
        // The counts are fixed because the object lives on the stack and must never be freed
        // through Release.
        STDMETHODIMP_(ULONG) AddRef() override { return 2; }
        STDMETHODIMP_(ULONG) Release() override { return 1; }
    } plain;
    // Starting the cookie at 1 lets the next check show that a failed Advise writes 0 into it.
    DWORD cookie = 1;
    EXPECT_EQ(cp->Advise(&plain, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    // This point never issued cookie 12345.
    EXPECT_EQ(cp->Unadvise(12345), CONNECT_E_NOCONNECTION);
}

// IPropertyNotifySink: the container hears PropertyChanged by DISPID.
class NotifySink final : public IPropertyNotifySink {
public:
    // Holds the DISPIDs passed to OnChanged, in the order they arrived.
    std::vector<DISPID> changed;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the sink is a local object; nothing is ever freed through
    // Release.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnChanged(DISPID id) override {
        changed.push_back(id);
        return S_OK;
    }
    // Approves every edit request, so this sink never vetoes a property write.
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
    // InitNew starts from a clean state, so the dirty flag is clear before the writes.
    ASSERT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    ASSERT_EQ(Put(control_.get(), kValue, Variant(3L)), S_OK);
    ASSERT_EQ(Put(control_.get(), kCaption, Variant(L"c")), S_OK);
    // Each property write notifies the sink with that property's DISPID, in write order, and also
    // sets the dirty flag.
    EXPECT_EQ(sink.changed, (std::vector<DISPID>{kValue, kCaption}));
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // Unadvised before the local sink goes out of scope, so the point is not left holding its
    // address.
    cp->Unadvise(cookie);
}

// The current reference count of a COM object.
ULONG RefsOf(IUnknown* p) {
    // Adding and then releasing one reference leaves the count as it was and returns it, provided
    // the object's Release returns its true count.
    p->AddRef();
    return p->Release();
}

// Walks an enumerator through Next, Skip, Reset and Clone; `key` names an
// item, `drop` releases what Next handed out. `want` is the full list.
template <typename Enum, typename Item, typename Key, typename KeyFn, typename DropFn>
void CheckEnumeratorProtocol(Enum* e, const std::vector<Key>& want, KeyFn key, DropFn drop) {
    // With n items expected, asking for n + 2 checks that Next stops at the end and reports that
    // with S_FALSE; the buffer has n + 2 slots so the request fits.
    const ULONG n = static_cast<ULONG>(want.size());
    std::vector<Item> items(n + 2);
    // A value Next must overwrite, so the count check proves it wrote got.
    ULONG got = 99;
    // More than there are: all of them and S_FALSE; then nothing.
    ASSERT_EQ(e->Next(n + 2, items.data(), &got), S_FALSE);
    ASSERT_EQ(got, n);
    std::vector<Key> keys;
    for (ULONG i = 0; i < got; ++i) {
        keys.push_back(key(items[i]));
        // Each item handed out carries a reference, and drop releases it once its key has been
        // read.
        drop(items[i]);
    }
    EXPECT_EQ(keys, want);
    // The enumerator is now at the end, so Next yields nothing and returns S_FALSE.
    EXPECT_EQ(e->Next(1, items.data(), &got), S_FALSE);
    EXPECT_EQ(got, 0u);

    // run is a plain function pointer, which the captureless lambdas below convert to.
    struct Step {
        const char* what;
        HRESULT (*run)(Enum*);
        HRESULT hr;
    };
    // Skip(100) goes past the end and returns S_FALSE. Skip(1) after a Reset returns S_OK and
    // leaves the position at the second item, which is where the clone starts.
    const Step steps[] = {
        {"Reset", [](Enum* x) { return x->Reset(); }, S_OK},
        {"Skip past the end", [](Enum* x) { return x->Skip(100); }, S_FALSE},
        {"Reset again", [](Enum* x) { return x->Reset(); }, S_OK},
        {"Skip one", [](Enum* x) { return x->Skip(1); }, S_OK},
    };
    for (const Step& s : steps) EXPECT_EQ(s.run(e), s.hr) << s.what;

    // A clone starts where its original stands and moves on its own.
    Ptr<Enum> clone;
    ASSERT_EQ(e->Clone(clone.Put()), S_OK);
    ASSERT_TRUE(clone);
    Item one{};
    // With n >= 2, the clone's first item is want[1], so it began at the original's position; with
    // fewer items there is nothing left and the call returns S_FALSE.
    ASSERT_EQ(clone->Next(1, &one, nullptr), n >= 2 ? S_OK : S_FALSE) << "one item: no count needed";
    if (n >= 2) {
        EXPECT_EQ(key(one), want[1]);
        drop(one);
    }
    // The original is still at the second item, so advancing the clone did not move it.
    ASSERT_EQ(e->Next(1, &one, &got), n >= 2 ? S_OK : S_FALSE);
    if (n >= 2) {
        EXPECT_EQ(key(one), want[1]) << "the original did not move with the clone";
        drop(one);
    }

    // Argument errors.
    EXPECT_EQ(e->Next(2, items.data(), nullptr), E_POINTER) << "two items need a count";
    EXPECT_EQ(e->Next(1, nullptr, &got), E_POINTER);
    EXPECT_EQ(e->Clone(nullptr), E_POINTER);
    Ptr<IUnknown> other;
    // An enumerator answers only for its own interfaces, so IDispatch is refused.
    EXPECT_EQ(e->QueryInterface(IID_IDispatch, other.PutVoid()), E_NOINTERFACE);
}

TEST_F(EventsTest, EnumConnectionPointsListsEachPointAndKeepsTheControlAlive) {
    Ptr<IConnectionPointContainer> cpc = control_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ASSERT_TRUE(cpc);
    EXPECT_EQ(cpc->EnumConnectionPoints(nullptr), E_POINTER);
    Ptr<IEnumConnectionPoints> points;
    ASSERT_EQ(cpc->EnumConnectionPoints(points.Put()), S_OK);
    ASSERT_TRUE(points);
    auto iidOf = [](IConnectionPoint* p) {
        IID iid{};
        p->GetConnectionInterface(&iid);
        return iid;
    };
    // The control has exactly these two points, events first and property notification second. The
    // drop lambda releases each point that Next returned.
    CheckEnumeratorProtocol<IEnumConnectionPoints, IConnectionPoint*, IID>(
        points.get(), {kEvents, IID_IPropertyNotifySink}, iidOf, [](IConnectionPoint* p) { p->Release(); });

    // The points are those FindConnectionPoint gives, and they connect.
    points->Reset();
    IConnectionPoint* first = nullptr;
    ASSERT_EQ(points->Next(1, &first, nullptr), S_OK);
    Ptr<IConnectionPoint> found;
    ASSERT_EQ(cpc->FindConnectionPoint(kEvents, found.Put()), S_OK);
    // The enumerated point is the same object FindConnectionPoint returns, compared by pointer.
    EXPECT_EQ(first, found.get());
    Ptr<IConnectionPointContainer> back;
    ASSERT_EQ(first->GetConnectionPointContainer(back.Put()), S_OK);
    // The point leads back to the very container it came from.
    EXPECT_EQ(back.get(), cpc.get());
    Ptr<Sink> sink = Sink::Make();
    DWORD cookie = 0;
    // The cast picks the Sink's IDispatch pointer to pass in as the sink.
    ASSERT_EQ(first->Advise(static_cast<IDispatch*>(sink.get()), &cookie), S_OK);
    RaiseChange(4);
    EXPECT_EQ(sink->ids(), (std::vector<DISPID>{kEvChange}));
    EXPECT_EQ(first->Unadvise(cookie), S_OK);
    // Releases the reference that Next handed out.
    first->Release();

    // The enumerator (and a point it gave out) holds the control.
    IConnectionPoint* held = nullptr;
    points->Reset();
    ASSERT_EQ(points->Next(1, &held, nullptr), S_OK);
    // From here, every other reference the test holds to the control goes away, leaving only the
    // enumerator and the held point.
    found.Reset();
    back.Reset();
    cpc.Reset();
    control_.Reset();
    EXPECT_EQ(server_.Journal().find(L"Terminate"), std::wstring::npos) << "ended while enumerated";
    points.Reset();
    EXPECT_EQ(server_.Journal().find(L"Terminate"), std::wstring::npos) << "ended while a point was out";
    // The held point was the last holder, so releasing it ends the control.
    held->Release();
    EXPECT_NE(server_.Journal().find(L"Terminate"), std::wstring::npos) << "never ended";
}

TEST_F(EventsTest, EnumConnectionsGivesASnapshotOfTheSinksWithAReferenceEach) {
    Ptr<IConnectionPointContainer> cpc = control_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    Ptr<IConnectionPoint> cp;
    ASSERT_EQ(cpc->FindConnectionPoint(kEvents, cp.Put()), S_OK);
    EXPECT_EQ(cp->EnumConnections(nullptr), E_POINTER);

    // No sinks: an empty list.
    Ptr<IEnumConnections> none;
    ASSERT_EQ(cp->EnumConnections(none.Put()), S_OK);
    CONNECTDATA cd{};
    // 7 is a count Next must overwrite with 0 on an empty list.
    ULONG got = 7;
    EXPECT_EQ(none->Next(1, &cd, &got), S_FALSE);
    EXPECT_EQ(got, 0u);
    // Nothing is written into cd when there is nothing to give.
    EXPECT_EQ(cd.pUnk, nullptr);

    Ptr<Sink> a = Sink::Make(), b = Sink::Make();
    DWORD ca = 0, cb = 0;
    ASSERT_EQ(cp->Advise(static_cast<IDispatch*>(a.get()), &ca), S_OK);
    ASSERT_EQ(cp->Advise(static_cast<IDispatch*>(b.get()), &cb), S_OK);
    // Each Advise hands out its own cookie.
    ASSERT_NE(ca, cb);
    Ptr<IEnumConnections> list;
    ASSERT_EQ(cp->EnumConnections(list.Put()), S_OK);
    // Connections come out in advise order, a then b; the drop lambda releases each item's sink
    // reference.
    CheckEnumeratorProtocol<IEnumConnections, CONNECTDATA, DWORD>(
        list.get(), {ca, cb}, [](const CONNECTDATA& c) { return c.dwCookie; },
        [](CONNECTDATA& c) { c.pUnk->Release(); });

    // Each item names its sink and carries a reference the caller releases.
    list->Reset();
    const ULONG before = RefsOf(b.get());
    CONNECTDATA two[2]{};
    ASSERT_EQ(list->Next(2, two, &got), S_OK);
    ASSERT_EQ(got, 2u);
    EXPECT_EQ(two[0].pUnk, static_cast<IUnknown*>(static_cast<IDispatch*>(a.get())));
    EXPECT_EQ(two[1].pUnk, static_cast<IUnknown*>(static_cast<IDispatch*>(b.get())));
    // Handing out b in a CONNECTDATA raised its count by one, and the two releases below bring it
    // back.
    EXPECT_EQ(RefsOf(b.get()), before + 1);
    two[0].pUnk->Release();
    two[1].pUnk->Release();
    EXPECT_EQ(RefsOf(b.get()), before);

    // A snapshot: an unadvised sink stays listed (and held) until the list goes.
    ASSERT_EQ(cp->Unadvise(cb), S_OK);
    list->Reset();
    // Skipping a leaves b as the next item.
    ASSERT_EQ(list->Skip(1), S_OK);
    ASSERT_EQ(list->Next(1, &cd, nullptr), S_OK);
    EXPECT_EQ(cd.dwCookie, cb);
    cd.pUnk->Release();
    EXPECT_GT(RefsOf(b.get()), 1u) << "the list holds the sink";
    list.Reset();
    EXPECT_EQ(RefsOf(b.get()), 1u) << "only the test holds it now";
    Ptr<IEnumConnections> fresh;
    ASSERT_EQ(cp->EnumConnections(fresh.Put()), S_OK);
    // A list made after the Unadvise holds only a, so asking for two gives one item and S_FALSE.
    ASSERT_EQ(fresh->Next(2, two, &got), S_FALSE);
    ASSERT_EQ(got, 1u);
    EXPECT_EQ(two[0].dwCookie, ca);
    two[0].pUnk->Release();
    ASSERT_EQ(cp->Unadvise(ca), S_OK);

    // A list is an object of the server: it keeps the module loaded.
    auto canUnload = server_.Export<HRESULT(WINAPI*)()>("DllCanUnloadNow");
    ASSERT_NE(canUnload, nullptr);
    Ptr<IEnumConnections> last;
    ASSERT_EQ(cp->EnumConnections(last.Put()), S_OK);
    // Every other reference into the server goes away here, so the last enumerator alone decides
    // the answer.
    fresh.Reset();
    none.Reset();
    cp.Reset();
    cpc.Reset();
    control_.Reset();
    EXPECT_EQ(canUnload(), S_FALSE);
    last.Reset();
    // With the last list gone nothing of the server is left, so the module may unload.
    EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
