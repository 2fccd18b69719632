// The messages, timers and drawing of ScrollBar (scroll_bar.h).
#pragma once

namespace tessavo::scroll {

template <typename Itf, const IID* Iid, const BarRules& R>
LRESULT ScrollBar<Itf, Iid, R>::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND h = this->hWnd();
    // A pending start of the mouse hooks waits for the first message that arrives once the window
    // exists.
    if (this->startPending_ && h) {
        this->startPending_ = false;
        this->mouse_.Start(h);
    }
    if (msg == WM_PAINT) this->isPainted_ = true;
    // Until the hooks run, or while there is no window, every message goes straight to the base
    // handler and nothing steps.
    if (!this->mouse_.active() || !h) return rt::control::Control::WindowProc(msg, wParam, lParam);

    const std::int32_t lp = static_cast<std::int32_t>(lParam);
    // Pointer coordinates arrive in pixels and are turned into twips, so every zone test below
    // works in the twip geometry of the rules.
    const int x = RoundToInt(LoWord(lp) * rt::control::ScreenTwipsPerPixelX());
    const int y = RoundToInt(HiWord(lp) * rt::control::ScreenTwipsPerPixelY());
    const int along = R.vertical ? y : x;
    // Event handlers may destroy the window; comparing the current handle with the one taken at
    // entry tells whether it still exists.
    auto alive = [&] { return this->hWnd() == h; };
    switch (msg) {
    case WM_MOUSEMOVE: PointerMove(h, wParam, along); break;
    case WM_LBUTTONDOWN: LeftDown(h, along); break;
    case WM_LBUTTONUP: LeftUp(h, along); break;
    case WM_LBUTTONDBLCLK: LeftDblClick(h, along); break;
    case WM_MOUSELEAVE:
        first_ = 0;
        second_ = 0;
        break;
    case WM_CAPTURECHANGED:
        // lParam names the window gaining the capture; losing it to another window ends the press.
        if (reinterpret_cast<HWND>(lParam) != h) CaptureLost();
        break;
    case WM_MOUSEWHEEL:
        // MouseWheel first, then the step.
        this->mouse_.Dispatch(h, msg, wParam, lParam);
        if (alive()) Wheel(wParam);
        if (!alive()) return 0;
        // This branch returns on its own, so the wheel message is dispatched once and not again at
        // the shared dispatch below.
        return rt::control::Control::WindowProc(msg, wParam, lParam);
    default: break;
    }
    if (!alive()) return 0;   // a handler destroyed the window
    // For the other messages the bar's own handling runs first and the mouse event follows.
    this->mouse_.Dispatch(h, msg, wParam, lParam);
    if (!alive()) return 0;
    return rt::control::Control::WindowProc(msg, wParam, lParam);
}

template <typename Itf, const IID* Iid, const BarRules& R>
void ScrollBar<Itf, Iid, R>::PointerMove(HWND hwnd, WPARAM wParam, int along) {
    // (The move's MouseMove, after this, arms the hover tracking again.)
    const int length = Length();
    // The first arrow's zone is along <= 255 and the second's is along >= length - 270. A state is
    // cleared on leaving its zone and set to hovered on entering it, so a pressed arrow stays
    // pressed while the pointer remains on it.
    if (first_ != 0 && along > 255) RefreshArrow(first_, 0);
    if (second_ != 0 && along < length - 270) RefreshArrow(second_, 0);
    if (first_ == 0 && along <= 255) RefreshArrow(first_, 1);
    if (second_ == 0 && along >= length - 270) RefreshArrow(second_, 1);
    // Later tests win: with left and right both held, button is 2, so a drag needs the left button
    // without the right or middle one.
    int button = 0;
    if (wParam & MK_LBUTTON) button = 1;
    if (wParam & MK_RBUTTON) button = 2;
    if (wParam & MK_MBUTTON) button = 4;
    if (button == 1) {
        // The hit test uses the previous position, so a drag goes on only while the last move was
        // on the thumb. The thumb then follows the pointer by the distance moved; lastPos 700 to
        // along 730 moves it 30 twips before clamping.
        if (OnThumb(lastPos_, thumbPos_, thumbLen_)) {
            this->Raise(kScrollEvent);
            // Stops here if a Scroll handler destroyed the window.
            if (this->hWnd() != hwnd) return;
            thumbPos_ = ClampThumb(thumbPos_ + (along - lastPos_), length, thumbLen_);
            if (auto v = DragValue(thumbPos_, min_, max_, length, thumbLen_)) value_ = *v;
            this->RefreshNow();
        }
        // For bars that change on move, Change goes out on every left-held move, on or off the
        // thumb.
        if (R.changeOnMove) RaiseChange();
    }
    lastPos_ = along;
}

template <typename Itf, const IID* Iid, const BarRules& R>
void ScrollBar<Itf, Iid, R>::LeftDown(HWND hwnd, int along) {
    // The capture brings the release here wherever it happens.
    SetCapture(hwnd);
    pressed_ = true;
    // An arrow press steps once at once and starts the repeat timer; ArrowTick keeps stepping
    // while the state stays 2.
    if (first_ != 0) {
        StepTowardsMin(small_);
        first_ = 2;
        timer1_.SetEnabled(true);
        PlaceThumb();
        RaiseChange();
    }
    if (second_ != 0) {
        StepTowardsMax(small_);
        second_ = 2;
        timer1_.SetEnabled(true);
        PlaceThumb();
        RaiseChange();
    }
    // The page steps below run only while Enabled and only if the window outlived the Change
    // handlers above.
    if (!enabled_ || this->hWnd() != hwnd) return;
    const int length = Length();
    if (InBefore(along, thumbPos_)) {
        StepTowardsMin(large_);
        pageDir_ = -1;
        PlaceThumb();
        RaiseChange();
    } else if (InAfter(along, thumbPos_, thumbLen_, length)) {
        StepTowardsMax(large_);
        pageDir_ = 1;
        PlaceThumb();
        RaiseChange();
    }
    // The test uses the thumb as moved by the first page step. The page repeat therefore starts
    // only if the pointer is still in the track beside the thumb; a step that brings the thumb
    // under the pointer starts none.
    if (InBefore(along, thumbPos_) || InAfter(along, thumbPos_, thumbLen_, length)) timer2_.SetEnabled(true);
}

template <typename Itf, const IID* Iid, const BarRules& R>
void ScrollBar<Itf, Iid, R>::LeftUp(HWND hwnd, int along) {
    // Clearing the direction makes PageTick return at once, even where the page timer is left
    // running, and drops the page highlight from the repaint.
    pageDir_ = 0;
    if (InBefore(along, thumbPos_) || InAfter(along, thumbPos_, thumbLen_, Length())) timer2_.SetEnabled(false);
    this->RefreshNow();
    // A pressed arrow returns to hovered; the next move clears it if the pointer has left.
    if (first_ == 2) {
        RefreshArrow(first_, 1);
        timer1_.SetEnabled(false);
    }
    if (second_ == 2) {
        RefreshArrow(second_, 1);
        timer1_.SetEnabled(false);
    }
    pressed_ = false;
    // The capture is released only if this window still holds it.
    if (GetCapture() == hwnd) ReleaseCapture();
}

template <typename Itf, const IID* Iid, const BarRules& R>
void ScrollBar<Itf, Iid, R>::CaptureLost() {
    // The capture went elsewhere before the release: the press ends here
    // (no release will come), with its repeats.
    if (!pressed_) return;
    pressed_ = false;
    pageDir_ = 0;
    timer2_.SetEnabled(false);
    // The arrow timer stops only if an arrow was pressed, and a pressed arrow goes back to
    // hovered.
    if (first_ == 2 || second_ == 2) timer1_.SetEnabled(false);
    if (first_ == 2) first_ = 1;
    if (second_ == 2) second_ = 1;
    this->RefreshNow();
}

template <typename Itf, const IID* Iid, const BarRules& R>
void ScrollBar<Itf, Iid, R>::LeftDblClick(HWND hwnd, int along) {
    // A double click steps like a press, though an arrow steps only from hovered. It starts no
    // repeat timer and raises one Change after all its steps. pageDir_ keeps the page highlight
    // until the release clears it.
    SetCapture(hwnd);
    pressed_ = true;
    if (first_ == 1) {
        first_ = 2;
        StepTowardsMin(small_);
    }
    if (second_ == 1) {
        second_ = 2;
        StepTowardsMax(small_);
    }
    if (enabled_) {
        const bool before = InBefore(along, thumbPos_);
        const bool after = InAfter(along, thumbPos_, thumbLen_, Length());
        if (before) {
            pageDir_ = -1;
            StepTowardsMin(large_);
        }
        if (after) {
            pageDir_ = 1;
            StepTowardsMax(large_);
        }
    }
    PlaceThumb();
    RaiseChange();
}

template <typename Itf, const IID* Iid, const BarRules& R>
void ScrollBar<Itf, Iid, R>::Wheel(WPARAM wParam) {
    // The sign of the 32-bit wParam is the sign of the wheel delta in its high word; a negative
    // delta, towards the user, steps towards Max.
    const bool towardsUser = static_cast<std::int32_t>(wParam) < 0;
    if (wheel_) {
        auto next = towardsUser ? Plus(value_, wheelStep_) : Minus(value_, wheelStep_);
        // LetValue applies the range pull and its own Change rules; a step that would leave the
        // Currency range is dropped.
        if (next) LetValue(*next);
    }
    // Change is raised afterwards, whether or not the wheel stepped.
    RaiseChange();
}

template <typename Itf, const IID* Iid, const BarRules& R>
void ScrollBar<Itf, Iid, R>::Draw() {
    rt::control::Surface& s = this->surface();
    const HDC dc = s.hDC();
    if (!dc) return;
    const rt::control::Scale& sc = s.scale();
    // L is the length along the bar and B the breadth across it, both in twips.
    const double L = Length(), B = Breadth();
    // Boxes and lines by the surface's pixel rules (corners of a box
    // included, a line's end point not painted), drawn with the DC's own
    // brush and pen: no GDI object is made per part.
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    const HBRUSH brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    // Maps an (along, across) twip pair to a pixel point, swapping the axes for a vertical bar.
    auto xy = [&](double a, double b) {
        return R.vertical ? POINT{sc.ToPixelX(b), sc.ToPixelY(a)} : POINT{sc.ToPixelX(a), sc.ToPixelY(b)};
    };
    auto box = [&](double a1, double b1, double a2, double b2, rt::control::OleColour c) {
        const POINT p = xy(a1, b1), q = xy(a2, b2);
        const rt::control::PixelRect r = rt::control::BoxPixels(p.x, p.y, q.x, q.y);
        const RECT rc{r.left, r.top, r.right, r.bottom};
        SetDCBrushColor(dc, Translated(c));
        FillRect(dc, &rc, brush);
    };
    auto line = [&](double a1, double b1, double a2, double b2, rt::control::OleColour c) {
        const POINT p = xy(a1, b1), q = xy(a2, b2);
        SetDCPenColor(dc, Translated(c));
        MoveToEx(dc, p.x, p.y, nullptr);
        LineTo(dc, q.x, q.y);
    };
    // The stored colours are replaced by their translated forms, so after the first draw the
    // fields hold translated values.
    arrow_ = Translated(arrow_);
    front_ = Translated(front_);
    back_ = Translated(back_);
    border_ = Translated(border_);
    // The frame's box covers the whole image: it is the clear.
    box(0, 0, L, B, border_);
    // Inside the 15-twip frame come the background and then the two arrow buttons, with separator
    // lines at 270 and L - 285.
    box(15, 15, L - 30, B - 30, back_);
    box(15, 15, 255, B - 30, front_);
    box(L - (R.vertical ? 285 : 270), 15, L - 30, B - 30, front_);
    line(270, 0, 270, B, border_);
    line(L - 285, 0, L - 285, B, border_);
    if (enabled_) {
        hover_ = Translated(hover_);
        down_ = Translated(down_);
        // Hovered draws an outline inside the button; pressed fills it with DownColor.
        if (first_ == 1) {
            line(15, 15, 15, B - 15, hover_);
            line(15, 15, 255, 15, hover_);
            line(255, 15, 255, B - 15, hover_);
            line(240, B - 30, 15, B - 30, hover_);
        } else if (first_ == 2) {
            box(15, 15, 255, B - 30, down_);
        }
        if (second_ == 1) {
            line(L - 30, 15, L - 30, B - 15, hover_);
            line(L - 30, 15, L - 270, 15, hover_);
            line(L - 270, 15, L - 270, B - 15, hover_);
            line(L - 270, B - 30, L - 30, B - 30, hover_);
        } else if (second_ == 2) {
            box(L - 270, 15, L - 30, B - 30, down_);
        }
    }
    const rt::control::OleColour glyph = enabled_ ? arrow_ : kGreyArrow;
    // c centres the 255-twip glyph cell across the bar: B = 255 gives 15, and B = 375 gives 75.
    const double c = RoundToInt((B - 255) / 2 + 15);
    // Each row is a segment across the bar, placed 15 twips further along and 30 twips longer than
    // the last (15, 45, 75, 105). The four rows build a triangle, and each arrow's triangle points
    // at its own end.
    for (int row = 0; row < 4; ++row) {
        const double spread = 15 * row;
        line(90 + spread, c + 105 - spread, 90 + spread, c + 120 + spread, glyph);
        line(L - 105 - spread, c + 105 - spread, L - 105 - spread, c + 120 + spread, glyph);
    }
    // A bar without a track (shorter than its two arrows) shows no thumb.
    if (enabled_ && L > 510) {
        box(thumbPos_, 15, thumbPos_ + thumbLen_, B - 30, border_);
        box(thumbPos_ + 15, 15, thumbPos_ + thumbLen_ - 15, B - 30, front_);
        // The page highlight fills the track between the arrow edge and the thumb on the side
        // being paged, leaving a 15-twip gap next to the thumb.
        if (pageDir_ == -1) box(285, 15, thumbPos_ - 15, B - 30, pageColour_);
        if (pageDir_ == 1) box(thumbPos_ + thumbLen_ + 15, 15, L - 300, B - 30, pageColour_);
    }
    SelectObject(dc, oldPen);
    this->Present();
}

}  // namespace tessavo::scroll
