// Arithmetic of the main window's start-up and shutdown: the recent-days
// knob and the tab strip's button geometry. No Windows headers.
#pragma once

#include <cstdint>
#include <string>

namespace sorvane::app {

// The knob's Left for a look-back of `recentDays` (0..30) on the track:
// track width x (days / 30) + track left, divided in double precision and
// kept in single precision.
float KnobLeft(double trackLeft, double trackWidth, std::int32_t recentDays);

// The look-back saved at shutdown from where the knob stands:
// (knob left - track left) / track width x 30 from the three values as
// single-precision numbers, in the settings file's text ("12.37113", "0",
// "30"). A track without width saves "0".
std::wstring LookBackText(double knobLeft, double trackLeft, double trackWidth);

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
