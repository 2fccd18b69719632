// Sorvane's main window Form1: the start-up order, the tab strip and the
// shutdown. The handlers of each region belong to the subsystem objects the
// window owns (catalogue listings, grid, maintenance, synchronisation); this
// class only starts them in order and writes the settings back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/data/data.h"
#include "runtime/forms/form.h"
#include "sorvane/catalogue/listings.h"

namespace sorvane::grid {
class Grid;
}
namespace sorvane::maintenance {
class Maintenance;
class Upkeep;
}
namespace sorvane::sync {
class Synchronisation;
}
namespace sorvane::viewer {
class Browsing;
}

namespace sorvane::app {

struct Form1Options {
    // The program's folder: settings file, catalogue, Img pictures.
    std::wstring folder;
    // Where the contact picture comes from; empty: nothing is fetched and
    // the picture stays empty. Never waited for.
    std::wstring contactPicture = sorvane::catalogue::kContactPicture;
    // The local port of the LAN synchronisation (0: one the system picks,
    // for tests that must not hold the protocol's port).
    std::uint16_t syncPort = 7520;
    // Start-up profiling (benchmarks): called as each phase of the load
    // handler ends, with the phase's name; the first call ("controls") marks
    // the handler's start.
    std::function<void(const wchar_t* phase)> startupProbe;
};

class Form1 : public rt::forms::Form {
public:
    // The window definition of the program's resource FORM1.
    explicit Form1(Form1Options options);
    Form1(rt::forms::Block definition, Form1Options options);
    ~Form1() override;

    const std::wstring& Folder() const { return options_.folder; }
    // The folder followed by "\配置文档.ini".
    std::wstring SettingsFile() const;

    // The catalogue's data control (start-up points it at mydata.mdb).
    rt::data::Data& Data1() { return data1_; }
    sorvane::catalogue::Listings& Listings() { return *listings_; }

    // The preview grid on Picture1.
    sorvane::grid::Grid& Grid() { return *grid_; }

    // The tab strip's click on cmdProperties(index), index 0..3.
    void ChooseTab(int index);

private:
    void Bind();
    void Form_Load(rt::forms::EventArgs&);
    void Form_QueryUnload(rt::forms::EventArgs&);

    // Start-up and shutdown steps that belong to the subsystems.
    void StartGrid();           // Direct3D device and sprite, grid fonts and pictures, GDI+
    void StartMouseInput();     // the DirectInput mouse
    void FillSavedFolders();    // showlikepath
    void BindSyncPort();        // UDP 7520
    void PrepareProgressWindow();  // Form5, colour-keyed on pure red, hidden
    void UnloadOtherWindows();  // Form3, Form4, Form5

    void FillPresetLists();
    std::wstring Setting(const wchar_t* key) const;
    void WriteSetting(const wchar_t* key, const std::wstring& value) const;
    int ValueOf(const wchar_t* control) const;  // a control's Value, -1 when unreadable
    void SetValue(const wchar_t* control, int value);
    void AddItem(const wchar_t* control, const std::wstring& item);

    Form1Options options_;
    rt::data::Data data1_;
    // The subsystems, each bound on this form; declared after what they use.
    std::unique_ptr<sorvane::grid::Grid> grid_;
    std::unique_ptr<sorvane::catalogue::Listings> listings_;
    // Imports, migration and its progress window Form5.
    std::unique_ptr<sorvane::maintenance::Maintenance> maintenance_;
    std::unique_ptr<sorvane::maintenance::Upkeep> upkeep_;  // unloading, rewrite, reset, info-panel edits, flags
    std::unique_ptr<sorvane::sync::Synchronisation> sync_;
    // The grid's pointer side: selection, opening, the wheel, the viewer Form3.
    std::unique_ptr<sorvane::viewer::Browsing> browsing_;
};

}  // namespace sorvane::app
