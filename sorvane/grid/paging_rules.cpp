/*
 * Turns a record count into page counts, the scroll bar's range and the record indices of a page,
 * using the show mode's CellsPerPage.
 */
#include "sorvane/grid/paging_rules.h"

#include "sorvane/grid/cell_layout.h"

namespace sorvane::grid {

std::int32_t PageCount(std::int32_t records, bool showMode) {
    const std::int32_t n = CellsPerPage(showMode);
    if (records <= n) return 1;
    // Rounds up: 25 records at 10 cells per page give 2 + 1 = 3 pages.
    return records / n + (records % n != 0 ? 1 : 0);
}

std::int32_t ScrollMaxAfterReset(std::int32_t records, bool showMode) {
    const std::int32_t p = PageCount(records, showMode);
    // Three pages give 2, while one page stays at 1.
    return p - 1 > 0 ? p - 1 : p;
}

std::vector<CellRecord> RecordsOfPage(std::int32_t page, std::int32_t records, bool showMode) {
    std::vector<CellRecord> out;
    const std::int32_t n = CellsPerPage(showMode);
    // (records - 1) / n is the last page's index.
    if (page < 0 || records <= 0 || page > (records - 1) / n) return out;
    for (std::int32_t cell = 1; cell <= n; ++cell) {
        const std::int32_t k = RecordOfCell(page, cell, showMode);
        // The last page stops at the final record, so it may hold fewer cells.
        if (k > records) break;
        out.push_back({cell, k});
    }
    return out;
}

std::int32_t RecordOfCell(std::int32_t page, std::int32_t cell, bool showMode) {
    return page * CellsPerPage(showMode) + cell;
}

}  // namespace sorvane::grid
