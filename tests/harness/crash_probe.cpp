// A GoogleTest program that ends as its argument says, for the tests of the
// harness itself: "pass", "fail", "fault" (inside a test), "fault-at-exit"
// (after the summary), "exit-early" (status 0 inside a test, no summary),
// "child-fault" (passes while a child it starts faults), or "judge-children"
// (starts itself in each of the first five ways and checks that
// svtest::ChildRunFailure judges each child as it should).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/support/child_process.h"

namespace {

std::string g_mode;

void Fault() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

// This program again in `mode`; its exit status and output.
DWORD RunSelf(const wchar_t* mode, std::string* output = nullptr) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_brief=1 " + mode;
    svtest::ChildOutput out;
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (output) out.Attach(si);
    const BOOL started = CreateProcessW(exe, cmd.data(), nullptr, nullptr, output != nullptr, 0, nullptr, nullptr,
                                        &si, &pi);
    out.Started();
    if (!started) return ~0u;
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD code = ~0u;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (output) *output = out.Read();
    return code;
}

TEST(CrashProbe, EndsAsAsked) {
    if (g_mode == "fail") ADD_FAILURE() << "asked to fail";
    if (g_mode == "fault") Fault();
    if (g_mode == "exit-early") ExitProcess(0);
    if (g_mode == "fault-at-exit") std::atexit(Fault);
    if (g_mode == "child-fault") RunSelf(L"fault");
}

TEST(CrashProbe, JudgesItsChildren) {
    if (g_mode != "judge-children") GTEST_SKIP();
    const struct {
        const wchar_t* mode;
        bool sound;
    } cases[] = {{L"pass", true}, {L"fail", false}, {L"fault", false}, {L"fault-at-exit", false},
                 {L"exit-early", false}};
    for (const auto& c : cases) {
        std::string output;
        const DWORD code = RunSelf(c.mode, &output);
        EXPECT_EQ(svtest::ChildRunFailure(code, output).empty(), c.sound)
            << "mode " << static_cast<char>(c.mode[0]) << "..., status " << code << "\n" << output;
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) g_mode = argv[1];
    return RUN_ALL_TESTS();
}
