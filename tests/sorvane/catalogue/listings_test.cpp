// The listings on a test form with just their controls, fake services and a
// fixture catalogue: the search form, the list buttons, the slider, the
// saved folders, the openers and the help panel.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "sorvane/catalogue/listings.h"
#include "sorvane/catalogue/statements.h"
#include "tests/runtime/data/temp_folder.h"
#include "tests/runtime/data/unusable_catalogues.h"
#include "tests/support/com_class.h"
#include "tests/support/fake_services.h"
#include "tests/support/test_paths.h"

using rt::data::Value;
using namespace sorvane::catalogue;
namespace forms = rt::forms;

namespace {

using Ids = std::vector<std::wstring>;

// The contact picture's fetch is kept for the test to answer; the clock
// stands a minute before midnight.
class FakeServices : public testsupport::FakeServices {
public:
    // Only the hour and minute are set; the date parts stay as the base fake leaves them. The
    // tests take that day to be 2026/12/14, and 23:59 puts any reading of today one minute before
    // the day ends.
    FakeServices() {
        now.wHour = 23;
        now.wMinute = 59;
    }
    // The fetch never completes on its own. The URL is recorded and the callback is kept, so the
    // test decides when, and whether, a picture arrives. The returned pointer serves only as a
    // handle; this fake never reads it.
    std::shared_ptr<void> LoadPictureFromUrl(const std::wstring& url, std::function<void(IPicture*)> done) override {
        fetched.push_back(url);
        pending = std::move(done);
        return std::make_shared<int>(0);
    }

    // Every URL asked for, in call order. It must stay empty when LoadContactPicture is called
    // without an address.
    std::vector<std::wstring> fetched;
    // Holds only the latest callback: a second fetch replaces the first, so calling pending
    // answers the most recent request.
    std::function<void(IPicture*)> pending;
};

// Records each paging call as text, so a test can compare the whole sequence in one expectation.
class FakePaging : public Paging {
public:
    explicit FakePaging(ModuleState& state) : state_(state) {}
    // Logs the listing's size at the moment of the reset. "reset 3" therefore proves the three
    // rows were in place before the paging was reset.
    void ResetPaging() override { calls.push_back(L"reset " + std::to_wstring(state_.ResultList.Count())); }
    void ShowPage() override { calls.push_back(L"show"); }
    void FocusGrid() override { calls.push_back(L"focus"); }
    std::vector<std::wstring> calls;

private:
    // The fixture declares state_ before paging_, so this reference is bound to a constructed
    // object and outlives the fake.
    ModuleState& state_;
};

// Kaldrien's text box, made known to COM in this process.
void UseKaldrienTextBox() {
    // The class id is registered for this process only. The static makes the registration happen
    // once per test run, however many tests call this.
    static const CLSID kTextBox = {0x8EBC368B, 0x5F12, 0x4E1B, {0x8F, 0x6D, 0xE9, 0xAA, 0xB4, 0x90, 0x18, 0xDA}};
    static const bool used = svtest::UseServerClass(L"Kaldrien.ocx", kTextBox);
    // A failed ASSERT in a void helper returns from the helper only. SetUp goes on, but the test
    // is already marked failed, and the message names the server file expected beside the test
    // executable.
    ASSERT_TRUE(used) << "Kaldrien.ocx beside the test";
}

// The form's controls come from the LISTINGS resource, so every control name used below must exist
// in that definition.
class TestForm : public forms::Form {
public:
    TestForm() : Form(forms::DefinitionFromResource(L"LISTINGS")) {}
};

// One catalogue row. The Value fields can hold Value() so that null columns are part of the
// fixture; the plain int flags cannot.
struct Entry {
    const wchar_t* id;
    const wchar_t* name;
    const wchar_t* type;
    const wchar_t* style;
    Value keywords;
    std::wstring picture;  // below the temporary folder
    // Flags are 0 or 1; entry 1 alone is a favourite and entry 2 alone is common, which the
    // list-button cases rely on.
    int favourite, common;
    // Material is a Value so that entry 4 can carry null. Null then falls out of both the "= 1"
    // and the "= 0" listings.
    Value material;
    Value lastUsed;
    Value complexity;
    Value added;
};

// gtest builds a new fixture for each test, so every test gets its own temporary folder, catalogue
// file and form.
class ListingsTest : public ::testing::Test {
public:
    void SetUp() override {
        UseKaldrienTextBox();
        forms::SetQuitWhenNoFormLeft(false);
        // The catalogue file lives in the test's own temporary folder; every path stored below is
        // built under that same folder.
        data1_.SetDatabaseName(root_ / L"mydata.mdb");
        // Dates are stored as yyyy/mm/dd text, so the date filters compare strings. Entry 4 holds
        // a last-used text that is not a date, entry 5 holds empty texts and entry 8 holds nulls.
        // The names cover a quote, % and _, a literal *, and ASCII case variants (Chair, chair).
        const Entry entries[] = {
            {L"1", L"红木椅", L"家具", L"欧式", L"木 桌", L"lib\\a.jpg", 1, 0, 0, L"2026/12/14", L"简单", L"2026/01/05"},
            {L"2", L"Chair", L"灯具", L"中式", L"木", L"lib\\sub\\b.jpg", 0, 1, 0, L"2026/12/07", L"一般", L"2025/12/31"},
            {L"3", L"O'Brien 50%_x", L"木材", L"材质", L"it's", L"lib2\\c.png", 0, 0, 1, L"2026/12/06", L"复杂",
             L"2026/01/01"},
            {L"4", L"chair", L"家具", L"美式", L"桌 木", L"other\\d.bmp", 0, 0, Value(), L"not a date", L"很复杂",
             L"2024/02/29"},
            {L"5", L"50X", L"装饰", L"欧式", Value(), L"lib\\e.jpg", 0, 0, 0, L"", L"简单", L""},
            {L"6", L"灯*", L"灯具", L"现代", L"a%b_c", L"other\\f.jpg", 0, 0, 1, L"2026/12/15", L"简单", L"2026/03/01"},
            {L"7", L"旧椅", L"家具", L"古典", L"木", L"other\\g.jpg", 0, 0, 0, L"1900/01/01", L"", L"2008/01/01"},
            {L"8", L"空", L"电器", L"中式", L"", L"other\\h.jpg", 0, 0, 0, Value(), Value(), Value()},
        };
        // Each row re-runs a select of the whole table and adds to a fresh recordset, which is
        // closed after its Update.
        for (const Entry& e : entries) {
            data1_.SetRecordSource(SelectAll(L"mytable"));
            ASSERT_TRUE(data1_.Refresh());
            auto rs = data1_.Recordset();
            ASSERT_TRUE(rs->AddNew());
            // A map visits fields in key order, not column order; each field is set independently,
            // so the order does not matter.
            const std::map<std::wstring, Value> row = {
                {L"ID", e.id},          {L"名称", e.name},          {L"类型", e.type},
                {L"模型风格", e.style}, {L"关键词", e.keywords},    {L"模型图片路径", Path(e.picture)},
                {L"收藏标记", e.favourite}, {L"常用标记", e.common}, {L"材质标记", e.material},
                {L"最后使用日期", e.lastUsed}, {L"复杂度", e.complexity}, {L"模型加入日期", e.added}};
            // The field name is streamed into the failure, so a rejected value points at its
            // column.
            for (const auto& [name, value] : row) ASSERT_TRUE(rs->Fields(name).SetValue(value)) << name;
            ASSERT_TRUE(rs->Update());
            rs->Close();
        }
        // The form is loaded only after all eight rows are written.
        ASSERT_TRUE(form_.Load());
        form_.Show();
    }
    void TearDown() override { form_.Unload(); }

    // Joins with a single backslash, so Path(L"lib") names the lib folder inside the temporary
    // root.
    std::wstring Path(const std::wstring& below) const { return root_.path() + L"\\" + below; }

    // Slots are 1-based. The ids are sorted so that expectations ignore listing order; a bare
    // record has an empty id, which sorts first.
    Ids Listed() const {
        Ids ids;
        for (int i = 1; i <= state_.ResultList.Count(); ++i) ids.push_back(state_.ResultList.SlotText(i, kSlotId));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void Click(const wchar_t* button) { form_.Ctl<forms::CommandButton>(button).Click(); }
    // Also used on option buttons. Setting an option to 1 selects it within its group.
    void Tick(const wchar_t* box, int value) { form_.Ctl<forms::CheckBox>(box).SetValue(value); }
    // Sets Text directly; this works for the text boxes and the combo boxes alike.
    void Type(const wchar_t* box, const std::wstring& text) { form_(box).SetProperty(L"Text", forms::Variant(text)); }
    std::wstring TextIn(const wchar_t* box) const { return form_(box).GetProperty(L"Text")->ToString(); }
    // ListBox indices run from 0 to ListCount() - 1, unlike the 1-based result slots.
    std::vector<std::wstring> Items(const wchar_t* list) const {
        auto& l = form_.Ctl<forms::ListBox>(list);
        std::vector<std::wstring> out;
        for (int i = 0; i < l.ListCount(); ++i) out.push_back(l.List(i));
        return out;
    }
    // Reads the mylikepath table through a separate data control on the same file. It therefore
    // shows what reached the file, not what the form's lists display; the rows are sorted for
    // comparison.
    std::vector<std::wstring> SavedRows() {
        std::vector<std::wstring> rows;
        rt::data::Data probe;
        probe.SetDatabaseName(data1_.DatabaseName());
        probe.SetRecordSource(SelectAll(L"mylikepath"));
        probe.Refresh();
        for (auto rs = probe.Recordset(); !rs->Eof(); rs->MoveNext()) {
            std::wstring p;
            rs->Fields(L"path").Text(p);
            rows.push_back(p);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Members are built in declaration order. The folder, the services and their scope come first,
    // and listings_ comes last because it binds to form_, paging_, data1_, state_ and the root
    // path. Destruction runs in reverse, so listings_ goes before everything it refers to.
    svtest::TempFolder root_;
    FakeServices services_;
    // Installs services_ for the whole test; it is declared after services_, so the scope ends
    // before the fake is destroyed.
    forms::ScopedServices scoped_{services_};
    rt::data::Data data1_;
    ModuleState state_;
    FakePaging paging_{state_};
    TestForm form_;
    Listings listings_{form_, paging_, data1_, state_, root_.path()};
};

// Sorted as strings, in the same order Listed() returns.
const Ids kAll = {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"};

// Each filter combination: the statement as shown, byte for byte, and the
// entries it lists. Every text goes in as typed and is matched literally,
// quotes and the engine's own wildcards included; "*" is the form's wildcard.
TEST_F(ListingsTest, SearchFormBuildsOneQueryOfAllItsFilters) {
    struct Case {
        const char* what;
        std::function<void(ListingsTest&)> set;
        // An empty sql skips the statement check. The exact-file-name case uses it because its
        // text would contain the temporary folder's path.
        std::wstring sql;
        Ids rows;
    };
    // Every filtered statement begins with this head; a search with no active group keeps the bare
    // "select * from mytable " with its trailing blank.
    const std::wstring head = L"select * from mytable where ";
    // Date texts are normalised before use. "2026/1/1" becomes 2026/01/01 with an upper bound of
    // 9999/12/31, giving entries 1, 3 and 6 but not 2 (2025/12/31). " 2008-01-01 " is trimmed and
    // rewritten to 2008/01/01 with a lower bound of 0000/01/01, so only entry 7 matches; entry 5's
    // empty text sorts below 0000/01/01 and entry 8's null never compares true.
    const Case cases[] = {
        {"defaults", [](ListingsTest&) {}, L"select * from mytable ", kAll},
        {"fuzzy name", [](ListingsTest& t) { t.Type(L"Text24", L"椅"); },
         head + L" ( 名称 like '*椅*' ) ", {L"1", L"7"}},
        {"styles and a type",
         [](ListingsTest& t) {
             // Clearing Check7 lets the style boxes count: Check1 and Check5 form the 欧式 or 中式
             // group. Clearing Check14 lets Check8 add 家具. Entry 1 is the only 欧式 or 中式 row that
             // is also 家具.
             t.Tick(L"Check7", 0), t.Tick(L"Check1", 1), t.Tick(L"Check5", 1);
             t.Tick(L"Check14", 0), t.Tick(L"Check8", 1);
         },
         head + L" ( 模型风格 = '欧式' or 模型风格 = '中式' )  and  ( 类型 = '家具' ) ", {L"1"}},
        {"materials", [](ListingsTest& t) { t.Tick(L"Option19", 0), t.Tick(L"Option17", 1); },
         head + L" ( 材质标记 =  1  ) ", {L"3", L"6"}},
        {"models", [](ListingsTest& t) { t.Tick(L"Option19", 0), t.Tick(L"Option18", 1); },
         head + L" ( 材质标记 =  0  ) ", {L"1", L"2", L"5", L"7", L"8"}},
        {"several keywords",
         [](ListingsTest& t) { t.Type(L"Text5", L"木 桌"), t.Tick(L"Option2", 0), t.Tick(L"Option3", 1); },
         head + L" (  关键词 like '*木*' and 关键词 like '*桌*'  ) ", {L"1", L"4"}},
        {"several keywords, two blanks",
         [](ListingsTest& t) { t.Type(L"Text5", L"木  桌"), t.Tick(L"Option2", 0), t.Tick(L"Option3", 1); },
         head + L" (  关键词 like '*木*' and 关键词 like '**' and 关键词 like '*桌*'  ) ", {L"1", L"4"}},
        {"one keyword of several", [](ListingsTest& t) { t.Type(L"Text5", L"木"), t.Tick(L"Option2", 0); },
         head + L" (  关键词 like '*木*'  ) ", {L"1", L"2", L"4", L"7"}},
        {"exact keyword", [](ListingsTest& t) { t.Type(L"Text5", L"木"), t.Tick(L"Option1", 1); },
         head + L" ( 关键词 = '木' ) ", {L"2", L"7"}},
        {"style unticked alone", [](ListingsTest& t) { t.Tick(L"Check7", 0); }, L"select * from mytable ", kAll},
        {"全部 ignores the boxes",
         [](ListingsTest& t) {
             // Check7, Check14, Check18 and Check19 stay ticked from the reset, so these boxes,
             // the combo texts and the complexity boxes add nothing, and the statement has no
             // where.
             t.Tick(L"Check1", 1), t.Type(L"Combo8", L"中式"), t.Tick(L"Check12", 1), t.Type(L"Combo9", L"x");
             t.Tick(L"Check16", 1);
         },
         L"select * from mytable ", kAll},
        {"box then combo text",
         [](ListingsTest& t) { t.Tick(L"Check7", 0), t.Type(L"Combo8", L"现代"), t.Tick(L"Check2", 1); },
         head + L" ( 模型风格 = '美式' or 模型风格 = '现代' ) ", {L"4", L"6"}},
        {"type text alone", [](ListingsTest& t) { t.Tick(L"Check14", 0), t.Type(L"Combo9", L"木材"); },
         head + L" ( 类型 = '木材' ) ", {L"3"}},
        {"exact name folds ASCII case", [](ListingsTest& t) { t.Type(L"Text24", L"CHAIR"), t.Tick(L"Option13", 1); },
         head + L" ( 名称 = 'CHAIR' ) ", {L"2", L"4"}},
        {"quote", [](ListingsTest& t) { t.Type(L"Text24", L"O'Brien 50%_x"), t.Tick(L"Option13", 1); },
         head + L" ( 名称 = 'O'Brien 50%_x' ) ", {L"3"}},
        {"percent is no wildcard", [](ListingsTest& t) { t.Type(L"Text24", L"50%"); },
         head + L" ( 名称 like '*50%*' ) ", {L"3"}},
        {"underscore is no wildcard", [](ListingsTest& t) { t.Type(L"Text24", L"50_"); },
         head + L" ( 名称 like '*50_*' ) ", {}},
        {"keyword with engine wildcards", [](ListingsTest& t) { t.Type(L"Text5", L"a%b_c"), t.Tick(L"Option1", 1); },
         head + L" ( 关键词 = 'a%b_c' ) ", {L"6"}},
        {"keyword quote", [](ListingsTest& t) { t.Type(L"Text5", L"'s"); }, head + L" ( 关键词 like '*'s*' ) ", {L"3"}},
        {"star in the box is a wildcard", [](ListingsTest& t) { t.Type(L"Text24", L"红*椅"); },
         head + L" ( 名称 like '*红*椅*' ) ", {L"1"}},
        {"blank counts as filled", [](ListingsTest& t) { t.Type(L"Text24", L" "); },
         head + L" ( 名称 like '* *' ) ", {L"3"}},
        {"file name", [](ListingsTest& t) { t.Type(L"Text25", L"\\sub\\"); },
         head + L" ( 模型图片路径 like '*\\sub\\*' ) ", {L"2"}},
        {"exact file name", [](ListingsTest& t) { t.Type(L"Text25", t.Path(L"lib\\A.JPG")), t.Tick(L"Option20", 1); },
         L"", {L"1"}},
        {"simple", [](ListingsTest& t) { t.Tick(L"Check18", 0), t.Tick(L"Check15", 1); },
         head + L" ( 复杂度 = '简单' ) ", {L"1", L"5", L"6"}},
        {"复杂 takes 很复杂 too", [](ListingsTest& t) { t.Tick(L"Check18", 0), t.Tick(L"Check17", 1); },
         head + L" ( 复杂度 = '复杂' or 复杂度 = '很复杂' ) ", {L"3", L"4"}},
        {"simple and ordinary",
         [](ListingsTest& t) { t.Tick(L"Check18", 0), t.Tick(L"Check15", 1), t.Tick(L"Check16", 1); },
         head + L" ( 复杂度 = '简单' or 复杂度 = '一般' ) ", {L"1", L"2", L"5", L"6"}},
        {"complexity unticked alone", [](ListingsTest& t) { t.Tick(L"Check18", 0); }, L"select * from mytable ", kAll},
        {"dates, both ends included",
         [](ListingsTest& t) { t.Tick(L"Check19", 0), t.Type(L"Text1", L"2025/12/31"), t.Type(L"Text2", L"2026/01/05"); },
         head + L" ( 模型加入日期 >= '2025/12/31' and 模型加入日期 <= '2026/01/05' ) ", {L"1", L"2", L"3"}},
        {"start date only, written short",
         [](ListingsTest& t) { t.Tick(L"Check19", 0), t.Type(L"Text1", L"2026/1/1"); },
         head + L" ( 模型加入日期 >= '2026/01/01' and 模型加入日期 <= '9999/12/31' ) ", {L"1", L"3", L"6"}},
        {"end date only: entries without a date stay out",
         [](ListingsTest& t) { t.Tick(L"Check19", 0), t.Type(L"Text2", L" 2008-01-01 "); },
         head + L" ( 模型加入日期 >= '0000/01/01' and 模型加入日期 <= '2008/01/01' ) ", {L"7"}},
        {"dates, both boxes empty", [](ListingsTest& t) { t.Tick(L"Check19", 0); }, L"select * from mytable ", kAll},
        {"忽略 ignores the dates",
         [](ListingsTest& t) { t.Type(L"Text1", L"no date"), t.Type(L"Text2", L"2008/01/01"); },
         L"select * from mytable ", kAll},
        {"every group in order",
         [](ListingsTest& t) {
             // Each group enabled at once; the expected text shows the fixed order: style, type,
             // complexity, dates, name, file, material, keyword. Each group is joined by "and".
             t.Tick(L"Check7", 0), t.Tick(L"Check1", 1), t.Tick(L"Check14", 0), t.Tick(L"Check8", 1);
             t.Tick(L"Check18", 0), t.Tick(L"Check15", 1), t.Tick(L"Check19", 0), t.Type(L"Text1", L"2026/01/05");
             t.Type(L"Text24", L"椅"), t.Type(L"Text25", L"a.jpg"), t.Tick(L"Option19", 0);
             t.Type(L"Text5", L"木");
         },
         head + L" ( 模型风格 = '欧式' )  and  ( 类型 = '家具' )  and  ( 复杂度 = '简单' )  and  ( 模型加入日期 >= "
                L"'2026/01/05' and 模型加入日期 <= '9999/12/31' )  and  ( 名称 like '*椅*' )  and  ( 模型图片路径 like "
                L"'*a.jpg*' )  and  ( 材质标记 =  0  )  and  ( 关键词 like '*木*' ) ",
         {L"1"}},
        {"nothing found", [](ListingsTest& t) { t.Type(L"Text24", L"zzz"); }, head + L" ( 名称 like '*zzz*' ) ", {}},
    };
    // Each case starts from the form's defaults, so no case depends on the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the defaults of the form.
        for (const wchar_t* box : {L"Check1", L"Check2", L"Check5", L"Check8", L"Check12", L"Check15", L"Check16",
                                   L"Check17", L"Option13", L"Option20", L"Option17", L"Option18", L"Option1", L"Option3"})
            Tick(box, 0);
        for (const wchar_t* box : {L"Check7", L"Check14", L"Check18", L"Check19", L"Option19", L"Option2"}) Tick(box, 1);
        for (const wchar_t* box : {L"Combo8", L"Combo9", L"Text1", L"Text2", L"Text24", L"Text25", L"Text5"})
            Type(box, L"");
        c.set(*this);
        // Three stale slots stand in for an earlier listing. "reset N" must then report the new
        // count, which shows that the search replaced the rows rather than adding to them.
        state_.ResultList.SizeTo(3);  // a listing before
        paging_.calls.clear();
        Click(L"Command1");
        // The percent case shows the engine's wildcards are not in play: '*50%*' lists entry 3
        // alone, and "50X" (entry 5) would also match if % were a wildcard. Likewise '*50_*' lists
        // nothing, and "CHAIR" compared exactly finds both Chair and chair.
        if (!c.sql.empty()) EXPECT_EQ(state_.CurrentSql.Render(), c.sql);
        EXPECT_EQ(Listed(), c.rows);
        // A search ends with focus on the grid; the list buttons below stop at show.
        EXPECT_EQ(paging_.calls, (std::vector<std::wstring>{L"reset " + std::to_wstring(c.rows.size()), L"show", L"focus"}));
    }
    // The form keeps its state: a search changes none of its controls.
    EXPECT_EQ(TextIn(L"Text24"), L"zzz");
}

// A date box that holds no date: the search says which and lists nothing.
TEST_F(ListingsTest, DateBoxWithoutADateListsNothing) {
    // from and to go into Text1 and Text2. message is the one text the search must show.
    struct Case {
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* message;
    };
    // Each case has one bad box: a day that does not exist, a thirteenth month, a time after the
    // date, or plain words.
    const Case cases[] = {
        {L"2026/02/30", L"", kBadStartDate},
        {L"", L"2026/13/01", kBadEndDate},
        {L"2026/01/01 12:00", L"2026/01/05", kBadStartDate},
        {L"2026/01/01", L"明天", kBadEndDate},
    };
    // Clearing Check19 makes the date boxes count.
    Tick(L"Check19", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.from) + L" " + c.to));
        Type(L"Text1", c.from);
        Type(L"Text2", c.to);
        // Listing everything first means the later count of 0 proves the bad date cleared the
        // listing, not that nothing had been listed.
        Click(L"zelbutton3");
        // Messages and paging calls from the full listing are dropped, so only the search's own
        // output is checked.
        services_.shown.clear();
        paging_.calls.clear();
        Click(L"Command1");
        ASSERT_EQ(services_.shown.size(), 1u);
        EXPECT_EQ(services_.shown[0].text, c.message);
        EXPECT_EQ(services_.shown[0].buttons, forms::MsgButtons::Ok);
        EXPECT_EQ(state_.ResultList.Count(), 0);
        // Even a rejected search resets, shows and focuses, with an empty listing.
        EXPECT_EQ(paging_.calls, (std::vector<std::wstring>{L"reset 0", L"show", L"focus"}));
    }
}

// A pick goes into the keyword box; the first pick fills the empty box with no leading blank. A
// later pick is appended after one blank.
TEST_F(ListingsTest, PresetPicksAppendToTheKeywordBox) {
    auto& presets = form_.Ctl<forms::ComboBox>(L"Combo1");
    presets.AddItem(L"木");
    presets.AddItem(L"欧式 桌");
    presets.SetListIndex(0);
    EXPECT_EQ(TextIn(L"Text5"), L"木");
    presets.SetListIndex(1);
    EXPECT_EQ(TextIn(L"Text5"), L"木 欧式 桌");
}

// Each button runs a fixed statement. The 全部 statement has no trailing blank, unlike the filtered
// ones and the search's bare statement.
TEST_F(ListingsTest, ListButtonsReplaceTheListingAndResetThePaging) {
    struct Case {
        const wchar_t* button;
        std::wstring sql;
        Ids rows;
    };
    const Case cases[] = {
        {L"zelbutton1", L"select * from mytable where 收藏标记 = 1 ", {L"1"}},
        {L"zelbutton4", L"select * from mytable where 常用标记 = 1 ", {L"2"}},
        {L"zelbutton5", L"select * from mytable where 材质标记 = 1 ", {L"3", L"6"}},
        {L"zelbutton6", L"select * from mytable where 材质标记 = 0 ", {L"1", L"2", L"5", L"7", L"8"}},
        {L"zelbutton3", L"select * from mytable", kAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.button)));
        // Twenty slots is more than any listing here, so a leftover slot would show up in
        // Listed().
        state_.ResultList.SizeTo(20);
        paging_.calls.clear();
        Click(c.button);
        EXPECT_EQ(state_.CurrentSql.Render(), c.sql);
        EXPECT_EQ(Listed(), c.rows);
        // The list buttons stop after show and never focus the grid.
        EXPECT_EQ(paging_.calls, (std::vector<std::wstring>{L"reset " + std::to_wstring(c.rows.size()), L"show"}));
    }
    // The row copy fills the record: name and file name of entry 1.
    Click(L"zelbutton1");
    EXPECT_EQ(state_.ResultList.SlotText(1, kSlotName), L"红木椅");
    EXPECT_EQ(state_.ResultList.SlotText(1, kSlotFileName), L"a.jpg");
}

// Every object here is local; Listings is built before the form loads, in the same order the
// fixture uses.
TEST_F(ListingsTest, EmptyCatalogueListsNothingAndStillResets) {
    rt::data::Data empty;
    TestForm form;
    ModuleState state;
    FakePaging paging(state);
    svtest::TempFolder other;
    // The catalogue names a file in a second temporary folder to which no row was ever added.
    empty.SetDatabaseName(other / L"mydata.mdb");
    Listings listings(form, paging, empty, state, other.path());
    ASSERT_TRUE(form.Load());
    // The 全部, recent and search buttons are included along with the favourites button.
    for (const wchar_t* button : {L"zelbutton1", L"zelbutton2", L"zelbutton3", L"Command1"}) {
        state.ResultList.SizeTo(5);
        paging.calls.clear();
        form.Ctl<forms::CommandButton>(button).Click();
        EXPECT_EQ(state.ResultList.Count(), 0);
        // at() throws when fewer calls were made, so a missing reset fails the test instead of
        // reading past the end.
        EXPECT_EQ(paging.calls.at(0), L"reset 0");
        EXPECT_EQ(paging.calls.at(1), L"show");
    }
    form.Unload();
}

// A page of the entries damaged after start-up checked the file: the first
// listing that meets it names the problem once, and from then on listings
// show nothing and nothing is written; the file keeps every byte.
TEST_F(ListingsTest, DamageMetByAListingIsNamedOnceAndNothingIsWritten) {
    // A working listing first, so the damage is met by a later listing.
    Click(L"zelbutton1");
    ASSERT_EQ(Listed(), Ids{L"1"});
    const std::wstring file = data1_.DatabaseName();
    // The file must have been damaged for the rest of the test to mean anything, hence the ASSERT.
    ASSERT_TRUE(svtest::DamageAfterCheck(file, "mytable"));
    // The damaged bytes are the baseline; nothing that follows may change them.
    const std::string damaged = svtest::ReadBytes(file);
    // Only messages raised after the damage are counted.
    services_.shown.clear();
    Click(L"zelbutton3");  // 全部显示
    EXPECT_TRUE(Listed().empty());
    Click(L"Command1");  // 搜索
    EXPECT_TRUE(Listed().empty());
    services_.folder = L"D:\\pics";
    // Saving a folder would write to the catalogue; the damaged state must keep that from
    // happening.
    Click(L"Command24");  // a saved folder
    std::vector<std::wstring> texts;
    for (const auto& m : services_.shown) texts.push_back(m.text);
    // Three actions meet the damage, yet exactly one message appears.
    EXPECT_EQ(texts, std::vector<std::wstring>{L"数据库文件已损坏"});
    data1_.SetDatabaseName(L"");
    EXPECT_EQ(svtest::ReadBytes(file), damaged);
    // No write-ahead log beside the file holds anything either.
    EXPECT_EQ(svtest::ReadBytes(file + L"-wal"), "");
}

// Today is 2026/12/14 (the fake clock); empty, missing, future and far-back
// dates are never recent; a text that is no date (entry 4) is always listed.
TEST_F(ListingsTest, RecentListingCountsWholeDaysBackFromToday) {
    // days is the recent window; rows are the ids expected in it.
    struct Case {
        std::int32_t days;
        Ids rows;
    };
    // Last-used dates run back from 2026/12/14: entry 1 is 0 days back, entry 2 is 7 and entry 3
    // is 8. So 6 lists 1 and 4, 7 adds 2 and 8 adds 3. Entry 6 is a day ahead, and entries 5, 7
    // and 8 are empty, too far back or null.
    const Case cases[] = {{0, {L"1", L"4"}},
                          {6, {L"1", L"4"}},
                          {7, {L"1", L"2", L"4"}},
                          {8, {L"1", L"2", L"3", L"4"}},
                          {30, {L"1", L"2", L"3", L"4"}}};
    for (const Case& c : cases) {
        state_.RecentDays = c.days;
        state_.ResultList.SizeTo(9);
        paging_.calls.clear();
        Click(L"zelbutton2");
        EXPECT_EQ(Listed(), c.rows) << c.days;
        // The statement stays the plain select while the rows change, so the window is applied to
        // the rows copied from it.
        EXPECT_EQ(state_.CurrentSql.Render(), L"select * from mytable");
        EXPECT_EQ(paging_.calls, (std::vector<std::wstring>{L"reset " + std::to_wstring(c.rows.size()), L"show"}));
    }
    // The third row of the 30-day listing carries a last-used text in its slot.
    EXPECT_EQ(state_.ResultList.SlotText(3, kSlotLastUsed).empty(), false);
}

// The knob (17 px at 568, 45) over the track (97 px at 568, 40), dragged
// with real mouse messages to the window: its distance from the track's left
// edge over the track's width, times 30.
TEST_F(ListingsTest, SliderKnobDaysAreItsPlaceOverTheTrackWidth) {
    // Days = (knob left - 568) / 97 x 30, rounded to the nearest whole day. The knob is 17 px
    // wide, so dragging stops at 568 + 97 - 17 = 648, which gives 24.74 and so 25.
    HWND w = form_.hWnd();
    auto& knob = form_(L"aicAlphaImage2");
    // Every message goes to the form window at y 52, with only x varying.
    auto mouse = [&](UINT msg, WPARAM keys, int x) { SendMessageW(w, msg, keys, MAKELPARAM(x, 52)); };
    ASSERT_EQ(knob.Left(), 568);

    // Placed for 30: its left edge at the track's right edge; a press and
    // release without moving keeps 30.
    state_.RecentDays = 30;
    listings_.PlaceKnob();
    // 665 = 568 + 97: placing can put the knob past the drag limit.
    EXPECT_EQ(knob.Left(), 665);
    EXPECT_FLOAT_EQ(listings_.KnobDays(), 30.0f);
    // A press and release without a move keeps 30, although no drag could reach it.
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, 667);
    mouse(WM_LBUTTONUP, 0, 667);
    EXPECT_EQ(state_.RecentDays, 30);
    // The first drag brings it into the track: 25 at most.
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, 667);
    mouse(WM_MOUSEMOVE, MK_LBUTTON, 668);
    // The first move clamps the knob to 648, the furthest a drag can go.
    EXPECT_EQ(knob.Left(), 648);
    mouse(WM_LBUTTONUP, 0, 668);
    EXPECT_EQ(state_.RecentDays, 25);

    state_.RecentDays = 0;
    listings_.PlaceKnob();
    ASSERT_EQ(knob.Left(), 568);
    // The grab point is kept: pressed 5 px in, a move to 613 puts the left edge at 608, and 608 -
    // 568 = 40.
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, 573);  // grabbed 5 px inside the knob
    mouse(WM_MOUSEMOVE, MK_LBUTTON, 613);
    EXPECT_EQ(knob.Left(), 608);
    mouse(WM_LBUTTONUP, 0, 613);
    EXPECT_EQ(state_.RecentDays, 12);  // 40 / 97 x 30 = 12.37
    // Dragging only changes RecentDays; no listing or paging runs.
    EXPECT_TRUE(paging_.calls.empty());  // the listing is not re-run

    // 610 lies inside the knob at 608 to 625. The move to 900 clamps it at 648.
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, 610);
    mouse(WM_MOUSEMOVE, MK_LBUTTON, 900);  // past the right end
    EXPECT_EQ(knob.Left(), 648);
    mouse(WM_LBUTTONUP, 0, 900);
    EXPECT_EQ(state_.RecentDays, 25);  // 80 / 97 x 30 = 24.74

    // 650 is inside the knob at 648; the move to 100 clamps it at 568, which gives 0 days.
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, 650);
    mouse(WM_MOUSEMOVE, MK_LBUTTON, 100);  // past the left end
    EXPECT_EQ(knob.Left(), 568);
    mouse(WM_LBUTTONUP, 0, 100);
    EXPECT_EQ(state_.RecentDays, 0);

    // The right button, or both, leave the knob where it is.
    state_.RecentDays = 9;
    mouse(WM_RBUTTONDOWN, MK_RBUTTON, 570);
    mouse(WM_MOUSEMOVE, MK_RBUTTON, 620);
    mouse(WM_MOUSEMOVE, MK_RBUTTON | MK_LBUTTON, 620);
    EXPECT_EQ(knob.Left(), 568);
    mouse(WM_RBUTTONUP, 0, 620);
    EXPECT_EQ(state_.RecentDays, 0);
}

// The knob shows IMG6 while pressed or hovered, IMG5 after the pointer
// left; a missing picture (here IMG6) shows nothing and is no error.
TEST_F(ListingsTest, SliderKnobChangesPictureWithThePointer) {
    // Written as both IMG4 and IMG5. No IMG6 file is written, so the pressed state has no picture
    // to load.
    static const char kPng[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
        "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xd0\x00\x00\x04\x81"
        "\x01\x80\x2c\x55\xce\xb0\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The pictures are read from the Img folder under the root path given to Listings.
    CreateDirectoryW(Path(L"Img").c_str(), nullptr);
    for (const wchar_t* name : {L"Img\\IMG4.png", L"Img\\IMG5.png"})
        svtest::WriteBytes(Path(name), std::string(kPng, sizeof kPng - 1));
    auto& track = form_.Ctl<forms::AlphaImage>(L"aicAlphaImage1");
    auto& knob = form_.Ctl<forms::AlphaImage>(L"aicAlphaImage2");
    // Both controls must have a picture after loading, which the two written files provide.
    listings_.LoadSliderPictures();
    EXPECT_TRUE(track.HasPicture());
    EXPECT_TRUE(knob.HasPicture());
    HWND w = form_.hWnd();
    // 572 lies on the knob; pressing switches it to the missing picture, so it shows none.
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(572, 52));
    EXPECT_FALSE(knob.HasPicture());  // IMG6
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(572, 52));
    EXPECT_FALSE(knob.HasPicture());  // a release leaves it
    // A move well away from the knob restores IMG5.
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(300, 400));
    EXPECT_TRUE(knob.HasPicture());  // IMG5 again
}

// The list starts empty because this test's catalogue has no saved folders.
TEST_F(ListingsTest, SavedFoldersAddRemoveAndShowTheirEnds) {
    EXPECT_TRUE(Items(L"List2").empty());
    services_.folder = L"D:\\模型库\\中式家具\\椅子";
    Click(L"Command24");
    // The folder prompt's title is checked once, after the first click.
    EXPECT_EQ(services_.asked, std::vector<std::wstring>{L"选择图片所在的文件夹"});
    services_.folder = L"D:\\pics";
    Click(L"Command24");
    // The same folder chosen twice is stored only once.
    Click(L"Command24");  // saved once only
    services_.folder = L"";
    // An empty answer counts as cancelled and stores nothing.
    Click(L"Command24");  // cancelled
    // A path with a quote is stored as typed.
    services_.folder = L"D:\\it's";
    Click(L"Command24");
    EXPECT_EQ(SavedRows(), (std::vector<std::wstring>{L"D:\\it's", L"D:\\pics", L"D:\\模型库\\中式家具\\椅子"}));
    // Row for row: the full path in the hidden list, its end in the visible one.
    const auto full = Items(L"List1");
    const auto shown = Items(L"List2");
    ASSERT_EQ(full.size(), 3u);
    ASSERT_EQ(shown.size(), 3u);
    // List1 and List2 correspond row for row, so an index found in one selects the same folder in
    // the other.
    for (size_t i = 0; i < full.size(); ++i) EXPECT_EQ(shown[i], SavedFolderText(full[i])) << i;
    // One shown text is checked by value; the long path's drive part appears as "...".
    EXPECT_NE(std::find(shown.begin(), shown.end(), L"...:\\模型库\\中式家具\\椅子"), shown.end());

    // Nothing selected: "删除路径" deletes nothing.
    Click(L"Command23");
    EXPECT_EQ(SavedRows().size(), 3u);
    auto& list2 = form_.Ctl<forms::ListBox>(L"List2");
    // The index is found in the hidden full-path list and used on the visible list.
    const int at = static_cast<int>(std::find(full.begin(), full.end(), L"D:\\it's") - full.begin());
    list2.SetListIndex(at);
    Click(L"Command23");
    EXPECT_EQ(SavedRows(), (std::vector<std::wstring>{L"D:\\pics", L"D:\\模型库\\中式家具\\椅子"}));
    EXPECT_EQ(Items(L"List1").size(), 2u);
    // Deleting clears the visible list's selection.
    EXPECT_EQ(list2.ListIndex(), -1);
    // delelikepath takes the full path and removes it from both lists.
    listings_.delelikepath(L"D:\\pics");
    listings_.delelikepath(L"D:\\模型库\\中式家具\\椅子");
    EXPECT_TRUE(Items(L"List1").empty());
    EXPECT_TRUE(Items(L"List2").empty());
}

// A saved folder lists the entries in it and below it, never those of a
// sibling folder whose name begins the same.
TEST_F(ListingsTest, DoubleClickOnASavedFolderListsItsSubtree) {
    // The second folder does not exist on disk and is stored with its trailing backslash.
    listings_.addlikepath(Path(L"lib"));
    listings_.addlikepath(Path(L"nothing here\\"));
    auto& list2 = form_.Ctl<forms::ListBox>(L"List2");
    // Real mouse messages at the item's own rectangle are sent, so the list box reports a genuine
    // double click on that row.
    auto dblclick = [&](const std::wstring& path) {
        const auto full = Items(L"List1");
        const int at = static_cast<int>(std::find(full.begin(), full.end(), path) - full.begin());
        list2.SetListIndex(at);
        RECT r{};
        SendMessageW(list2.hWnd(), LB_GETITEMRECT, at, reinterpret_cast<LPARAM>(&r));
        SendMessageW(list2.hWnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 2, r.top + 2));
        SendMessageW(list2.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(r.left + 2, r.top + 2));
    };
    paging_.calls.clear();
    // lib holds entries 1, 2 (in lib\sub) and 5; entry 3 in lib2 shares the prefix but stays out.
    dblclick(Path(L"lib"));
    EXPECT_EQ(Listed(), (Ids{L"1", L"2", L"5"}));
    EXPECT_EQ(paging_.calls, (std::vector<std::wstring>{L"reset 3", L"show"}));
    paging_.calls.clear();
    dblclick(Path(L"nothing here\\"));
    EXPECT_EQ(Listed(), Ids{});
    // A folder with no entries still resets and shows, and never focuses.
    EXPECT_EQ(paging_.calls, (std::vector<std::wstring>{L"reset 0", L"show"}));
}

// A folder tree beside the catalogue: lib (known to the catalogue, with a
// sub-folder) and its sibling lib2; bare (unknown) and its sibling bare2.
TEST_F(ListingsTest, OpenersListAFolderOrOnePicture) {
    // bare\sub and bare2 test that the listing neither descends into sub-folders nor takes a
    // sibling whose name begins the same.
    for (const wchar_t* dir : {L"bare", L"bare\\sub", L"bare2"}) CreateDirectoryW(Path(dir).c_str(), nullptr);
    for (const wchar_t* file : {L"bare\\a.jpg", L"bare\\b.png", L"bare\\bmp", L"bare\\c.JPG", L"bare\\d.jpeg",
                                L"bare\\e.txt", L"bare\\sub\\f.jpg", L"bare2\\g.jpg", L"bare\\h.bmp"})
        svtest::WriteBytes(Path(file), "x");
    // Hidden files are still listed: h.bmp appears among the results.
    SetFileAttributesW(Path(L"bare\\h.bmp").c_str(), FILE_ATTRIBUTE_HIDDEN);

    // Cancelled: nothing changes.
    state_.ResultList.SizeTo(2);
    // Both openers are cancelled, since no folder or file has been set yet; the stale two slots
    // and the saved list stay as they were.
    Click(L"zelbutton7");
    Click(L"zelbutton12");
    EXPECT_EQ(state_.ResultList.Count(), 2);
    EXPECT_TRUE(paging_.calls.empty());
    EXPECT_TRUE(SavedRows().empty());

    // A folder the catalogue knows: its entries, not its sibling's.
    services_.folder = Path(L"lib");
    Click(L"zelbutton7");
    EXPECT_EQ(Listed(), (Ids{L"1", L"2", L"5"}));
    EXPECT_EQ(paging_.calls, (std::vector<std::wstring>{L"reset 3", L"show", L"focus"}));
    // Opening a folder also saves it.
    EXPECT_EQ(SavedRows(), std::vector<std::wstring>{Path(L"lib")});

    // A folder it does not know: its own pictures as bare records.
    services_.folder = Path(L"bare");
    paging_.calls.clear();
    Click(L"zelbutton7");
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> bare;
    for (int i = 1; i <= state_.ResultList.Count(); ++i)
        bare[state_.ResultList.SlotText(i, kSlotFileName)] = {state_.ResultList.SlotText(i, kSlotPicture),
                                                              state_.ResultList.SlotText(i, kSlotModel)};
    const std::wstring in = Path(L"bare\\");
    // Only a.jpg, b.png, bmp and h.bmp are listed. c.JPG, d.jpeg and e.txt are left out, as are
    // files below sub and in bare2. The model slot is the path without its extension, and it is
    // empty for the extension-less bmp.
    EXPECT_EQ(bare, (std::map<std::wstring, std::pair<std::wstring, std::wstring>>{
                        {L"a.jpg", {in + L"a.jpg", in + L"a"}},
                        {L"b.png", {in + L"b.png", in + L"b"}},
                        {L"bmp", {in + L"bmp", L""}},
                        {L"h.bmp", {in + L"h.bmp", in + L"h"}}}));
    EXPECT_EQ(state_.ResultCount, 4);
    EXPECT_EQ(paging_.calls, (std::vector<std::wstring>{L"reset 4", L"show", L"focus"}));
    // The unknown folder is saved with a trailing backslash, next to lib.
    EXPECT_EQ(SavedRows(), (std::vector<std::wstring>{Path(L"bare\\"), Path(L"lib")}));

    // One picture: its entry, a bare record, or nothing for another extension.
    services_.file = Path(L"lib\\a.jpg");
    Click(L"zelbutton12");
    // The picture dialog's title and its starting folder, the root path, are both checked.
    EXPECT_EQ(services_.request.title, L"选择 图片文件");
    EXPECT_EQ(services_.request.initialFolder, root_.path());
    EXPECT_EQ(Listed(), Ids{L"1"});
    // A picture the catalogue lacks becomes a bare record. Unlike the folder listing, its model
    // slot keeps the full path with its extension, and its id is empty.
    services_.file = Path(L"bare\\a.jpg");
    Click(L"zelbutton12");
    ASSERT_EQ(state_.ResultList.Count(), 1);
    EXPECT_EQ(state_.ResultList.SlotText(1, kSlotPicture), services_.file);
    EXPECT_EQ(state_.ResultList.SlotText(1, kSlotModel), services_.file);
    EXPECT_EQ(state_.ResultList.SlotText(1, kSlotFileName), L"a.jpg");
    EXPECT_EQ(state_.ResultList.SlotText(1, kSlotId), L"");
    paging_.calls.clear();
    // An upper-case extension gives no record, yet the paging still resets, shows and focuses.
    services_.file = Path(L"bare\\c.JPG");
    Click(L"zelbutton12");
    EXPECT_EQ(state_.ResultList.Count(), 0);
    EXPECT_EQ(paging_.calls, (std::vector<std::wstring>{L"reset 0", L"show", L"focus"}));
}

TEST_F(ListingsTest, HelpOpensOnlyAnExistingDocument) {
    Click(L"Command25");
    EXPECT_TRUE(services_.opened.empty());
    // A folder by that name is not opened.
    CreateDirectoryW(Path(kHelpDocument).c_str(), nullptr);  // a folder of that name is no document
    Click(L"Command25");
    EXPECT_TRUE(services_.opened.empty());
    RemoveDirectoryW(Path(kHelpDocument).c_str());
    svtest::WriteBytes(Path(kHelpDocument), "PK");
    Click(L"Command25");
    EXPECT_EQ(services_.opened, std::vector<std::wstring>{Path(kHelpDocument)});
}

// The contact picture appears only when the fetch answers; an answer after its listings are gone
// must change nothing.
TEST_F(ListingsTest, ContactPictureArrivesLaterOrNotAtAll) {
    // Without an address nothing is fetched and Image1 keeps no picture.
    listings_.LoadContactPicture();  // nothing to fetch in this build
    EXPECT_TRUE(services_.fetched.empty());
    EXPECT_EQ(form_.Ctl<forms::Image>(L"Image1").Picture(), nullptr);

    listings_.LoadContactPicture(L"https://sorvane.example/contact.png");
    ASSERT_EQ(services_.fetched.size(), 1u);
    // The picture is created owning its bitmap (TRUE), so releasing the picture frees it.
    PICTDESC desc{sizeof(desc), PICTYPE_BITMAP};
    desc.bmp.hbitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    IPicture* picture = nullptr;
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&picture)), S_OK);
    // The answer is delivered by hand; Image1 then holds that very picture.
    services_.pending(picture);
    EXPECT_EQ(form_.Ctl<forms::Image>(L"Image1").Picture(), picture);

    // Once the listings are gone their handlers are too, and an answer
    // after the window closed touches nothing.
    TestForm other;
    ModuleState state;
    FakePaging paging(state);
    // A second Listings bound to another form, destroyed while its fetch is still open.
    auto late = std::make_unique<Listings>(other, paging, data1_, state, root_.path());
    ASSERT_TRUE(other.Load());
    late->LoadContactPicture(L"https://sorvane.example/contact.png");
    // After the reset, the other form's buttons no longer list anything.
    late.reset();
    other.Ctl<forms::CommandButton>(L"zelbutton3").Click();
    EXPECT_EQ(state.ResultList.Count(), 0);
    EXPECT_TRUE(paging.calls.empty());
    other.Unload();
    // pending now holds the late request's callback, so this answers the destroyed listings after
    // their form has unloaded.
    services_.pending(picture);
    // Drops the test's own reference to the picture.
    picture->Release();

    // Clicks on the picture and the address open the maker's pages.
    services_.opened.clear();
    // Press and release on the picture, then on the label; the opened pages must come in that
    // order.
    form_.Ctl<forms::Image>(L"Image1").OnMouse(WM_LBUTTONDOWN, MK_LBUTTON, 2, 2);
    form_.Ctl<forms::Image>(L"Image1").OnMouse(WM_LBUTTONUP, 0, 2, 2);
    form_.Ctl<forms::Label>(L"Label4").OnMouse(WM_LBUTTONDOWN, MK_LBUTTON, 2, 2);
    form_.Ctl<forms::Label>(L"Label4").OnMouse(WM_LBUTTONUP, 0, 2, 2);
    EXPECT_EQ(services_.opened, (std::vector<std::wstring>{kContactPage, kWebPage}));
}

}  // namespace
