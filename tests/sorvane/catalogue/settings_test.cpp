// The settings file through the system's profile functions, on real files
// in the ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sorvane/catalogue/settings.h"
#include "tests/support/child_process.h"
#include "tests/runtime/data/temp_folder.h"

using sorvane::catalogue::ReadIniKey;
using sorvane::catalogue::WriteIniKey;

namespace {

// Drives ReadIniKey and WriteIniKey against real files in a temporary folder, under the
// simplified-Chinese code page that SetUp insists on. The Settings fixture writes raw ANSI bytes
// with Write and reads section mydata with Read; each raw write is followed by a profile flush so
// the system does not answer from a stale cache. The tests cover hand-edited files, key order and
// replacement, the cutting of long values, unwritable files and refused line breaks. They also
// cover the switch to UTF-16 when a value leaves the code page, UTF-8 files, and two child
// processes writing one file at once.
std::string Ansi(const std::wstring& w) {
    // A first call with no buffer returns the byte count. The length is passed explicitly, so no
    // terminator is counted or written.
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
        // The file name itself holds code-page characters, so the wide path functions must carry
        // it.
        file_ = folder_ / L"配置文档.ini";
    }
    void Write(const std::wstring& text) {
        // Writes the bytes exactly as given, with no byte-order mark.
        svtest::WriteBytes(file_, Ansi(text));
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, file_.c_str());  // drop any cached copy
    }
    // Always reads section mydata in lower case, while the files may spell it otherwise.
    std::wstring Read(const wchar_t* key) { return ReadIniKey(file_, L"mydata", key); }

    // Temporary folder that holds the settings file for one test.
    svtest::TempFolder folder_;
    std::wstring file_;
};

TEST_F(Settings, ReadsValuesOfAHandEditedFile) {
    // The header is spelt MyData, the keys come in mixed case and spacing, and another section
    // holds a key that Read must not see.
    Write(L"[MyData]\r\nshowmode=1\r\nID =  5  \r\nFENGE=欧式#美式#中式\r\nLEIXING=#家具##\r\nEMPTY=\r\n"
          L"[other]\r\nXUANKUAN=1\r\n");
    EXPECT_EQ(Read(L"SHOWMODE"), L"1");  // section and key in another letter case
    EXPECT_EQ(Read(L"ID"), L"5");        // blanks around removed
    EXPECT_EQ(Read(L"FENGE"), L"欧式#美式#中式");
    // Hashes stay in the value; cutting a list is a separate rule.
    EXPECT_EQ(Read(L"LEIXING"), L"#家具##");
    EXPECT_EQ(Read(L"EMPTY"), L"");
    EXPECT_EQ(Read(L"XUANKUAN"), L"");  // another section's key
    EXPECT_EQ(Read(L"MISSING"), L"");
    // A missing file reads as empty, like a missing key.
    EXPECT_EQ(ReadIniKey(folder_ / L"none.ini", L"mydata", L"ID"), L"");
}

TEST_F(Settings, WritesCreateFileAndSectionInTheAnsiCodePage) {
    // Writes start with no file, so the first one creates it.
    ASSERT_FALSE(std::filesystem::exists(file_));
    WriteIniKey(file_, L"mydata", L"SHOWMODE", L"1");
    WriteIniKey(file_, L"mydata", L"ID", L"12");
    WriteIniKey(file_, L"mydata", L"MOUSEDblClick", L"0");
    WriteIniKey(file_, L"mydata", L"ID", L"205");  // replaced in place
    WriteIniKey(file_, L"mydata", L"YANGSHI", L"欧式#现代");
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file_.c_str());  // flush

    const std::string bytes = svtest::ReadBytes(file_);
    EXPECT_NE(bytes.find(Ansi(L"YANGSHI=欧式#现代")), std::string::npos) << bytes;
    // The offsets show that the keys kept their first-write order, with ID changed where it stood.
    const size_t show = bytes.find("SHOWMODE=1"), id = bytes.find("ID=205"), dbl = bytes.find("MOUSEDblClick=0");
    ASSERT_NE(show, std::string::npos) << bytes;
    ASSERT_NE(id, std::string::npos) << bytes;
    ASSERT_NE(dbl, std::string::npos) << bytes;
    EXPECT_LT(show, id);
    EXPECT_LT(id, dbl);
    // The old ID value is gone, not left beside the new one.
    EXPECT_EQ(bytes.find("ID=12"), std::string::npos);
    // The file starts with the section header and has no byte-order mark, because every value fits
    // the ANSI code page.
    EXPECT_EQ(bytes.rfind("[mydata]", 0), 0u);
    EXPECT_EQ(Read(L"YANGSHI"), L"欧式#现代");
}

TEST_F(Settings, LongValuesAreCut) {
    // One character that takes two UTF-16 units and lies outside the code page.
    const std::wstring pair = L"\U0001F600";  // two UTF-16 units
    struct Case {
        const wchar_t* key;
        std::wstring value;
        std::wstring stored;
    };
    const Case cases[] = {
        {L"FENGE", std::wstring(1500, L'x'), std::wstring(1280, L'x')},
        // A pair across the limit is left out whole; one just inside stays.
        {L"YANGSHI", std::wstring(1279, L'x') + pair + L"yy", std::wstring(1279, L'x')},
        {L"FUZADU", std::wstring(1278, L'x') + pair + L"yy", std::wstring(1278, L'x') + pair},
    };
    for (const auto& c : cases) WriteIniKey(file_, L"mydata", c.key, c.value);
    // 1500 units are stored as 1280 but read back as 1279.
    EXPECT_EQ(Read(L"FENGE"), std::wstring(1279, L'x'));
    // Reading cuts at 1279 units, but never between the halves of a pair.
    EXPECT_EQ(Read(L"YANGSHI"), std::wstring(1279, L'x'));
    // 1278 units plus the pair fill 1280 on disk. Reading at 1279 would split the pair, so the
    // pair is dropped whole.
    EXPECT_EQ(Read(L"FUZADU"), std::wstring(1278, L'x'));
    const std::string bytes = svtest::ReadBytes(file_);
    ASSERT_EQ(bytes.rfind("\xFF\xFE", 0), 0u);  // a pair is outside the ANSI code page
    // The text after the two-byte mark is UTF-16, read as wchar_t units.
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    for (const auto& c : cases)
        EXPECT_NE(text.find(std::wstring(c.key) + L"=" + c.stored + L"\r\n"), std::wstring::npos) << Ansi(c.key);
}

TEST_F(Settings, AnsiFileKeepsLongValuesCutInTheAnsiCodePage) {
    WriteIniKey(file_, L"mydata", L"FENGE", std::wstring(1500, L'x'));
    const std::string bytes = svtest::ReadBytes(file_);
    // Only ASCII is written here, so the file stays ANSI: the header the write created, then the
    // value cut to 1280.
    EXPECT_EQ(bytes, "[mydata]\r\nFENGE=" + std::string(1280, 'x') + "\r\n");
}

// A file that cannot be written, read-only or held open by another program,
// keeps its bytes and nothing is reported.
TEST_F(Settings, AFileThatCannotBeWrittenStaysAsItWas) {
    // The same content is tried once with the read-only attribute and once with the file held
    // open.
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "read-only");
        Write(L"[mydata]\r\nID=7\r\n");
        const std::string before = svtest::ReadBytes(file_);
        HANDLE lock = INVALID_HANDLE_VALUE;
        if (locked) {
            // Share mode 0 refuses every other open while this handle lives.
            lock = CreateFileW(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        } else {
            ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        // Both replacing a key and adding one must fail and report it.
        EXPECT_FALSE(WriteIniKey(file_, L"mydata", L"ID", L"8"));
        EXPECT_FALSE(WriteIniKey(file_, L"mydata", L"MEIHUA", L"1"));
        // Flushes, so any cached write would reach the file before the comparison.
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, file_.c_str());
        if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
        // The attribute is reset so that the next round's Write can replace the file.
        SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(svtest::ReadBytes(file_), before);
    }
}

}  // namespace

namespace {

// Values come back exactly as written, or are refused with the file as it
// was; the other keys and sections never change.
TEST_F(Settings, ValuesComeBackExactlyOrAreRefused) {
    // A blank line and a second section, both of which must survive every write.
    const std::wstring start = L"[mydata]\r\nID=7\r\nFENGE=欧式#美式\r\n\r\n[other]\r\nX=1\r\n";
    struct Case {
        const char* what;
        std::wstring value;
        bool stored;
    };
    // Line breaks and NUL are refused, so a value can never start new keys or sections. Every
    // other character must come back exactly, including quotes and blanks at the ends.
    const Case cases[] = {
        {"CR LF starting other keys", L"欧式\r\nID=999\r\n[x]", false},
        {"LF", L"a\nID=999", false},
        {"CR", L"a\rb", false},
        {"NUL", std::wstring(L"a\0b", 3), false},
        {"outer double quotes", L"\"D:\\pics\"", true},
        {"outer single quotes", L"'x'", true},
        {"one quote", L"\"x", true},
        {"quotes inside", L"a\"b'c", true},
        {"leading blanks", L"  5", true},
        {"trailing tab", L"5\t", true},
        {"only blanks", L"   ", true},
        {"equals, brackets, hash, semicolon", L"a=b [c]#;d", true},
        {"empty", L"", true},
        {"in the code page", L"欧式#现代", true},
        {"outside the code page", L"D:\\Ünïcødé\\€\\ß\\한국", true},
        {"a surrogate pair", L"图\U0001F600", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(start);
        EXPECT_EQ(WriteIniKey(file_, L"mydata", L"YANGSHI", c.value), c.stored);
        // A refused value leaves the key absent.
        EXPECT_EQ(Read(L"YANGSHI"), c.stored ? c.value : L"");
        EXPECT_EQ(Read(L"ID"), L"7");
        EXPECT_EQ(Read(L"FENGE"), L"欧式#美式");
        EXPECT_EQ(ReadIniKey(file_, L"other", L"X"), L"1");
        // The [x] section named in the first case must not have been created.
        EXPECT_EQ(ReadIniKey(file_, L"x", L"ID"), L"");
        // A refused write leaves every byte as it was.
        if (!c.stored) EXPECT_EQ(svtest::ReadBytes(file_), Ansi(start));
    }
}

// A value the ANSI code page cannot hold turns the file into UTF-16 with a
// byte-order mark, which the system's profile functions read as well.
TEST_F(Settings, ValueOutsideTheCodePageMakesTheFileUtf16) {
    Write(L"[mydata]\r\nFENGE=欧式#美式\r\n");
    ASSERT_TRUE(WriteIniKey(file_, L"mydata", L"ID", L"5"));
    // Values within the code page keep the file ANSI, with the new key appended at the end.
    EXPECT_EQ(svtest::ReadBytes(file_), Ansi(L"[mydata]\r\nFENGE=欧式#美式\r\nID=5\r\n"));  // still ANSI
    // Characters that the ANSI code page cannot hold.
    const std::wstring folder = L"E:\\한국어\\Ő";
    ASSERT_TRUE(WriteIniKey(file_, L"mydata", L"PATH", folder));
    const std::string bytes = svtest::ReadBytes(file_);
    ASSERT_EQ(bytes.rfind("\xFF\xFE", 0), 0u);
    // The whole file is rewritten as UTF-16, with its earlier keys in place.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2),
              L"[mydata]\r\nFENGE=欧式#美式\r\nID=5\r\nPATH=" + folder + L"\r\n");
    wchar_t buf[64] = {};
    // The system's own profile reader, with a buffer ample for these values.
    GetPrivateProfileStringW(L"mydata", L"PATH", L"", buf, 64, file_.c_str());
    EXPECT_EQ(std::wstring(buf), folder);
    GetPrivateProfileStringW(L"mydata", L"FENGE", L"", buf, 64, file_.c_str());
    EXPECT_EQ(std::wstring(buf), L"欧式#美式");
}

// A file saved as UTF-8 without a byte-order mark, as current editors save
// it: read right and written back as UTF-8.
TEST_F(Settings, Utf8FileIsReadAndWrittenAsUtf8) {
    const std::string utf8 = "[mydata]\r\nFENGE=\xE6\xAC\xA7\xE5\xBC\x8F#\xE7\xBE\x8E\xE5\xBC\x8F\r\nID=3\r\n";
    svtest::WriteBytes(file_, utf8);
    EXPECT_EQ(Read(L"FENGE"), L"欧式#美式");
    ASSERT_TRUE(WriteIniKey(file_, L"mydata", L"ID", L"4"));
    ASSERT_TRUE(WriteIniKey(file_, L"mydata", L"YANGSHI", L"现代"));
    // Written back in UTF-8 with no mark added: ID is changed in place and YANGSHI is appended.
    EXPECT_EQ(svtest::ReadBytes(file_), "[mydata]\r\nFENGE=\xE6\xAC\xA7\xE5\xBC\x8F#\xE7\xBE\x8E\xE5\xBC\x8F\r\nID=4\r\n"
                                        "YANGSHI=\xE7\x8E\xB0\xE4\xBB\xA3\r\n");
    EXPECT_EQ(Read(L"FENGE"), L"欧式#美式");
}

// Two processes writing keys at the same time keep every key of both.
TEST(SettingsWriterChild, WritesItsKeys) {
    const wchar_t* file = _wgetenv(L"SV_SETTINGS_FILE");
    const wchar_t* prefix = _wgetenv(L"SV_SETTINGS_PREFIX");
    // With no variables set, as in a normal run, the test is skipped.
    if (!file || !prefix) GTEST_SKIP() << "runs only as a child of Settings.TwoWriterProcessesKeepEveryKey";
    // Each child writes 300 keys under its own prefix, each key holding its own number.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(WriteIniKey(file, L"mydata", prefix + std::to_wstring(i), std::to_wstring(i)));
}

TEST_F(Settings, TwoWriterProcessesKeepEveryKey) {
    wchar_t exe[MAX_PATH];
    // The children run this same test program, filtered to the child test.
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::vector<PROCESS_INFORMATION> children;
    svtest::ChildOutput outputs[2];
    // Children inherit this process's environment, so the variables reach them.
    SetEnvironmentVariableW(L"SV_SETTINGS_FILE", file_.c_str());
    for (int child = 0; child < 2; ++child) {
        // The prefix is set before each start, so the two children get different ones.
        SetEnvironmentVariableW(L"SV_SETTINGS_PREFIX", child ? L"B" : L"A");
        std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_filter=SettingsWriterChild.*";
        STARTUPINFOW si{sizeof si};
        PROCESS_INFORMATION pi{};
        outputs[child].Attach(si);
        // Handle inheritance is on, so the handles placed in si can reach the child.
        const BOOL started = CreateProcessW(exe, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        // Runs before the assertion, which would return from the test on failure.
        outputs[child].Started();
        ASSERT_TRUE(started);
        children.push_back(pi);
    }
    // The variables are cleared once both children have started.
    SetEnvironmentVariableW(L"SV_SETTINGS_FILE", nullptr);
    SetEnvironmentVariableW(L"SV_SETTINGS_PREFIX", nullptr);
    for (size_t child = 0; child < children.size(); ++child) {
        const PROCESS_INFORMATION& pi = children[child];
        // Waits up to five minutes for each child.
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 300000), WAIT_OBJECT_0);
        // Starts nonzero, so an exit code that cannot be read still counts as a failure.
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        const std::string output = outputs[child].Read();
        // An empty text means the child's run showed no failure; otherwise its output is printed.
        EXPECT_EQ(svtest::ChildRunFailure(code, output), "") << output;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    int kept = 0;
    for (const wchar_t* prefix : {L"A", L"B"})
        for (int i = 0; i < 300; ++i) kept += Read((prefix + std::to_wstring(i)).c_str()) == std::to_wstring(i);
    // All 600 keys must survive. A write that overwrote the other process's update would lose
    // some.
    EXPECT_EQ(kept, 600);
}

}  // namespace
