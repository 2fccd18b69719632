/*
 * Tests FitTexture, which takes a picture's size and a TextureLimits and returns a content size
 * (the picture scaled to fit the maximum width and height, keeping its aspect) and a texture size
 * (the content rounded up to powers of two, and made square, when the limits' flags ask for it).
 * Each case lists the expected content width and height, then texture width and height.
 */
#include "runtime/d3dx/limits.h"

#include <gtest/gtest.h>

namespace rt::d3dx {
namespace {

TEST(TextureFit, PicturesWithinTheLimitsKeepTheirSizeLargerOnesScaleDown) {
    const TextureLimits k2048{2048, 2048, false, false};
    const TextureLimits k2048Pow2{2048, 2048, true, false};
    const TextureLimits k1024x512{1024, 512, false, false};
    const TextureLimits kSquarePow2{1000, 1000, true, true};
    struct Case {
        const char* name;
        unsigned w, h;
        TextureLimits limits;
        TextureFit fit;
    } cases[] = {
        {"fits", 440, 300, k2048, {440, 300, 440, 300}},
        {"exactly the limit", 2048, 2048, k2048, {2048, 2048, 2048, 2048}},
        {"one over in width", 2049, 100, k2048, {2048, 99, 2048, 99}},
        {"wide", 4000, 1000, k2048, {2048, 512, 2048, 512}},
        {"tall", 1000, 4000, k2048, {512, 2048, 512, 2048}},
        {"height bound only", 800, 600, k1024x512, {682, 512, 682, 512}},
        {"thin line stays one texel", 100000, 1, k2048, {2048, 1, 2048, 1}},
        {"powers of two hold the picture", 440, 300, k2048Pow2, {440, 300, 512, 512}},
        {"square only", 440, 100, kSquarePow2, {440, 100, 512, 512}},
        {"square only, limit not a power of two", 2000, 1000, kSquarePow2, {512, 256, 512, 512}},
        {"empty picture", 0, 10, k2048, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Worked case "height bound only": 800 x 600 under 1024 x 512 gives 800 * 512 / 600 =
        // 682.67, expected as 682, so scaled sides are truncated, yet a thin line keeps at least
        // one texel.
        const TextureFit fit = FitTexture(c.w, c.h, c.limits);
        EXPECT_EQ(fit.contentWidth, c.fit.contentWidth);
        EXPECT_EQ(fit.contentHeight, c.fit.contentHeight);
        EXPECT_EQ(fit.textureWidth, c.fit.textureWidth);
        EXPECT_EQ(fit.textureHeight, c.fit.textureHeight);
    }
}

}  // namespace
}  // namespace rt::d3dx
