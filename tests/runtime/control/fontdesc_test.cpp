// Font sizes are held to what the system's font dialog offers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/control/fontdesc.h"

using namespace rt::control;

namespace {

// Each case pairs an input with its expected result: anything below 1 point becomes 1, including
// NaN and minus infinity. Anything above 1638 becomes 1638. In-range values such as 8.25 pass
// unchanged, with their fractions kept.
TEST(FontDesc, SizesAreHeldToOneTo1638Points) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double points, bounded;
    } cases[] = {
        {std::nan(""), 1}, {-kInf, 1}, {-12, 1}, {0, 1},          {0.5, 1},           {1, 1},
        {1.25, 1.25},      {8.25, 8.25}, {1637.75, 1637.75},      {1638, 1638},       {1638.25, 1638},
        {26843, 1638},     {1e300, 1638}, {kInf, 1638},
    };
    for (const auto& c : cases) EXPECT_EQ(BoundedFontPoints(c.points), c.bounded) << c.points;
}

}  // namespace
