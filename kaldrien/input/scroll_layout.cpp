/*
 * Works out scroll bar geometry and turns values into thumb positions and back. LayoutBar sizes
 * the track between the two arrows and the thumb from the range and page; Step gives the track
 * distance for one unit of value. StepValue, DragPosition and ValueAt use that step to move the
 * value or the thumb, stopping at the track's ends.
 */
#include "kaldrien/input/scroll_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kaldrien::scroll {

Size FixedSize(Size given, bool vertical) {
    // The thickness is fixed; the length never falls below kMinLength.
    if (vertical) return {kThickness, given.height <= kMinLength ? kMinLength : given.height};
    return {given.width <= kMinLength ? kMinLength : given.width, kThickness};
}

Layout LayoutBar(double length, std::int64_t range, std::int64_t page) {
    Layout l;
    l.length = length;
    l.secondArrow = length - kArrow;
    l.trackLength = length - 2 * kArrow;
    // A page below 1 counts as 1, which avoids dividing by zero.
    if (page < 1) page = 1;
    double thumb = l.trackLength;   // a range of 0 or less: the thumb fills the track
    if (range > 0) {
        // For example, a track of 100 with range 10 and page 5 gives pagesTwice 4 and a thumb of
        // 25, before the kMinThumb floor.
        const double pagesTwice = static_cast<double>(2 * range) / static_cast<double>(page);
        thumb = static_cast<float>(l.trackLength / pagesTwice);
    }
    l.thumbLength = thumb <= kMinThumb ? kMinThumb : thumb;
    const float room = static_cast<float>(l.secondArrow - kArrow);
    // room equals trackLength, so the thumb is hidden when its floored length no longer fits
    // between the arrows.
    l.thumbVisible = room >= l.thumbLength;
    return l;
}

float Step(double trackLength, double thumbLength, std::int64_t range) {
    if (range <= 0) return 0;
    // For example, a track of 100 with a thumb of 25 over range 10 moves 7.5 per unit.
    return static_cast<float>((trackLength - thumbLength) / static_cast<double>(range));
}

double ThumbPosition(std::int32_t value, std::int32_t min, float step) {
    return static_cast<double>(static_cast<std::int64_t>(value) - min) * step;
}

namespace {
float StepOf(const Bar& bar) {
    return Step(bar.trackLength, bar.thumbLength, static_cast<std::int64_t>(bar.max) - bar.min);
}
double EndPosition(const Bar& bar) { return std::max(0.0, bar.trackLength - bar.thumbLength); }
}  // namespace

Move StepValue(const Bar& bar, std::int32_t delta, bool up) {
    const float step = StepOf(bar);
    if (up) {
        const std::int64_t next = static_cast<std::int64_t>(bar.value) + delta;
        // Below max the value and position both move by delta steps; reaching or passing max snaps
        // to max and the track's end and flags the stop.
        if (next < bar.max)
            return {static_cast<std::int32_t>(next), bar.position + static_cast<double>(step) * delta, false};
        return {bar.max, EndPosition(bar), true};
    }
    const std::int64_t next = static_cast<std::int64_t>(bar.value) - delta;
    if (next > bar.min)
        return {static_cast<std::int32_t>(next), bar.position - static_cast<double>(step) * delta, false};
    return {bar.min, 0, true};
}

Hit HitThumb(double coordinate, double position, double thumbLength) {
    if (coordinate < position) return Hit::Before;
    if (coordinate > static_cast<float>(position + thumbLength)) return Hit::After;
    return Hit::Thumb;
}

double DragPosition(const Bar& bar, double grab, double coordinate) {
    const double candidate = static_cast<float>(bar.position - grab + coordinate);
    // The thumb moves by how far the pointer has gone from grab, accepted only when it stays
    // strictly inside the track; otherwise it is pinned to 0 or to the end.
    if (candidate > 0 && candidate + bar.thumbLength < bar.trackLength) return candidate;
    double position = bar.position;
    if (candidate <= 0) position = 0;
    if (position - grab + coordinate + bar.thumbLength >= bar.trackLength)
        position = bar.trackLength - bar.thumbLength;
    return position;
}

std::int32_t ValueAt(const Bar& bar) {
    const float step = StepOf(bar);
    // A zero, negative or non-finite step gives min. Otherwise, for example, position 30 with step
    // 7.5 and min 0 rounds to 4, clamped into the int32 range.
    if (!(step > 0) || !std::isfinite(step)) return bar.min;
    const double v = static_cast<double>(bar.min) + std::nearbyint(bar.position / step);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

}  // namespace kaldrien::scroll
