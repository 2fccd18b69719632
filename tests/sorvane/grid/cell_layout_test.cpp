/*
 * Checks the pixel geometry of a page of cells in its two modes, 3 x 3 and 2 x 2: where each
 * cell's picture and caption boxes lie, how cell numbers map to row and column and back, and where
 * the hover frame goes. The expected values follow fixed steps, so each row of a table can be
 * traced by hand.
 */
#include "sorvane/grid/cell_layout.h"

#include <gtest/gtest.h>

namespace sorvane::grid {
namespace {

// The mode flag the layout functions take: false for three by three cells, true for two by two.
constexpr bool k3x3 = false, k2x2 = true;

TEST(CellLayout, PictureAndCaptionBoxes) {
    struct Case {
        bool mode;
        int row, column;
        PixelRect picture, caption;
    } cases[] = {
        {k3x3, 1, 1, {5, 45, 225, 195}, {5, 195, 225, 225}},
        {k3x3, 1, 2, {255, 45, 475, 195}, {255, 195, 475, 225}},
        {k3x3, 2, 1, {5, 245, 225, 395}, {5, 395, 225, 425}},
        {k3x3, 3, 3, {505, 445, 725, 595}, {505, 595, 725, 625}},
        {k2x2, 1, 1, {5, 45, 355, 295}, {5, 295, 355, 325}},
        {k2x2, 1, 2, {385, 45, 735, 295}, {385, 295, 735, 325}},
        {k2x2, 2, 2, {385, 345, 735, 595}, {385, 595, 735, 625}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mode ? "2x2 " : "3x3 ") << c.row << "," << c.column);
        EXPECT_EQ(PictureBox(c.mode, c.row, c.column), c.picture);
        EXPECT_EQ(CaptionBox(c.mode, c.row, c.column), c.caption);
    }
}

TEST(CellLayout, CellNumbersRunRowByRow) {
    struct Case {
        bool mode;
        int cell;
        CellPlace place;
    } cases[] = {
        {k3x3, 1, {1, 1}}, {k3x3, 3, {1, 3}}, {k3x3, 4, {2, 1}}, {k3x3, 5, {2, 2}}, {k3x3, 9, {3, 3}},
        {k2x2, 1, {1, 1}}, {k2x2, 2, {1, 2}}, {k2x2, 3, {2, 1}}, {k2x2, 4, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(PlaceOfCell(c.mode, c.cell), c.place);
        // Numbering runs row by row: cell = (row - 1) x columns + column, so in 3 x 3 cell 5 is
        // (2, 2), since (2 - 1) x 3 + 2 = 5.
        EXPECT_EQ(CellOfPlace(c.mode, c.place.row, c.place.column), c.cell);
    }
    EXPECT_EQ(CellsPerPage(k3x3), 9);
    EXPECT_EQ(CellsPerPage(k2x2), 4);
}

// The frame's corner sits 10 pixels above and left of the picture box; for cell 0 it sits one
// column step left of cell 1's: -5 - 250 = -255 in 3 x 3 and -5 - 380 = -385 in 2 x 2.
TEST(CellLayout, HoverFrameLiesTenPixelsOutsideTheBox) {
    struct Case {
        bool mode;
        int cell;
        PixelPoint corner;
    } cases[] = {
        {k3x3, 0, {-255, 35}},  // nothing hovered yet: off the left edge
        {k2x2, 0, {-385, 35}},
        {k3x3, 1, {-5, 35}},
        {k3x3, 5, {245, 235}},
        {k3x3, 9, {495, 435}},
        {k2x2, 2, {375, 35}},
        {k2x2, 3, {-5, 335}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(HoverFrameCorner(c.mode, c.cell), c.corner);
        // Cell 0 has no box, so only the numbered cells are checked against their picture boxes.
        if (c.cell > 0) {
            const CellPlace p = PlaceOfCell(c.mode, c.cell);
            const PixelRect box = PictureBox(c.mode, p.row, p.column);
            EXPECT_EQ(box.left - c.corner.x, 10);
            EXPECT_EQ(box.top - c.corner.y, 10);
        }
    }
}

}  // namespace
}  // namespace sorvane::grid
