// The bulk import and the folder preview of the 数据 tab, on real folder
// trees and catalogue files.
#include <gtest/gtest.h>

#include "sorvane/catalogue/picture_files.h"
#include "sorvane/maintenance/batch.h"
#include "sorvane/maintenance/import_rules.h"
#include "tests/runtime/data/unusable_catalogues.h"
#include "tests/sorvane/maintenance/maintenance_fixture.h"

using namespace mtest;
using rt::data::Value;
using Texts = std::vector<std::wstring>;

// Messages run at the first file and then once per this many files.
constexpr int kPerYield = mnt::Batch::kRowsPerYield;

namespace {

// Only the extension after the last dot of the last path element is compared, ignoring ASCII case.
// ".jpg" counts because its extension is jpg. "jpg" and "gif" have no dot, and "a.jpg.txt" ends in
// txt.
TEST(ImportRules, OnlyPicturesWhateverTheCaseOfTheirExtension) {
    struct Case {
        const wchar_t* name;
        bool picture;
    } cases[] = {
        {L"a.jpg", true},       {L"b.JPG", true},         {L"c.Png", true},       {L"d.bmp", true},
        {L"e.gif", true},       {L"f.GIF", true},         {L"g.jpeg", true},      {L"h.JPE", true},
        {L"i.tif", true},       {L"j.TIFF", true},        {L"k.dib", true},       {L"l.jfif", true},
        {L"chair.old.jpg", true}, {L"notes.txt", false},  {L"README", false},     {L"jpg", false},
        {L"gif", false},        {L"a.jpg.txt", false},    {L"a.", false},         {L".jpg", true},
        {L"a.webp", false},     {L"a.tga", false},        {L"a.gifs", false},     {L"a.max", false},
        {L"D:\p.gif\notes", false},  // the extension of the last element only
        {L"D:\p\a.Gif", true},
        {L"a.ｊｐｇ", false},  // full-width letters are other letters
    };
    for (const Case& c : cases)
        EXPECT_EQ(cat::IsPictureFile(c.name), c.picture) << testing::PrintToString(std::wstring(c.name));
}

// An empty root means the walked folder is used. The file name is cut at its last dot, so
// "chair.old.jpg" gives "chair.old". A name with no dot gives no folder at all. A root that
// already ends in "\" is not given a second one.
TEST(ImportRules, ModelFolderIsTheRootAndTheNameBeforeItsLastDot) {
    struct Case {
        const wchar_t* root;
        const wchar_t* walked;
        const wchar_t* name;
        const wchar_t* folder;  // null: none
    } cases[] = {
        {L"", L"D:\\pics\\", L"chair.jpg", L"D:\\pics\\chair"},
        {L"E:\\models", L"D:\\pics\\", L"chair.jpg", L"E:\\models\\chair"},
        {L"E:\\", L"D:\\pics\\", L"chair.jpg", L"E:\\chair"},  // a drive root gets no second "\"
        {L"E:\\models\\", L"D:\\pics\\", L"chair.jpg", L"E:\\models\\chair"},
        {L"", L"D:\\", L"chair.jpg", L"D:\\chair"},
        {L"", L"D:\\pics\\", L"chair.old.jpg", L"D:\\pics\\chair.old"},
        {L"", L"D:\\pics\\", L"README", nullptr},
    };
    for (const Case& c : cases) {
        const auto folder = mnt::ModelFolderOf(c.root, c.walked, c.name);
        if (!c.folder) {
            EXPECT_FALSE(folder) << testing::PrintToString(std::wstring(c.name));
            continue;
        }
        ASSERT_TRUE(folder);
        EXPECT_EQ(*folder, c.folder);
    }
    // A separator is added only when the path does not already end in one.
    EXPECT_EQ(mnt::WithClosingSeparator(L"D:\\pics"), L"D:\\pics\\");
    EXPECT_EQ(mnt::WithClosingSeparator(L"D:\\"), L"D:\\");
}

// writer_ is a second connection to the catalogue. Tests use it to hold a transaction open against
// the import.
class Import : public MaintenanceTest {
public:
    // a.jpg, b.JPG, notes.txt, README, a hidden and a system picture, a
    // sub-folder with a picture, a Chinese name and an apostrophe.
    void MakeTree() {
        // The tree mixes pictures with files that are not pictures. It also has hidden and system
        // attributes, a sub-folder, a non-ASCII name and an apostrophe.
        MakeFile(L"pics\\a.jpg");
        MakeFile(L"pics\\b.JPG");
        MakeFile(L"pics\\notes.txt");
        MakeFile(L"pics\\README");
        MakeFile(L"pics\\hidden.png", FILE_ATTRIBUTE_HIDDEN);
        MakeFile(L"pics\\system.bmp", FILE_ATTRIBUTE_SYSTEM);
        MakeFile(L"pics\\sub\\c.jpg");
        MakeFile(L"pics\\椅子.jpg");
        MakeFile(L"pics\\O'Brien.bmp");
    }
    // The expected import: five pictures including the hidden one, but not system.bmp or
    // sub\c.jpg. The list is sorted so it can be compared with sorted listings.
    Texts TreePictures() const {
        Texts t;
        for (const wchar_t* n : {L"O'Brien.bmp", L"a.jpg", L"b.JPG", L"hidden.png", L"椅子.jpg"})
            t.push_back(Path(L"pics\\") + n);
        std::sort(t.begin(), t.end());
        return t;
    }
    rt::data::Data writer_;
};

// Text6 is the picture folder and Text7 the model root. Command8 index 0 starts the model import.
TEST_F(Import, ModelImportTakesThePicturesOfTheFolderOnly) {
    MakeTree();
    Type(L"Text6", Path(L"pics"));
    Type(L"Text7", Path(L"models"));
    state_.NextId = 7;
    Click(L"Command8", 0);

    EXPECT_EQ(Pictures(), TreePictures());
    for (const Row& r : Entries()) {
        const std::wstring name = r.at(L"模型图片路径").text().substr(Path(L"pics\\").size());
        // The model folder is the root plus the picture's name up to its last dot.
        EXPECT_EQ(r.at(L"模型所在文件夹"), Value(Path(L"models\\") + name.substr(0, name.rfind(L'.'))));
        EXPECT_EQ(r.at(L"材质标记"), Value(0));
    }
    EXPECT_EQ(services_.messages, Texts{L"模型数据导入完成"});
    EXPECT_EQ(services_.titles, Texts{mnt::kProgramTitle});
    EXPECT_EQ(services_.icons, std::vector<forms::MsgIcon>{forms::MsgIcon::None});
    // Five pictures take IDs 8 to 12 after NextId 7, and the 12 is also saved.
    EXPECT_EQ(state_.NextId, 12);
    EXPECT_EQ(SavedId(), L"12");
    // The grid shows what was added, in the order it was added.
    Texts listed = Listed(cat::kSlotPicture);
    EXPECT_EQ(state_.ResultCount, 5);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, TreePictures());
    // The pager is reset to the number of entries added, then shown.
    EXPECT_EQ(paging_.calls, (Texts{L"reset 5", L"show"}));

    // Again: nothing new, an empty grid, the message still comes.
    services_.messages.clear();
    paging_.calls.clear();
    // Every picture is now a duplicate: nothing is added, the grid resets to 0 and NextId stays at
    // 12.
    Click(L"Command8", 0);
    EXPECT_EQ(Entries().size(), 5u);
    EXPECT_EQ(paging_.calls, (Texts{L"reset 0", L"show"}));
    EXPECT_EQ(services_.messages, Texts{L"模型数据导入完成"});
    EXPECT_EQ(SavedId(), L"12");
}

TEST_F(Import, MaterialImportIsItsOwnModelFolder) {
    MakeTree();
    // The closing backslash typed here must not produce "\\" in the stored paths, or they would
    // differ from TreePictures.
    Type(L"Text26", Path(L"pics") + L"\\");  // a closing "\" is not doubled
    Click(L"Command8", 1);
    EXPECT_EQ(Pictures(), TreePictures());
    for (const Row& r : Entries()) {
        EXPECT_EQ(r.at(L"模型所在文件夹"), r.at(L"模型图片路径"));
        EXPECT_EQ(r.at(L"材质标记"), Value(1));
        EXPECT_EQ(r.at(L"模型风格"), Value(L"材质"));
    }
    EXPECT_EQ(services_.messages, Texts{L"材质数据导入完成"});
}

// A folder of every kind of picture, any case, with other files: the folder
// preview and both imports take every picture and nothing else.
TEST_F(Import, EveryPictureKindIsTakenAndNothingElse) {
    Texts pictures;
    for (const wchar_t* name : {L"a.jpg", L"b.JPEG", L"c.jpe", L"d.png", L"e.bmp", L"f.dib", L"g.gif", L"H.GIF",
                                L"i.tif", L"j.TIFF", L"k.gif"}) {
        MakeFile(std::wstring(L"mixed\\") + name);
        pictures.push_back(Path(L"mixed\\") + name);
    }
    std::sort(pictures.begin(), pictures.end());
    // Files that are not pictures, including one named "gif" with no dot.
    for (const wchar_t* name : {L"chair.max", L"notes.txt", L"clip.webp", L"gif"}) MakeFile(std::wstring(L"mixed\\") + name);

    // services_.folder is what the folder dialog returns. Command6 previews that folder.
    services_.folder = Path(L"mixed");
    Click(L"Command6");
    Texts shown = Listed(cat::kSlotPicture);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, pictures) << "the preview";

    Click(L"Command8", 0);
    EXPECT_EQ(Pictures(), pictures) << "the model import";
    // Pointing data1_ at a new file gives the material import its own catalogue to fill.
    data1_.SetDatabaseName(Path(L"materials.mdb"));
    Type(L"Text26", Path(L"mixed"));
    Click(L"Command8", 1);
    EXPECT_EQ(Pictures(), pictures) << "the material import";
    EXPECT_EQ(services_.messages, (Texts{L"模型数据导入完成", L"材质数据导入完成"}));
}

// With both folder boxes empty, neither import writes, shows a message, pages or saves the next
// number.
TEST_F(Import, EmptyFolderBoxDoesNothing) {
    MakeTree();
    Click(L"Command8", 0);
    Click(L"Command8", 1);
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_TRUE(paging_.calls.empty());
    EXPECT_EQ(SavedId(), L"") << "no settings written";
}

// Each failure gives one message that starts with the failed prefix and names the cause. The
// result list stays empty.
TEST_F(Import, AFailureSaysWhatFailedInsteadOfDone) {
    MakeTree();
    struct Case {
        const char* name;
        std::function<void(Import&)> arrange;
        const wchar_t* reason;
    } cases[] = {
        {"folder missing", [](Import& t) { t.Type(L"Text6", t.Path(L"nowhere")); }, L"找不到文件夹"},
        {"another program is writing",
         [](Import& t) {
             t.Type(L"Text6", t.Path(L"pics"));
             t.writer_.SetDatabaseName(t.data1_.DatabaseName());
             // The open transaction on the same file stands in the way of the import's writes.
             ASSERT_TRUE(t.writer_.BeginTrans());
         },
         L"其他程序"},
        {"not a catalogue",
         [](Import& t) {
             t.Type(L"Text6", t.Path(L"pics"));
             svtest::WriteBytes(t.Path(L"other.mdb"), "");
             t.data1_.SetDatabaseName(t.Path(L"other.mdb"));
         },
         L"缺少数据表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_.messages.clear();
        c.arrange(*this);
        Click(L"Command8", 0);
        ASSERT_EQ(services_.messages.size(), 1u);
        const std::wstring& m = services_.messages[0];
        // rfind at position 0 tests whether the message starts with the prefix.
        EXPECT_EQ(m.rfind(L"模型数据导入失败：", 0), 0u) << testing::PrintToString(m);
        EXPECT_NE(m.find(c.reason), std::wstring::npos) << testing::PrintToString(m);
        EXPECT_EQ(state_.ResultCount, 0) << "nothing listed as added";
        // Release the writer and return to the usual catalogue before checking that it holds no
        // entries.
        if (writer_.InTransaction()) writer_.Rollback();
        data1_.SetDatabaseName(Path(L"mydata.mdb"));
        EXPECT_TRUE(Entries().empty());
    }

    // A file that is no usable catalogue is named at once and left as it is.
    const auto unusable = svtest::UnusableCatalogues(root_.path());
    // The expected causes, in the order the unusable catalogues are returned.
    const wchar_t* named[] = {L"文件不是数据库", L"数据库文件已损坏", L"数据库缺少字段：名称", L"数据库文件已损坏",
                              L"数据库文件已损坏", L"数据库文件已损坏"};
    ASSERT_EQ(unusable.size(), std::size(named));
    for (size_t i = 0; i < unusable.size(); ++i) {
        SCOPED_TRACE(unusable[i].what);
        services_.messages.clear();
        const std::wstring file = Path(L"unusable" + std::to_wstring(i) + L".mdb");
        svtest::Lay(file, unusable[i]);
        data1_.SetDatabaseName(file);
        Type(L"Text6", Path(L"pics"));
        Click(L"Command8", 0);
        // The cause is named before anything is written, so the count in the message is 0.
        EXPECT_EQ(services_.messages, Texts{std::wstring(L"模型数据导入失败：") + named[i] + L"\n已导入 0 条数据。"});
        // The file and its -wal log keep their exact bytes.
        EXPECT_TRUE(svtest::HoldsBytes(file, unusable[i].bytes));
        EXPECT_TRUE(svtest::HoldsBytes(file + L"-wal", unusable[i].log));
    }
    // And once closed.
    data1_.SetDatabaseName(Path(L"mydata.mdb"));
    for (size_t i = 0; i < unusable.size(); ++i) {
        SCOPED_TRACE(unusable[i].what);
        const std::wstring file = Path(L"unusable" + std::to_wstring(i) + L".mdb");
        EXPECT_TRUE(svtest::HoldsBytes(file, unusable[i].bytes));
        EXPECT_TRUE(svtest::HoldsBytes(file + L"-wal", unusable[i].log));
    }
}

// A page damaged after the catalogue was checked, in the peers' table that
// no run reads: each import and the migration checks every page again
// first, writes nothing and names the problem.
TEST_F(Import, RunsCheckEveryPageAgainAndWriteNothingIntoADamagedFile) {
    // The empty folder lets a first run open and check a catalogue without adding anything.
    MakeTree();
    MakeFile(L"empty\\notes.txt");
    const std::wstring source = Path(L"source.mdb");
    {
        rt::data::Data d;
        d.SetDatabaseName(source);
        d.SetRecordSource(cat::SelectAll(L"mytable"));
        ASSERT_TRUE(d.Refresh());
        auto rs = d.Recordset();
        ASSERT_TRUE(rs->AddNew() && rs->Fields(L"模型图片路径").SetValue(Path(L"pics\\a.jpg")) && rs->Update());
    }
    services_.file = source;
    struct Case {
        const char* name;
        const wchar_t* box;  // the folder box of an import; null: the migration
        int button;
        const wchar_t* failed;
    } cases[] = {
        {"model import", L"Text6", 0, L"模型数据导入失败：数据库文件已损坏\n已导入 0 条数据。"},
        {"material import", L"Text26", 1, L"材质数据导入失败：数据库文件已损坏\n已导入 0 条数据。"},
        {"migration", nullptr, 0, L"数据迁移失败：数据库文件已损坏\n已迁移 0 条数据。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case index (0, 1 or 2) gives each case its own catalogue file.
        const std::wstring file = Path(L"checked" + std::to_wstring(&c - cases) + L".mdb");
        data1_.SetDatabaseName(file);
        // A first run of nothing opens the catalogue and checks it.
        Type(L"Text6", Path(L"empty"));
        Click(L"Command8", 0);
        // This damages a page of the already-checked file. The run must check every page again
        // rather than trust the earlier check.
        ASSERT_TRUE(svtest::DamageAfterCheck(file, "IP"));
        const std::string damaged = svtest::ReadBytes(file);
        services_.messages.clear();
        if (c.box) {
            Type(c.box, Path(L"pics"));
            Click(L"Command8", c.button);
        } else {
            // zelbutton13 starts the migration from services_.file, which is the source catalogue
            // made above.
            Click(L"zelbutton13");
        }
        EXPECT_EQ(services_.messages, Texts{c.failed});
        EXPECT_EQ(state_.ResultCount, 0);
        // The catalogue keeps its damaged bytes, and its log stays empty.
        EXPECT_EQ(svtest::ReadBytes(file), damaged);
        EXPECT_EQ(svtest::ReadBytes(file + L"-wal"), "") << "no page written to the log either";
    }
}

// The preview lists the folder's pictures as bare records with no ID. It fills the box and
// remembers the folder with a closing separator. It writes no entry.
TEST_F(Import, ChoosingAFolderPreviewsItsPicturesAndSavesIt) {
    MakeTree();
    services_.folder = Path(L"pics");
    Click(L"Command6");
    EXPECT_EQ(services_.asked, Texts{L"选择图片所在的文件夹"});
    EXPECT_EQ(TextIn(L"Text6"), Path(L"pics"));
    Texts shown = Listed(cat::kSlotPicture);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, TreePictures()) << "pictures in any case, hidden ones too; no system file, no sub-folder";
    EXPECT_EQ(Listed(cat::kSlotId), Texts(5, L"")) << "bare records";
    EXPECT_EQ(folders_.calls, Texts{L"add " + Path(L"pics\\")});
    EXPECT_EQ(paging_.calls, (Texts{L"reset 5", L"show"}));
    EXPECT_TRUE(Entries().empty()) << "nothing written";

    // The material folder likewise, into its own box.
    services_.asked.clear();
    // Command26 asks for the material folder and fills Text26. Only the sub-folder's one picture
    // is listed.
    services_.folder = Path(L"pics\\sub");
    Click(L"Command26");
    EXPECT_EQ(services_.asked, Texts{L"选择材质所在的文件夹"});
    EXPECT_EQ(TextIn(L"Text26"), Path(L"pics\\sub"));
    EXPECT_EQ(Listed(cat::kSlotPicture), Texts{Path(L"pics\\sub\\c.jpg")});
}

TEST_F(Import, FolderChoicesThatChangeNothing) {
    MakeTree();
    // A result list of 2 records shows that none of the actions below replaces or clears the list.
    state_.ResultList.SizeTo(2);
    // A cancelled dialog.
    services_.folder = L"";
    Click(L"Command6");
    Click(L"Command26");
    Click(L"Command7");
    EXPECT_EQ(services_.asked, (Texts{L"选择图片所在的文件夹", L"选择材质所在的文件夹", L"选择模型所在的文件夹"}));
    // The single-file option chosen: the picture folder button does nothing.
    services_.asked.clear();
    services_.folder = Path(L"pics");
    // With Option8 cleared, Command6 neither asks for a folder nor previews one.
    form_.Ctl<forms::CheckBox>(L"Option8").SetValue(0);
    Click(L"Command6");
    EXPECT_TRUE(services_.asked.empty());
    EXPECT_EQ(state_.ResultList.Count(), 2);
    EXPECT_TRUE(folders_.calls.empty());
    EXPECT_TRUE(paging_.calls.empty());
    // The model root: its box only; a double-click empties the boxes.
    Click(L"Command7");
    EXPECT_EQ(TextIn(L"Text7"), Path(L"pics"));
    EXPECT_EQ(state_.ResultList.Count(), 2);
    Type(L"Text6", L"x");
    form_(L"Text6").Raise(L"DblClick");
    form_(L"Text7").Raise(L"DblClick");
    EXPECT_EQ(TextIn(L"Text6"), L"");
    EXPECT_EQ(TextIn(L"Text7"), L"");
}

TEST_F(Import, NothingElseStartsWhileAnImportRuns) {
    // files is 16 times the yield interval, so the callback below can run five times during one
    // import.
    const int files = 16 * kPerYield;  // room for five yields, even when a pass misses the posted message
    for (int i = 0; i < files; ++i) MakeFile(L"pics\\p" + std::to_wstring(i) + L".jpg");
    Type(L"Text6", Path(L"pics"));
    Type(L"Text26", Path(L"pics"));
    services_.folder = Path(L"pics");
    const wchar_t* guarded[] = {L"Command6", L"Command7", L"Command26", L"zelbutton13", L"Command12",
                                L"Command20", L"Command1", L"zelbutton1", L"List2"};
    std::vector<std::wstring> enabledDuring;
    // The callback runs in the import's yields and runs again while it returns true. It records
    // any control still enabled and clicks the start buttons, which must start nothing.
    during_.Post([&] {
        for (const wchar_t* name : guarded)
            if (form_(name).Enabled()) enabledDuring.push_back(name);
        for (int i : {0, 1})
            if (form_(L"Command8", i).Enabled()) enabledDuring.push_back(L"Command8");
        // Clicks that get through anyway start nothing.
        Click(L"Command8", 0);
        Click(L"Command8", 1);
        Click(L"Command6");
        Click(L"Command26");
        return during_.runs < 5;
    });
    Click(L"Command8", 0);
    EXPECT_EQ(during_.runs, 5);
    EXPECT_TRUE(enabledDuring.empty()) << testing::PrintToString(enabledDuring);
    // Only the one import ran: every picture is stored once, and the list holds only its entries.
    EXPECT_EQ(Entries().size(), static_cast<size_t>(files)) << "one import, no duplicate";
    EXPECT_EQ(state_.ResultCount, files) << "the list holds the import's entries only";
    EXPECT_TRUE(services_.asked.empty()) << "no folder dialog during the import";
    EXPECT_EQ(services_.messages, Texts{L"模型数据导入完成"});
    // Every guarded control is enabled again once the import ends.
    for (const wchar_t* name : guarded) EXPECT_TRUE(form_(name).Enabled()) << testing::PrintToString(std::wstring(name));
    EXPECT_TRUE(form_(L"Command8", 0).Enabled());
}

// The close posted in the third yield waits until the import has stopped. The walk stops at a
// later yield, so only whole stretches of kPerYield files are stored, and no message is shown.
TEST_F(Import, ClosingTheWindowEndsTheImportFirst) {
    const int files = 8 * kPerYield;
    for (int i = 0; i < files; ++i) MakeFile(L"pics\\p" + std::to_wstring(i) + L".jpg");
    Type(L"Text6", Path(L"pics"));
    bool loadedWhenAsked = false;
    during_.Post([&] {
        if (during_.runs < 3) return true;
        loadedWhenAsked = form_.IsLoaded();
        PostMessageW(form_.hWnd(), WM_CLOSE, 0, 0);
        return false;
    });
    Click(L"Command8", 0);
    EXPECT_TRUE(loadedWhenAsked);
    EXPECT_FALSE(form_.IsLoaded()) << "the close ran once the import ended";
    EXPECT_TRUE(services_.messages.empty()) << "no message for a window that is gone";
    const size_t stored = Entries().size();
    // The close posted in the third run is met in a later yield: the walk
    // stops there, after whole stretches of files.
    EXPECT_GE(stored, static_cast<size_t>(3 * kPerYield));
    EXPECT_LT(stored, static_cast<size_t>(files)) << "the walk stopped";
    EXPECT_EQ(stored % kPerYield, 0u);
    // The next number reached is saved even though the walk was cut short.
    EXPECT_EQ(SavedId(), std::to_wstring(state_.NextId)) << "the next number is saved";
    for (const Row& r : Entries())
        for (const auto& [field, value] : r) EXPECT_FALSE(value.IsNull()) << "whole entries only";

    // The next import adds exactly what is missing.
    ASSERT_TRUE(form_.Load());
    Type(L"Text6", Path(L"pics"));
    Click(L"Command8", 0);
    EXPECT_EQ(Entries().size(), static_cast<size_t>(files));
    EXPECT_EQ(state_.ResultCount, static_cast<int>(files - stored));
}

}  // namespace

namespace {

// The writer gets its transaction in the fourth yield, which shows the entries added so far were
// committed before the yield. The import's next write then fails, and its message gives that
// count.
TEST_F(Import, AWriterDuringTheYieldFindsTheCatalogueFree) {
    const int files = 8 * kPerYield;
    for (int i = 0; i < files; ++i) MakeFile(L"pics\\p" + std::to_wstring(i) + L".jpg");
    Type(L"Text6", Path(L"pics"));
    writer_.SetDatabaseName(data1_.DatabaseName());
    bool began = false;
    size_t before = 0;
    during_.Post([&] {
        if (during_.runs < 4) return true;
        before = Entries().size();
        began = writer_.BeginTrans();  // a handler writing in the yield
        return false;
    });
    Click(L"Command8", 0);
    EXPECT_TRUE(began) << "the entries added so far were committed before the yield";
    ASSERT_EQ(services_.messages.size(), 1u);
    const std::wstring& m = services_.messages[0];
    EXPECT_EQ(m.rfind(L"模型数据导入失败：", 0), 0u) << testing::PrintToString(m);
    EXPECT_NE(m.find(L"其他程序"), std::wstring::npos) << testing::PrintToString(m);
    EXPECT_GE(before, static_cast<size_t>(3 * kPerYield)) << "all inserted before that yield";
    EXPECT_EQ(before % kPerYield, 0u);
    EXPECT_NE(m.find(L"已导入 " + std::to_wstring(before) + L" 条"), std::wstring::npos) << testing::PrintToString(m);
    // After the writer lets go, the entries committed before the yield remain and match the list.
    // Running the import again adds the rest.
    writer_.Rollback();
    EXPECT_EQ(Entries().size(), before);
    EXPECT_EQ(state_.ResultCount, static_cast<int>(before)) << "the list shows what was stored";

    services_.messages.clear();
    Click(L"Command8", 0);
    EXPECT_EQ(Entries().size(), static_cast<size_t>(files));
    EXPECT_EQ(services_.messages, Texts{L"模型数据导入完成"});
}

}  // namespace
