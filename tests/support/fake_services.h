// Host services for tests: dialogs answer from fields, the shell records
// what it was asked to open, the clock stands still and messages are kept.
// A test overrides what it needs to see differently.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/forms/services.h"

namespace testsupport {

class FakeServices : public rt::forms::Services {
public:
    struct Message {
        std::wstring text, title;
        rt::forms::MsgButtons buttons;
        rt::forms::MsgIcon icon;
    };

    rt::forms::MsgResult ShowMessage(HWND, const std::wstring& text, const std::wstring& title,
                                     rt::forms::MsgButtons buttons, rt::forms::MsgIcon icon) override {
        shown.push_back({text, title, buttons, icon});
        if (buttons != rt::forms::MsgButtons::YesNo) return rt::forms::MsgResult::Ok;
        if (onQuestion) onQuestion();
        return answer;
    }
    std::wstring BrowseForFolder(HWND, const std::wstring& title) override {
        asked.push_back(title);
        return folder;
    }
    std::wstring OpenFileDialog(const rt::forms::OpenFileRequest& r) override {
        asked.push_back(r.title);
        request = r;
        return file;
    }
    bool ShellOpen(HWND, const std::wstring& path) override {
        opened.push_back(path);
        return accept;
    }
    bool ExploreAndSelect(HWND, const std::wstring& path) override {
        opened.push_back(L"explore " + path);
        return accept;
    }
    SYSTEMTIME Now() override { return now; }

    std::vector<Message> shown;
    rt::forms::MsgResult answer = rt::forms::MsgResult::Yes;  // to a question
    std::function<void()> onQuestion;                        // runs while a question is up
    std::wstring folder, file;                               // what the dialogs answer
    rt::forms::OpenFileRequest request;                      // the last file dialog's
    std::vector<std::wstring> asked;                         // dialog titles
    std::vector<std::wstring> opened;                        // shell hand-offs
    bool accept = true;                                      // the shell's answer
    SYSTEMTIME now = [] {
        SYSTEMTIME t{};
        t.wYear = 2026;
        t.wMonth = 12;
        t.wDay = 14;
        return t;
    }();
};

}  // namespace testsupport
