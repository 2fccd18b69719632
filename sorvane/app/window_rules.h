// The main window's tab strip geometry. No Windows headers.
#pragma once

namespace sorvane::app {

// The tab strip: the chosen button stands 3 pixels taller than the others,
// all with their lower edge at 46 pixels.
struct TabButtonPlace {
    int top;
    int height;
};
inline constexpr TabButtonPlace kTabIdle{10, 36};
inline constexpr TabButtonPlace kTabChosen{7, 39};
inline constexpr int kTabCount = 4;

// Where start-up gathers the four tab panels (pixels).
inline constexpr int kPanelLeft = 8;
inline constexpr int kPanelTop = 40;

}  // namespace sorvane::app
