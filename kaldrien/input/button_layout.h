// Face gradients, access key and icon / caption places of the gradient push
// button. No Windows headers.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "runtime/control/colour.h"

namespace kaldrien {

enum class ButtonLook { Normal, Hot, Pressed };

// One face row: pixel row y drawn across the whole width in colour.
struct FaceRow {
    int y;
    rt::control::Rgb colour;
    bool operator==(const FaceRow&) const = default;
};

// The rows of a look in drawing order (a later row over the same y wins).
// Only rows on the face (0 to height - 1); channels are clamped to 0..255;
// a face 0 pixels high (or less) has no rows. Rows from shownRows down are
// left out (what the image cannot hold).
std::vector<FaceRow> FaceRows(ButtonLook look, int heightPx, int shownRows = INT_MAX);
// The rows of the look painted when the caption is set (rows that fall
// between two pixel rows, on odd heights, go to the upper one).
std::vector<FaceRow> CaptionRows(int heightPx, int shownRows = INT_MAX);

// The access key of a caption: the character after the last of an odd run
// of "&" from the first "&" to the last, in lower case; "" for none.
std::wstring FindAccessKey(const std::wstring& caption);

// Icon place in twips for the alignment (0 centre, 1 left, 2 right, 3 top,
// 4 bottom) on a w x h twip face, s twips square; false for other values.
bool IconPlace(long align, double w, double h, double s, double& x, double& y);
// Caption place in pixels from the centring offsets; false for other values.
bool CaptionPlace(long align, int textX, int textY, int& left, int& top);
// The centring offset: nearest((extent - text) / 2) \ nearest(twipsPerPixel)
// (whole division, toward zero; twips per pixel are fractional above 96 DPI).
int CentreOffset(double extent, double text, double twipsPerPixel);

}  // namespace kaldrien
