/*
 * Maps between the look-back slider's knob position and a day count over a 30-day track.
 */
#include "sorvane/app/window_rules.h"

#include <cmath>

#include "sorvane/catalogue/settings_rules.h"

namespace sorvane::app {

float KnobLeft(double trackLeft, double trackWidth, std::int32_t recentDays) {
    return static_cast<float>(trackWidth * (static_cast<double>(recentDays) / 30.0) + trackLeft);
}

// The inverse of KnobLeft, computed in float: knob 160, left 10, width 300 give 15 days.
std::wstring LookBackText(double knobLeft, double trackLeft, double trackWidth) {
    const float knob = static_cast<float>(knobLeft);
    const float left = static_cast<float>(trackLeft);
    const float width = static_cast<float>(trackWidth);
    // A zero width would divide by zero, so it reads as 0 days; any infinite or NaN result also
    // gives "0".
    if (!(width != 0.0f)) return L"0";
    const float days = (knob - left) / width * 30.0f;
    if (!std::isfinite(days)) return L"0";
    return sorvane::catalogue::SingleText(days);
}

}  // namespace sorvane::app
