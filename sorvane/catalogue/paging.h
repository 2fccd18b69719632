// What the listings ask of the grid after every change of ResultList. No
// Windows headers.
#pragma once

namespace sorvane::catalogue {

class Paging {
public:
    virtual ~Paging() = default;
    // Back to page 0 of the new ResultList.
    virtual void ResetPaging() = 0;
    // Loads and shows the current page (an empty list shows no entry).
    virtual void ShowPage() = 0;
    // The grid surface takes the keyboard focus.
    virtual void FocusGrid() {}
};

}  // namespace sorvane::catalogue
