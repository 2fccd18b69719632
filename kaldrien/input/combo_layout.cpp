/*
 * Places the combo's parts in twips from one width: a width of 400 or less becomes 400, the inner
 * border starts 22 twips in, and when the drop button is shown the text box ends 20 twips before
 * it.
 */
#include "kaldrien/input/combo_layout.h"

namespace kaldrien::combo {

Layout LayoutCombo(double width, bool buttonVisible, double buttonWidth, double buttonHeight) {
    Layout l;
    l.width = width <= kMinWidth ? kMinWidth : width;
    const double w = l.width;
    l.outer = {0, 0, w, kHeight};
    l.inner = {22, 22, w - 30, 300};
    l.lineX1 = l.inner.left + 10;
    l.lineY = l.inner.top + 10;
    l.lineX2 = l.inner.width - 10;
    l.button = {w - buttonWidth - 10, 10, buttonWidth, buttonHeight};
    l.list = {l.inner.left, l.inner.top + 10, l.inner.width, 0};
    const double textLeft = l.inner.left + 20;
    const double textWidth = buttonVisible ? l.button.left - textLeft - 20 : l.inner.width - 60;
    l.text = {textLeft, l.inner.top + 60, textWidth, 220};
    return l;
}

}  // namespace kaldrien::combo
