// Paging arithmetic of the grid: page count, the scroll bar's range after a
// reset and the records of a page. No Windows headers.
#pragma once

#include <cstdint>
#include <vector>

namespace sorvane::grid {

// Pages for n records (one page at least, even when empty).
std::int32_t PageCount(std::int32_t records, bool showMode);

// The scroll bar's Max after the reset: P, then P - 1, which the bar refuses
// unless it stays above Min (0), so a list of one page or none keeps 1.
std::int32_t ScrollMaxAfterReset(std::int32_t records, bool showMode);

// Records of `page` as (cell 1.., ResultList index 1..n), in cell order;
// pages past the end (or before the first) hold none.
struct CellRecord {
    std::int32_t cell = 0, record = 0;
    bool operator==(const CellRecord&) const = default;
};
std::vector<CellRecord> RecordsOfPage(std::int32_t page, std::int32_t records, bool showMode);

// The record under a cell of a page: page x N + cell.
std::int32_t RecordOfCell(std::int32_t page, std::int32_t cell, bool showMode);

}  // namespace sorvane::grid
