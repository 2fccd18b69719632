// The dialog helpers hand the program's requests to the dialog services.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "runtime/forms/services.h"
#include "sorvane/catalogue/dialogs.h"

namespace {

// Counts calls to the folder and file dialogs, records what each was asked, and returns answer.
// The other services return fixed results.
class FakeServices : public rt::forms::Services {
public:
    rt::forms::MsgResult ShowMessage(HWND, const std::wstring&, const std::wstring&, rt::forms::MsgButtons,
                                     rt::forms::MsgIcon) override {
        return rt::forms::MsgResult::Ok;
    }
    std::wstring BrowseForFolder(HWND owner, const std::wstring& title) override {
        ++calls;
        lastOwner = owner;
        lastTitle = title;
        return answer;
    }
    std::wstring OpenFileDialog(const rt::forms::OpenFileRequest& request) override {
        ++calls;
        lastRequest = request;
        return answer;
    }
    bool ShellOpen(HWND, const std::wstring&) override { return true; }
    bool ExploreAndSelect(HWND, const std::wstring&) override { return true; }
    SYSTEMTIME Now() override { return {}; }

    int calls = 0;
    std::wstring answer;
    HWND lastOwner = nullptr;
    std::wstring lastTitle;
    rt::forms::OpenFileRequest lastRequest;
};

const HWND kOwner = reinterpret_cast<HWND>(0x1234);

TEST(Dialogs, BrowseForFolderAsksWithOwnerAndTitle) {
    FakeServices fake;
    // While scope lives, the helpers' requests reach fake, as the recorded owner, title and
    // request show.
    rt::forms::ScopedServices scope(fake);
    fake.answer = L"D:\\图库";
    EXPECT_EQ(sorvane::catalogue::BrowseForFolder(kOwner, L"选择图片所在的文件夹"), L"D:\\图库");
    EXPECT_EQ(fake.lastOwner, kOwner);
    EXPECT_EQ(fake.lastTitle, L"选择图片所在的文件夹");
    // A cancelled dialog's empty answer is passed straight back to the caller.
    fake.answer = L"";  // cancelled
    EXPECT_EQ(sorvane::catalogue::BrowseForFolder(kOwner, L"选择模型所在的文件夹"), L"");
}

TEST(Dialogs, ShowFileDialogPassesTheProgramsRequest) {
    FakeServices fake;
    rt::forms::ScopedServices scope(fake);
    fake.answer = L"C:\\prog\\a.mdb";
    // Giving the length explicitly keeps the embedded null character and the text after it, which
    // building from the literal alone would cut off at the null.
    const std::wstring filter(L"所有数据文件\0*.mdb;", 12);
    EXPECT_EQ(sorvane::catalogue::ShowFileDialog(kOwner, 1, L"选择数据库文件", L"", filter, L"C:\\prog", L"mdb"),
              L"C:\\prog\\a.mdb");
    EXPECT_EQ(fake.lastRequest.owner, kOwner);
    EXPECT_EQ(fake.lastRequest.title, L"选择数据库文件");
    EXPECT_EQ(fake.lastRequest.initialName, L"");
    EXPECT_EQ(fake.lastRequest.filter, filter);
    EXPECT_EQ(fake.lastRequest.initialFolder, L"C:\\prog");
    EXPECT_EQ(fake.lastRequest.defaultExtension, L"mdb");

    // An initial name longer than the 250-character buffer: no dialog.
    fake.calls = 0;
    // 251 characters are refused without opening a dialog, while exactly 250 are accepted and make
    // one call.
    EXPECT_EQ(sorvane::catalogue::ShowFileDialog(kOwner, 1, L"t", std::wstring(251, L'a'), filter, L"", L""), L"");
    EXPECT_EQ(fake.calls, 0);
    EXPECT_EQ(sorvane::catalogue::ShowFileDialog(kOwner, 1, L"t", std::wstring(250, L'a'), filter, L"", L""),
              L"C:\\prog\\a.mdb");
    EXPECT_EQ(fake.calls, 1);
}

TEST(Dialogs, LocalComputerName) {
    wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(buf, &size));
    // size now holds the name's length without the terminating null, so the expected string is
    // built with exactly that length.
    EXPECT_EQ(sorvane::catalogue::GetLocalComputerName(), std::wstring(buf, size));
    EXPECT_FALSE(sorvane::catalogue::GetLocalComputerName().empty());
}

}  // namespace
