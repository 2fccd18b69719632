// Where the buttons draw their caption and picture, and where the frame
// places its picture. No Windows headers.
#pragma once

namespace tessavo {

struct PixelBox {
    int left, top, right, bottom;
    bool operator==(const PixelBox&) const = default;
};

// The caption's rectangle (pixels) and the picture's place (twips, never
// negative) of a button of w x h twips. The picture counts as shown when
// `pictureShown`; pw x ph is its size in twips, `grayImage` says which of
// the two images is used; textWidth is the caption's width in twips and
// lineHeight a text line's height in pixels. Any alignment but 0 puts the
// picture to the right.
struct ButtonLayout {
    PixelBox text;
    int pictureLeft, pictureTop;
};
ButtonLayout LayoutButton(double w, double h, double twipsX, double twipsY, int lineHeight, bool pictureShown,
                          bool grayImage, double pw, double ph, double textWidth, long alignment, long offsetX,
                          long offsetY);

// The frame's picture of pw x ph twips in its title band (twips, never
// negative): left-justified (alignment 0) after the round corner, else
// against the right edge.
struct TwipsPlace {
    int left, top;
    bool operator==(const TwipsPlace&) const = default;
};
TwipsPlace FramePicturePlace(double width, long titleHeight, double pw, double ph, long roundAngle, long alignment,
                             long offsetX, long offsetY);

}  // namespace tessavo
