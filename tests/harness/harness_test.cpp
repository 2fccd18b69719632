// The test environment itself: the program's target code page and a working
// COM apartment, on which every other test relies.
#include <gtest/gtest.h>
#include <windows.h>

TEST(Harness, AnsiCodePageIsSimplifiedChinese) {
    EXPECT_EQ(GetACP(), 936u);
}

TEST(Harness, ChineseTextRoundTripsThroughTheAnsiCodePage) {
    const wchar_t text[] = L"配置文档";
    char ansi[32] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
    ASSERT_EQ(n, 9);  // four double-byte characters and the terminator
    wchar_t back[16] = {};
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, ansi, -1, back, 16), 0);
    EXPECT_STREQ(back, text);
}

TEST(Harness, FilesWithChineseNamesCanBeCreated) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + L"配置文档-harness.ini";
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileW(path.c_str());
}
