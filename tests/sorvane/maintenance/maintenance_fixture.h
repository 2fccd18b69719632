// The maintenance subsystem on a test form with just its controls, fake
// services, a fake grid and saved-folder list, and a catalogue file in a
// temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "sorvane/catalogue/settings.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/maintenance/maintenance.h"
#include "tests/runtime/data/temp_folder.h"
#include "tests/support/fake_services.h"

namespace mtest {

namespace forms = rt::forms;
namespace cat = sorvane::catalogue;
namespace mnt = sorvane::maintenance;

// Messages kept as texts, titles and icons side by side.
class FakeServices : public testsupport::FakeServices {
public:
    // Records text, title and icon in three parallel lists, then leaves the answer to the base
    // fake, so tests can script the reply and still check what was asked.
    forms::MsgResult ShowMessage(HWND owner, const std::wstring& text, const std::wstring& title,
                                 forms::MsgButtons buttons, forms::MsgIcon icon) override {
        messages.push_back(text);
        titles.push_back(title);
        icons.push_back(icon);
        return testsupport::FakeServices::ShowMessage(owner, text, title, buttons, icon);
    }

    std::vector<std::wstring> messages, titles;
    std::vector<forms::MsgIcon> icons;
};

// Paging fake that logs calls; each reset logs the result list's count at that moment, so a test
// can see whether the list was refilled before paging was reset.
class FakePaging : public cat::Paging {
public:
    explicit FakePaging(cat::ModuleState& state) : state_(state) {}
    void ResetPaging() override { calls.push_back(L"reset " + std::to_wstring(state_.ResultList.Count())); }
    void ShowPage() override { calls.push_back(L"show"); }
    std::vector<std::wstring> calls;

private:
    cat::ModuleState& state_;
};

// Saved-folder fake that logs each add with its path and each redraw, so tests compare the exact
// call sequence.
class FakeFolders : public mnt::SavedFolders {
public:
    void addlikepath(const std::wstring& path) override { calls.push_back(L"add " + path); }
    void showlikepath() override { calls.push_back(L"show"); }
    std::vector<std::wstring> calls;
};

class TestForm : public forms::Form {
public:
    // The form is built from the MAINTENANCE resource definition, which gives it just the
    // maintenance controls.
    TestForm() : Form(forms::DefinitionFromResource(L"MAINTENANCE")) {}
};

// Runs a function from the message loop: at the next pump of a running
// import or migration.
class DuringRun {
public:
    // A message-only window (HWND_MESSAGE) that receives posted messages but is never shown. After
    // the first instance, RegisterClassW fails because the class already exists, and
    // CreateWindowExW still finds that class with the same procedure.
    DuringRun() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MaintenanceDuringRun";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        // Proc finds the instance through this stored pointer; messages that arrive before it is
        // set fall through to DefWindowProcW.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~DuringRun() { DestroyWindow(hwnd_); }
    // `f` runs at a pump; it returns true to run again at the next one.
    void Post(std::function<bool()> f) {
        // Holds a single function: a second Post replaces the first, and a message already queued
        // then runs the new one.
        f_ = std::move(f);
        // The posted message waits in the queue until a loop pumps; while a run is going, that
        // pump is the run's yield.
        PostMessageW(hwnd_, WM_APP, 0, 0);
    }
    // Counts every run of the posted function, so a function can choose by count when to act, as
    // the migration close test does on the third run.
    int runs = 0;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<DuringRun*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        if (m == WM_APP && self && self->f_) {
            ++self->runs;
            // Reposting puts the next run behind every message already queued, so each further run
            // happens at a later pump and not in the same one.
            if (self->f_()) PostMessageW(h, WM_APP, 0, 0);
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    }
    HWND hwnd_ = nullptr;
    std::function<bool()> f_;
};

// One stored entry, by field name.
using Row = std::map<std::wstring, rt::data::Value>;

class MaintenanceTest : public ::testing::Test {
public:
    void SetUp() override {
        // Unloading the form in TearDown, or closing it in a test, must not end the test's message
        // loop.
        forms::SetQuitWhenNoFormLeft(false);
        // Each test gets its own catalogue file in the temporary root; the file is only named
        // here.
        data1_.SetDatabaseName(root_ / L"mydata.mdb");
        ASSERT_TRUE(form_.Load());
        form_.Show();
    }
    void TearDown() override { form_.Unload(); }

    std::wstring Path(const std::wstring& below) const { return root_ / below; }
    // Creates the file (and its folders); `attributes` as FILE_ATTRIBUTE_*.
    void MakeFile(const std::wstring& below, DWORD attributes = 0) {
        const std::filesystem::path p(Path(below));
        std::filesystem::create_directories(p.parent_path());
        svtest::WriteBytes(p.wstring(), "x");
        // Zero means the attributes are left as the write made them.
        if (attributes) SetFileAttributesW(p.c_str(), attributes);
    }
    void Click(const wchar_t* button, int index = -1) { form_.Ctl<forms::CommandButton>(button, index).Click(); }
    void Type(const wchar_t* box, const std::wstring& text) { form_.Ctl<forms::TextBox>(box).SetText(text); }
    std::wstring TextIn(const wchar_t* box) const { return form_.Ctl<forms::TextBox>(box).Text(); }

    // Rows of a catalogue file by a statement.
    static std::vector<Row> RowsOf(const std::wstring& file, const rt::data::Statement& st) {
        rt::data::Data d;
        d.SetDatabaseName(file);
        // With create-missing turned off, reading a catalogue never makes the file, which the
        // migration test relies on when it checks a missing source is never created.
        d.SetCreateMissing(false);
        d.SetRecordSource(st);
        d.Refresh();
        std::vector<Row> rows;
        auto rs = d.Recordset();
        for (; !rs->Eof(); rs->MoveNext()) {
            Row row;
            // Keyed by field name, so a test reads a field with at(), which throws when the field
            // does not exist.
            for (int i = 0; i < rs->FieldCount(); ++i) row[rs->FieldName(i)] = rs->Fields(i).value();
            rows.push_back(std::move(row));
        }
        return rows;
    }
    std::vector<Row> Entries() { return RowsOf(data1_.DatabaseName(), cat::SelectAll(L"mytable")); }
    // The picture paths of the catalogue, sorted.
    std::vector<std::wstring> Pictures() {
        std::vector<std::wstring> out;
        for (const Row& r : Entries()) out.push_back(r.at(L"模型图片路径").text());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::wstring> Listed(int slot) const {
        std::vector<std::wstring> out;
        // Result-list records are numbered from 1 to Count().
        for (int i = 1; i <= state_.ResultList.Count(); ++i) out.push_back(state_.ResultList.SlotText(i, slot));
        return out;
    }
    std::wstring SavedId() const {
        // NextId is kept in the settings file in the root folder; tests compare this key with
        // state_.NextId.
        return cat::ReadIniKey(root_ / cat::kSettingsFileName, cat::kSettingsSection, L"ID");
    }

    // Members are built in declaration order, so each object that maintenance_ and paging_ refer
    // to exists before them, and the services are installed before the form loads. Destruction
    // runs in reverse, so maintenance_ goes before what it refers to.
    svtest::TempFolder root_;
    FakeServices services_;
    forms::ScopedServices scoped_{services_};
    rt::data::Data data1_;
    cat::ModuleState state_;
    FakePaging paging_{state_};
    FakeFolders folders_;
    TestForm form_;
    mnt::Maintenance maintenance_{form_, data1_, &paging_, &folders_, state_, root_.path()};
    DuringRun during_;
};

}  // namespace mtest
