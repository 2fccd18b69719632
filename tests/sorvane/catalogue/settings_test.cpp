// The settings file through the system's profile functions, on real files
// in the ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "sorvane/catalogue/settings.h"
#include "tests/runtime/data/temp_folder.h"

using sorvane::catalogue::ReadIniKey;
using sorvane::catalogue::WriteIniKey;

namespace {

std::string Ansi(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's target systems use the simplified-Chinese code page;
        // the test set-up (scripts/wine-env) gives the same.
        ASSERT_EQ(GetACP(), 936u);
        file_ = folder_ / L"配置文档.ini";
    }
    void Write(const std::wstring& text) {
        svtest::WriteBytes(file_, Ansi(text));
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, file_.c_str());  // drop any cached copy
    }
    std::wstring Read(const wchar_t* key) { return ReadIniKey(file_, L"mydata", key); }

    svtest::TempFolder folder_;
    std::wstring file_;
};

TEST_F(Settings, ReadsValuesOfAHandEditedFile) {
    Write(L"[MyData]\r\nshowmode=1\r\nID =  5  \r\nFENGE=欧式#美式#中式\r\nLEIXING=#家具##\r\nEMPTY=\r\n"
          L"[other]\r\nXUANKUAN=1\r\n");
    EXPECT_EQ(Read(L"SHOWMODE"), L"1");  // section and key in another letter case
    EXPECT_EQ(Read(L"ID"), L"5");        // blanks around removed
    EXPECT_EQ(Read(L"FENGE"), L"欧式#美式#中式");
    EXPECT_EQ(Read(L"LEIXING"), L"#家具##");
    EXPECT_EQ(Read(L"EMPTY"), L"");
    EXPECT_EQ(Read(L"XUANKUAN"), L"");  // another section's key
    EXPECT_EQ(Read(L"MISSING"), L"");
    EXPECT_EQ(ReadIniKey(folder_ / L"none.ini", L"mydata", L"ID"), L"");
}

TEST_F(Settings, WritesCreateFileAndSectionInTheAnsiCodePage) {
    ASSERT_FALSE(std::filesystem::exists(file_));
    WriteIniKey(file_, L"mydata", L"SHOWMODE", L"1");
    WriteIniKey(file_, L"mydata", L"ID", L"12");
    WriteIniKey(file_, L"mydata", L"MOUSEDblClick", L"0");
    WriteIniKey(file_, L"mydata", L"ID", L"205");  // replaced in place
    WriteIniKey(file_, L"mydata", L"YANGSHI", L"欧式#现代");
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file_.c_str());  // flush

    const std::string bytes = svtest::ReadBytes(file_);
    EXPECT_NE(bytes.find(Ansi(L"YANGSHI=欧式#现代")), std::string::npos) << bytes;
    const size_t show = bytes.find("SHOWMODE=1"), id = bytes.find("ID=205"), dbl = bytes.find("MOUSEDblClick=0");
    ASSERT_NE(show, std::string::npos) << bytes;
    ASSERT_NE(id, std::string::npos) << bytes;
    ASSERT_NE(dbl, std::string::npos) << bytes;
    EXPECT_LT(show, id);
    EXPECT_LT(id, dbl);
    EXPECT_EQ(bytes.find("ID=12"), std::string::npos);
    EXPECT_EQ(bytes.rfind("[mydata]", 0), 0u);
    EXPECT_EQ(Read(L"YANGSHI"), L"欧式#现代");
}

TEST_F(Settings, LongValuesAreCut) {
    const std::wstring pair = L"\U0001F600";  // two UTF-16 units
    struct Case {
        const wchar_t* key;
        std::wstring value;
        std::wstring stored;
    };
    const Case cases[] = {
        {L"FENGE", std::wstring(1500, L'x'), std::wstring(1280, L'x')},
        {L"LEIXING", std::wstring(L"ab\0cd", 5), L"ab"},
        // A pair across the limit is left out whole; one just inside stays.
        {L"YANGSHI", std::wstring(1279, L'x') + pair + L"yy", std::wstring(1279, L'x')},
        {L"FUZADU", std::wstring(1278, L'x') + pair + L"yy", std::wstring(1278, L'x') + pair},
    };
    for (const auto& c : cases) WriteIniKey(file_, L"mydata", c.key, c.value);
    EXPECT_EQ(Read(L"FENGE"), std::wstring(1279, L'x'));
    EXPECT_EQ(Read(L"LEIXING"), L"ab");
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file_.c_str());
    const std::string bytes = svtest::ReadBytes(file_);
    for (const auto& c : cases)
        EXPECT_NE(bytes.find(Ansi(std::wstring(c.key) + L"=" + c.stored + L"\r\n")), std::string::npos)
            << Ansi(c.key);
}

// A file that cannot be written, read-only or held open by another program,
// keeps its bytes and nothing is reported.
TEST_F(Settings, AFileThatCannotBeWrittenStaysAsItWas) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "read-only");
        Write(L"[mydata]\r\nID=7\r\n");
        const std::string before = svtest::ReadBytes(file_);
        HANDLE lock = INVALID_HANDLE_VALUE;
        if (locked) {
            lock = CreateFileW(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        } else {
            ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        WriteIniKey(file_, L"mydata", L"ID", L"8");
        WriteIniKey(file_, L"mydata", L"MEIHUA", L"1");
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, file_.c_str());
        if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
        SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(svtest::ReadBytes(file_), before);
    }
}

}  // namespace
