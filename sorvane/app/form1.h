// Sorvane's main window Form1: the start-up order, the tab strip and the
// shutdown. The handlers of each region belong to the subsystem objects the
// window owns (catalogue listings, grid, maintenance, synchronisation); this
// class only starts them in order and writes the settings back.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "runtime/data/data.h"
#include "runtime/forms/form.h"

namespace sorvane::grid {
class Grid;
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
    std::wstring contactPicture;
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

    // The preview grid on Picture1.
    sorvane::grid::Grid& Grid() { return *grid_; }

    // The tab strip's click on cmdProperties(index), index 0..3.
    void ChooseTab(int index);

private:
    void Bind();
    void Form_Load(rt::forms::EventArgs&);
    void Form_QueryUnload(rt::forms::EventArgs&);

    // Start-up steps owned by other subsystems: each is a named place that
    // their issues fill.
    void StartGrid();           // Direct3D device and sprite, grid fonts and pictures, GDI+
    void StartMouseInput();     // the DirectInput mouse
    void FillSavedFolders();    // showlikepath
    void BindSyncPort();        // UDP 7520
    void PrepareProgressWindow();  // Form5, colour-keyed on pure red, hidden
    void UnloadOtherWindows();  // Form3, Form4, Form5

    void LoadContactPicture();
    void FillPresetLists();
    void PlaceKnob();
    std::wstring Setting(const wchar_t* key) const;
    void WriteSetting(const wchar_t* key, const std::wstring& value) const;
    int ValueOf(const wchar_t* control) const;  // a control's Value, -1 when unreadable
    void SetValue(const wchar_t* control, int value);
    void AddItem(const wchar_t* control, const std::wstring& item);

    Form1Options options_;
    rt::data::Data data1_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<sorvane::grid::Grid> grid_;
    // The grid's pointer side: selection, opening, the wheel, the viewer Form3.
    std::unique_ptr<sorvane::viewer::Browsing> browsing_;
    // The catalogue subsystem (search form, list buttons, folders, help
    // panel) joins here as one object bound on this form, with the grid's
    // paging given to it.
};

}  // namespace sorvane::app
