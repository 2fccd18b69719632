// The test environment itself: the program's target code page and a working
// COM apartment, on which every other test relies.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/child_process.h"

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

// A child test process is sound only with status 0, GoogleTest's closing
// summary and no report of an unhandled exception: under Wine a child that
// faults may end with status 0 (the real faulting children are run by
// reports_crashes.sh through crash_probe).
TEST(Harness, ChildRunsAreJudgedByWhatTheyPrintedAsWellAsTheirStatus) {
    const std::string start = "[==========] Running 1 test from 1 test suite.\r\n";
    const std::string summary = "[==========] 1 test from 1 test suite ran. (3 ms total)\r\n[  PASSED  ] 1 test.\r\n";
    const struct {
        const char* name;
        DWORD status;
        std::string output;
        bool sound;
    } cases[] = {
        {"a whole run", 0, start + summary, true},
        {"no summary", 0, start, false},
        {"the count without the verdict", 0, start + "[==========] 1 test from 1 test suite ran. (3 ms total)\r\n",
         false},
        {"a verdict before any count", 0, start + "[  PASSED  ] 1 test.\r\n", false},
        {"Wine's own report after the summary", 0,
         start + summary + "wine: Unhandled page fault on write access to 0000000000000000 at address 000000014000"
                           "15F0 (thread 0024), starting debugger...\r\n",
         false},
        {"its debugger's report after the summary", 0,
         start + summary + "Unhandled exception: page fault on write access to 0x0000000000000000 in 64-bit code "
                           "(0x000001400015f0).\r\n",
         false},
        {"a failing run", 1, start + summary, false},
        {"status 5", 5, start + summary, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(svtest::ChildRunFailure(c.status, c.output).empty(), c.sound) << c.name;
}
