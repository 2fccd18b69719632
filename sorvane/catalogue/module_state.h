// The main window's module state that the listings, the grid and the
// maintenance share. One thread uses it. No Windows headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/data/statement.h"
#include "sorvane/catalogue/result_list.h"

namespace sorvane::catalogue {

struct ModuleState {
    sorvane::catalogue::ResultList ResultList;
    std::int32_t ResultCount = 0;        // records appended one by one since last set to 0
    rt::data::Statement CurrentSql;      // the query last handed to Data1 by the main window
    rt::data::Statement SqlText;         // the probe and stamp queries
    std::int32_t NextId = 0;
    std::int32_t RecentDays = 0;         // 0..30
    bool ShowMode = false;               // false: 3x3 grid, true: 2x2
    std::int32_t CurrentPage = 0;
    std::int32_t HoverCell = 0;
    bool HoverValid = false;
    std::int32_t SelectedIndex = 0;
    bool MainFormActive = false;
    bool ViewerActive = false;
    std::vector<std::wstring> SendQueue{std::wstring()};  // folders for a peer, from index 1
};

// The program's one instance.
ModuleState& State();

}  // namespace sorvane::catalogue
