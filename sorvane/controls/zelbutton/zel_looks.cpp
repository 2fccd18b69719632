// zelbutton's fourteen looks: one renderer per look, each painting the face
// and calling DrawCaptionAndPicture once.
#include "sorvane/controls/zelbutton/zel_impl.h"

#include <uxtheme.h>
#include <vssym32.h>

namespace sorvane::zel {
namespace {

// C and S only shorten the colour tables and calls below. C masks each argument to 0..255 through
// MakeRgb. S lightens for a positive amount and darkens for a negative one; for example, S(b,
// 0.02f) moves each channel up by Nearest(5.1) = 5, clamped at 255.
constexpr Rgb C(int r, int g, int b) { return MakeRgb(r, g, b); }
Rgb S(Rgb c, float amount) { return ShiftColor(c, amount); }

// The eight border lines of look 2, in drawing order.
struct Border {
    // The indices follow the border lambda in DrawLook2: 0 and 1 are the top rows, 2 and 3 the
    // outer left and right columns, 4 and 5 the inner columns, and 6 and 7 the bottom rows.
    Rgb line[8];
};
// DrawLook2 draws this border in the hot state for every scheme, even when no face was painted.
const Border kHotBorder{{C(253, 216, 137), C(255, 240, 207), C(249, 189, 73), C(249, 189, 73), C(252, 210, 122),
                         C(252, 210, 122), C(248, 179, 48), C(229, 151, 0)}};
// DrawLook2 draws this border in state 0 while the button is focused or default in an active
// window. Schemes 0 and 3 use this table.
const Border kDefaultBorder0{{C(188, 212, 246), C(206, 231, 255), C(142, 175, 230), C(142, 175, 230),
                              C(184, 209, 244), C(184, 209, 244), C(137, 173, 228), C(105, 130, 238)}};
// Scheme 1's marking border.
const Border kDefaultBorder1{{C(194, 209, 143), C(177, 203, 128), C(160, 200, 104), C(160, 200, 104),
                              C(160, 200, 104), C(160, 200, 104), C(160, 200, 104), C(168, 167, 102)}};
// Scheme 2's marking border differs from kDefaultBorder0 only in the two inner columns, which are
// white.
const Border kDefaultBorder2{{C(188, 212, 246), C(206, 231, 255), C(142, 175, 230), C(142, 175, 230), kWhite,
                              kWhite, C(137, 173, 228), C(105, 130, 238)}};

}  // namespace

// ---- look 13 ----------------------------------------------------------------

void Zelbutton::DrawThemedLook(const Look& k) {
    // Look 13 always paints on the system button face. The back colour is written only when it
    // differs.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (surface().backColour() != face) surface().SetBackColour(face);
    // Every branch below assigns part, so the initial 1 never survives. Disabled wins first, then
    // the defaulted part, but only in state 0 while focused or default in an active window. For
    // example, state 0, enabled and not focused gives PBS_NORMAL.
    int part = 1;
    if (!enabled_) part = PBS_DISABLED;
    else if (k.state == 0 && (focus_ || default_) && active_) part = PBS_DEFAULTED;
    else if (k.state == 0) part = PBS_NORMAL;
    else if (k.state == 1) part = PBS_HOT;
    else part = PBS_PRESSED;
    // The theme stays open while it is the same (WM_THEMECHANGED closes it).
    if (!theme_) theme_ = OpenThemeData(hWnd(), L"Button");
    // If OpenThemeData failed, theme_ stays null and only the caption and picture are drawn, with
    // no face.
    if (HTHEME theme = static_cast<HTHEME>(theme_)) {
        HDC dc = surface().hDC();
        RECT face{0, 0, w_, h_};
        // The key records the part, the size and the window. A new background region is fetched
        // only when one of these differs from region_.
        const RegionKey key{2, BP_PUSHBUTTON, part, w_, h_, hWnd()};
        if (!(key == region_)) {
            // The region is asked for a rectangle one pixel larger on the left, top and right, and
            // two pixels larger at the bottom.
            RECT grown{-1, -1, w_ + 1, h_ + 2};
            HRGN rgn = nullptr;
            // ApplyRegion is called only when the call succeeds and returns a region. Otherwise
            // the window keeps the region it had.
            if (SUCCEEDED(GetThemeBackgroundRegion(theme, dc, BP_PUSHBUTTON, part, &grown, &rgn)) && rgn)
                ApplyRegion(rgn, key);
        }
        // The face rectangle also serves as the clip rectangle.
        DrawThemeBackground(theme, dc, BP_PUSHBUTTON, part, &face, &face);
    }
    // The caption and picture go on after the background, so they sit on top of it.
    DrawCaptionAndPicture(k);
}

// ---- looks 0, 1, 11, 12 ---------------------------------------------------------

void Zelbutton::DrawEdgeLook(const Look& k) {
    // RefreshSize comes first, so w_ and h_ match the current size before any rectangle is built
    // from them.
    RefreshSize();
    HDC dc = surface().hDC();
    RECT face{0, 0, w_, h_};
    const int look = k.look;
    // The lambda takes the RECT by value, so callers can pass temporaries; BF_RECT edges all four
    // sides.
    auto edge = [&](UINT kind, RECT r) { DrawEdge(dc, &r, kind, BF_RECT); };
    // A disabled button gets no fill here. Only looks 0 and 1 get a raised edge; looks 11 and 12
    // get none.
    if (!enabled_) {
        if (look == 0) edge(EDGE_RAISED, face);
        else if (look == 1) edge(BDR_RAISEDINNER, face);
        DrawCaptionAndPicture(k);
        return;
    }
    // While IsSet() holds, the face is lightened by S(base, 0.02f) and drawn sunken whatever the
    // state. Look 12 stops before the edge and so has no border at all.
    if (IsSet()) {
        Fill(S(k.base, 0.02f));
        DrawCaptionAndPicture(k);
        if (look == 12) return;
        edge(EDGE_SUNKEN, face);
        // In this sunken state only look 0 gets the inset focus frame. It is drawn in the
        // application workspace colour.
        if (look == 0 && k.showFocus && focus_) FrameRectangle(4, 4, w_ - 7, h_ - 7, GetSysColor(COLOR_APPWORKSPACE));
        return;
    }
    switch (k.state) {
    case 0:
        // The button region is reset only in the normal state.
        SetButtonRegion(look);
        Fill(k.base);
        DrawCaptionAndPicture(k);
        if (look == 0) edge(EDGE_RAISED, face);
        else if (look == 1) edge(BDR_RAISEDINNER, face);
        break;
    case 1:
        Fill(k.base);
        DrawCaptionAndPicture(k);
        // In the hot state, looks 1 and 12 get the thin inner raised edge and looks 0 and 11 get
        // the full raised edge.
        edge(look == 1 || look == 12 ? BDR_RAISEDINNER : EDGE_RAISED, face);
        break;
    // Pressed: look 0 gets two frames, grey inside black, and look 11 gets a sunken edge. Looks 1
    // and 12 get a white frame under a grey-text frame one pixel larger.
    default:
        Fill(k.base);
        DrawCaptionAndPicture(k);
        if (look == 0) {
            FrameRectangle(1, 1, w_ - 2, h_ - 2, C(172, 168, 153));
            FrameRectangle(0, 0, w_, h_, kBlack);
        } else if (look == 11) {
            edge(EDGE_SUNKEN, face);
        } else {
            FrameRectangle(0, 0, w_, h_, kWhite);
            FrameRectangle(0, 0, w_ + 1, h_ + 1, GetSysColor(COLOR_GRAYTEXT));
        }
        break;
    }
    // Everything below applies only to a focused or default button.
    if (!focus_ && !default_) return;
    // The focus rectangle appears only at run time in an active window. The inset is 4 pixels for
    // looks 0 and 11 and 3 for looks 1 and 12.
    if (k.showFocus && active_ && ambient().UserMode()) {
        const int inset = (look == 0 || look == 11) ? 4 : 3;
        FocusRect(inset, inset, w_ - inset, h_ - inset);
    }
    // A focused or default look 0 that is not pressed gets its raised edge redrawn one pixel
    // smaller. Two frames then close it, the outer one black.
    if (look == 0 && k.state != 2) {
        edge(EDGE_RAISED, RECT{0, 0, w_ - 1, h_ - 1});
        FrameRectangle(0, 0, w_ - 1, h_ - 1, GetSysColor(COLOR_APPWORKSPACE));
        FrameRectangle(0, 0, w_, h_, kBlack);
    }
}

// ---- looks 2 and 3 -------------------------------------------------------------

void Zelbutton::DrawLook2(const Look& k) {
    RefreshSize();
    const int W = w_, H = h_;
    const Rgb b = k.base;
    // Disabled: the face mixes the system face with the lightened base colour. It is framed, with
    // its corner pixels, in the darkened base colour.
    if (!enabled_) {
        SetButtonRegion(2);
        Fill(MixColors(GetSysColor(COLOR_BTNFACE), S(b, 0.1f)));
        DrawCaptionAndPicture(k);
        FrameRectangle(0, 0, W, H, S(b, -0.1f));
        SetCornerPixels(S(b, -0.1f));
        return;
    }
    // The lambda draws the eight lines in the order of Border::line, so a table entry at index i
    // always lands on the same line.
    auto border = [&](const Border& c) {
        DrawLine(1, 2, W - 2, 2, c.line[0]);
        DrawLine(1, 1, W - 2, 1, c.line[1]);
        DrawLine(1, 1, 1, H - 2, c.line[2]);
        DrawLine(W - 2, 2, W - 2, H - 2, c.line[3]);
        DrawLine(2, 2, 2, H - 3, c.line[4]);
        DrawLine(W - 3, 3, W - 3, H - 3, c.line[5]);
        DrawLine(2, H - 3, W - 2, H - 3, c.line[6]);
        DrawLine(2, H - 2, W - 2, H - 2, c.line[7]);
    };
    const int scheme = k.scheme;
    // Schemes 0, 1 and 3 use a soft full-height gradient with a 4-pixel highlight strip. Any other
    // scheme splits the face at half height into two gradients; for example, H = 23 gives half =
    // Nearest(11.5) = 12.
    const bool plain = scheme == 0 || scheme == 1 || scheme == 3;
    const int half = Nearest(H / 2.0);
    auto face = [&] {
        if (plain) {
            DrawGradient(0, 0, W, H, S(b, 0.07f), b);
            DrawGradient(0, 0, W, 4, S(b, 0.1f), S(b, 0.08f));
        } else {
            DrawGradient(0, 0, W, half, S(b, 0.22f), b);
            DrawGradient(0, half, W, half, S(b, -0.01f), S(b, -0.15f));
        }
    };
    // A scheme other than 0 to 3 paints no face. In state 0 it breaks out before the region,
    // caption and shading, so only the frame logic below runs.
    const bool anyFace = plain || scheme == 2;
    switch (k.state) {
    case 0:
        if (!anyFace) break;
        SetButtonRegion(2);
        face();
        DrawCaptionAndPicture(k);
        if (plain) {
            // These are the three bottom shading rows and the darkened right column. The left
            // column is half way between white and the base colour.
            DrawLine(1, H - 2, W - 2, H - 2, S(b, -0.09f));
            DrawLine(1, H - 3, W - 2, H - 3, S(b, -0.05f));
            DrawLine(1, H - 4, W - 2, H - 4, S(b, -0.01f));
            DrawLine(W - 2, 2, W - 2, H - 2, S(b, -0.08f));
            DrawLine(1, 1, 1, H - 2, MixColors(kWhite, b));
        } else {
            DrawLine(W - 2, 2, W - 2, H - 2, kWhite);
            DrawLine(1, 1, 1, H - 2, kWhite);
        }
        break;
    case 1:
        if (anyFace) {
            face();
            DrawCaptionAndPicture(k);
        }
        border(kHotBorder);
        break;
    // Pressed: the plain schemes get a flat darker fill with inner shading, scheme 2 gets two
    // gradients, and other schemes draw nothing.
    default:
        if (plain) {
            Fill(S(b, -0.05f));
            DrawCaptionAndPicture(k);
            DrawLine(1, 1, W - 2, 1, S(b, -0.16f));
            DrawLine(1, 2, W - 2, 2, S(b, -0.1f));
            DrawLine(1, H - 2, W - 2, H - 2, S(b, 0.01f));
            DrawLine(1, 1, 1, H - 2, S(b, -0.16f));
            DrawLine(2, 2, 2, H - 2, S(b, -0.1f));
            DrawLine(W - 2, 2, W - 2, H - 2, S(b, 0.04f));
        } else if (scheme == 2) {
            // The upper gradient ends 6 pixels above the bottom. A strip that fades to white fills
            // the rest.
            DrawGradient(0, 0, W, H - 6, S(b, -0.2f), S(b, 0.05f));
            DrawGradient(0, H - 6, W, H - 1, S(b, 0.08f), kWhite);
            DrawCaptionAndPicture(k);
            FrameRectangle(1, 1, W - 2, H - 2, kWhite);
        }
        break;
    }
    // The marking border is drawn only in state 0, so it never covers the hot border of state 1.
    const bool marked = active_ && (focus_ || default_);
    if (marked && k.state == 0) {
        switch (scheme) {
        case 0: case 3: border(kDefaultBorder0); break;
        case 1: border(kDefaultBorder1); break;
        case 2: border(kDefaultBorder2); break;
        default: break;
        }
    }
    // The focus rectangle is drawn in any state while the button is marked.
    if (marked && k.showFocus) FocusRect(2, 2, W - 2, H - 2);
    // Schemes 0, 2 and 3 share the dark frame, and scheme 1 has its own. Any other scheme gets no
    // frame and no corner pixels.
    if (scheme == 0 || scheme == 2 || scheme == 3) {
        FrameRectangle(0, 0, W, H, C(0, 60, 116));
        SetCornerPixels(S(C(0, 60, 116), 0.3f));
    } else if (scheme == 1) {
        FrameRectangle(0, 0, W, H, C(55, 98, 6));
        SetCornerPixels(S(C(55, 98, 6), 0.3f));
    }
}

void Zelbutton::DrawLook3(const Look& k) {
    RefreshSize();
    const int W = w_, H = h_;
    const Rgb b = k.base;
    // Disabled: a lightened flat face with a dark outer frame and a light inner frame.
    if (!enabled_) {
        SetButtonRegion(3);
        Fill(S(b, 0.03f));
        DrawCaptionAndPicture(k);
        FrameRectangle(0, 0, W, H, S(b, -0.25f));
        FrameRectangle(1, 1, W - 2, H - 2, S(b, 0.25f));
        SetCornerPixels(S(b, -0.03f));
        return;
    }
    // half splits the face, s is the height of the upper side strips starting at y = 3, and t is
    // the height of the lower strips starting at half. For H = 23: half = Nearest(11.5) = 12, s =
    // Nearest(9.5) = 10 and t = Nearest(10.5) = 10, each tie going to the even neighbour.
    const int half = Nearest(H / 2.0), s = Nearest(H / 2.0 - 2), t = Nearest(H - H / 2.0 - 1);
    switch (k.state) {
    case 0:
        SetButtonRegion(3);
        DrawGradient(1, 1, W - 1, H, S(b, 0.05f), b);
        DrawGradient(1, half, W - 2, H - 2, S(b, -0.02f), S(b, -0.15f));
        DrawCaptionAndPicture(k);
        FrameRectangle(0, 0, W, H, C(112, 112, 112));
        FrameRectangle(1, 1, W - 2, H - 2, kWhite);
        break;
    case 1:
        // The hot colours are fixed and ignore the base colour. The side strips are mirrored: the
        // left and right strips swap their start and end colours.
        DrawGradient(1, 1, W - 2, half, C(228, 247, 255), C(218, 243, 255));
        DrawGradient(1, half, W - 2, H - 2, C(193, 233, 255), C(174, 225, 253));
        DrawGradient(1, 3, 5, s, C(205, 238, 255), C(228, 247, 255), 0);
        DrawGradient(1, half, 5, t, C(143, 214, 250), S(C(172, 225, 253), 0.01f), 0);
        DrawGradient(W - 6, 3, 5, s, C(228, 247, 255), C(205, 238, 255), 0);
        DrawGradient(W - 6, half, 5, t, S(C(172, 225, 253), 0.01f), C(143, 214, 250), 0);
        DrawCaptionAndPicture(k);
        FrameRectangle(0, 0, W, H, C(50, 117, 167));
        FrameRectangle(1, 1, W - 2, H - 2, kWhite);
        break;
    default:
        // Pressed: each gradient has equal end colours, so both halves are flat. Shading lines and
        // side strips follow.
        DrawGradient(1, 1, W - 1, H, C(194, 228, 246), C(194, 228, 246));
        DrawGradient(1, half, W - 2, H - 2, C(154, 210, 240), C(154, 210, 240));
        FrameRectangle(0, 0, W, H, C(29, 65, 92));
        DrawLine(1, 1, W - 1, 1, C(113, 156, 179));
        DrawLine(1, 2, W - 1, 2, C(169, 198, 214));
        DrawLine(1, 3, W - 1, 3, C(185, 217, 236));
        DrawLine(1, 1, 1, Nearest(H / 2.0 - 1), C(115, 176, 207));
        DrawGradient(1, 3, 5, s, S(C(145, 200, 230), 0.02f), S(C(194, 228, 246), -0.01f), 0);
        DrawGradient(1, half, 5, t, S(C(78, 171, 220), 0.02f), S(C(154, 210, 240), -0.01f), 0);
        DrawGradient(W - 6, 3, 5, s, S(C(194, 228, 246), -0.01f), S(C(145, 200, 230), 0.02f), 0);
        DrawGradient(W - 6, half, 5, t, S(C(154, 210, 240), -0.01f), S(C(78, 171, 220), 0.02f), 0);
        DrawCaptionAndPicture(k);
        break;
    }
    // The marking frames replace the normal ones only in state 0. The focus rectangle needs real
    // focus; being default is not enough.
    if (active_) {
        if ((focus_ || default_) && k.state == 0) {
            FrameRectangle(0, 0, W, H, C(50, 117, 167));
            FrameRectangle(1, 1, W - 2, H - 2, C(72, 216, 251));
        }
        if (k.showFocus && focus_) FocusRect(2, 2, W - 2, H - 2);
    }
    // The corner pixels are painted over every enabled state.
    SetCornerPixels(C(95, 150, 190));
}

// ---- looks 4 to 7 ------------------------------------------------------------

void Zelbutton::DrawLook4(const Look& k) {
    RefreshSize();
    // A scheme that Look4Highlight does not know falls back to scheme 0's highlight. This relies
    // on scheme 0 always giving a value.
    const Highlight hl = Look4Highlight(k.scheme, k.base).value_or(*Look4Highlight(0, k.base));
    // While set, the face is a darker highlight. While the pointer is over it, the face is
    // repainted slightly lighter over the first fill.
    if (IsSet()) {
        Fill(S(hl.face, -0.05f));
        FrameRectangle(0, 0, w_, h_, hl.border);
        if (over_) {
            Fill(S(hl.face, -0.01f));
            FrameRectangle(0, 0, w_, h_, hl.border);
        }
        DrawCaptionAndPicture(k);
        return;
    }
    // State 0 is a plain base fill with no frame. Hot is a lighter highlight and pressed a darker
    // one, and both are framed.
    Fill(k.state == 0 ? k.base : k.state == 1 ? S(hl.face, 0.03f) : S(hl.face, -0.08f));
    DrawCaptionAndPicture(k);
    if (k.state != 0) FrameRectangle(0, 0, w_, h_, hl.border);
}

void Zelbutton::DrawLook5(const Look& k) {
    RefreshSize();
    const int W = w_, H = h_;
    const Rgb b = k.base;
    const Rgb navy = C(0, 0, 128);
    // A set button uses the pressed gradient while hovered and a warmer reversed gradient
    // otherwise, always framed in navy.
    if (IsSet()) {
        if (over_) DrawGradient(0, 0, W, H, C(254, 145, 78), C(255, 211, 142));
        else DrawGradient(0, 0, W, H, C(255, 213, 140), C(255, 173, 85));
        DrawCaptionAndPicture(k);
        FrameRectangle(0, 0, W, H, navy);
        return;
    }
    switch (k.state) {
    case 0: {
        SetButtonRegion(5);
        // The lower half starts at half and is Nearest(H / 2.0 + 1) high. For H = 23 that gives 12
        // and Nearest(12.5) = 12.
        const int half = Nearest(H / 2.0);
        DrawGradient(0, 0, W, half, MixColors(kWhite, S(b, 0.08f)), b);
        DrawGradient(0, half, W, Nearest(H / 2.0 + 1), b, S(b, -0.15f));
        break;
    }
    case 1: DrawGradient(0, 0, W, H, C(255, 244, 204), C(255, 208, 145)); break;
    default: DrawGradient(0, 0, W, H, C(254, 145, 78), C(255, 211, 142)); break;
    }
    DrawCaptionAndPicture(k);
    // Only the hot and pressed states get the navy frame.
    if (k.state != 0) FrameRectangle(0, 0, W, H, navy);
}

// Look is taken by value because this look changes its state and foreground for this one paint.
void Zelbutton::DrawLook6(Look k) {
    RefreshSize();
    const int W = w_, H = h_;
    // Tc is given the same value that ForeColor stores by default.
    const Rgb text = Tc(0x80000012);
    // fore_ is written back to the member: white while pressed, otherwise the text colour. The
    // caption colour therefore stays as set by the last paint.
    fore_ = k.state == 2 ? kWhite : text;
    k.fore = fore_;
    // A set button that the mouse holds is drawn as pressed.
    if (IsSet() && held_) k.state = 2;
    // A set button that is not pressed gets a near-white face, the text colour and a blue-grey
    // frame. Four shading lines are added when hot.
    if (IsSet() && k.state != 2) {
        Fill(C(254, 254, 254));
        fore_ = k.fore = text;
        DrawCaptionAndPicture(k);
        FrameRectangle(0, 0, W, H, C(122, 152, 175));
        SetCornerPixels(S(C(160, 179, 193), -0.2f));
        if (k.state == 1) {
            DrawLine(W - 2, 2, W - 2, H - 2, C(242, 240, 237));
            DrawLine(2, H - 2, W - 2, H - 2, C(228, 222, 216));
            DrawLine(1, H - 3, W - 1, H - 3, C(239, 236, 232));
            DrawLine(1, H - 4, W - 1, H - 4, C(250, 249, 248));
        }
        return;
    }
    const int half = Nearest(H / 2.0);
    switch (k.state) {
    case 0:
        // State 0 is a flat base fill with no frame.
        SetButtonRegion(6);
        Fill(k.base);
        DrawCaptionAndPicture(k);
        break;
    case 1:
        DrawGradient(0, 0, W, half, C(254, 254, 253), C(244, 244, 238));
        DrawGradient(0, half, W, half, C(244, 244, 238), C(241, 241, 234));
        DrawCaptionAndPicture(k);
        DrawLine(W - 2, 2, W - 2, H - 2, C(234, 231, 224));
        DrawLine(W - 3, 2, W - 3, H - 2, C(240, 240, 234));
        DrawLine(0, H - 4, W, H - 4, C(238, 237, 229));
        DrawLine(0, H - 3, W, H - 3, C(228, 225, 214));
        DrawLine(0, H - 2, W, H - 2, C(215, 210, 198));
        FrameRectangle(0, 0, W, H, C(206, 206, 195));
        SetCornerPixels(S(C(212, 212, 201), -0.05f));
        break;
    default:
        Fill(C(229, 228, 221));
        DrawCaptionAndPicture(k);
        DrawLine(1, 1, W - 2, 1, S(C(220, 218, 209), -0.02f));
        DrawLine(1, 2, W - 2, 2, S(C(227, 225, 218), -0.02f));
        DrawLine(1, H - 3, W - 2, H - 3, S(C(230, 229, 222), 0.02f));
        DrawLine(1, H - 2, W - 2, H - 2, S(C(235, 234, 229), 0.02f));
        FrameRectangle(0, 0, W, H, C(157, 157, 146));
        SetCornerPixels(S(C(181, 180, 171), -0.2f));
        break;
    }
}

void Zelbutton::DrawLook7(const Look& k) {
    RefreshSize();
    const int W = w_, H = h_;
    // Disabled: a flat base face whose corner pixels match it, with no frame.
    if (!enabled_) {
        Fill(k.base);
        DrawCaptionAndPicture(k);
        SetCornerPixels(k.base);
        return;
    }
    const Rgb edge = C(97, 158, 202);
    switch (k.state) {
    // State 0 returns before the frame, so a normal look 7 has no border.
    case 0:
        SetButtonRegion(7);
        Fill(k.base);
        DrawCaptionAndPicture(k);
        return;
    case 1:
        DrawGradient(1, 1, W - 2, H - 2, C(241, 249, 253), C(208, 236, 248));
        // The lower part, from Nearest(H / 1.7) down, is flat; for H = 23 that row is
        // Nearest(13.53) = 14.
        DrawGradient(1, Nearest(H / 1.7), W - 2, H - 2, C(208, 236, 248), C(208, 236, 248));
        break;
    default:
        DrawGradient(1, 1, W - 2, H - 2, C(176, 222, 241), C(219, 241, 249));
        break;
    }
    DrawCaptionAndPicture(k);
    FrameRectangle(0, 0, W, H, edge);
    FrameRectangle(1, 1, W - 2, H - 2, kWhite);
    SetCornerPixels(S(edge, 0.3f));
}

// ---- looks 8, 9, 10 -----------------------------------------------------------

void Zelbutton::DrawLook8(const Look& k) {
    RefreshSize();
    const int W = w_, H = h_;
    const Rgb b = k.base;
    // b1 is the height of the upper band and b2 the value passed for the lower one. For H = 27: b1
    // = Nearest(10) = 10 and b2 = Nearest(17) = 17.
    const int b1 = Nearest(H / 2.7), b2 = Nearest(H - H / 2.7);
    const Rgb frame = S(b, -0.34f);
    // A set button uses warm bands. While hovered it is repainted with the pressed bands and
    // framed again.
    if (IsSet()) {
        DrawGradient(0, 0, W, b1, C(255, 217, 169), C(255, 192, 111));
        DrawGradient(0, b1, W, b2, C(255, 171, 63), C(255, 225, 117));
        FrameRectangle(0, 0, W, H, frame);
        if (over_) {
            DrawGradient(0, 0, W, b1, C(255, 193, 88), C(255, 175, 81));
            DrawGradient(0, b1, W, b2, C(255, 143, 70), C(255, 211, 95));
            FrameRectangle(0, 0, W, H, frame);
        }
        DrawCaptionAndPicture(k);
        return;
    }
    switch (k.state) {
    case 0:
        // The base fill goes first, so rows the gradients leave uncovered keep the base colour.
        Fill(b);
        DrawGradient(0, 0, W, b1, MixColors(S(b, 0.09f), kWhite), MixColors(S(b, 0.07f), b));
        DrawGradient(0, b1, W, b2, b, S(b, 0.03f));
        break;
    case 1:
        DrawGradient(0, 0, W, b1, C(255, 255, 225), C(255, 234, 172));
        DrawGradient(0, b1, W, b2, C(255, 215, 103), C(255, 228, 153));
        break;
    default:
        DrawGradient(0, 0, W, b1, C(255, 193, 88), C(255, 175, 81));
        DrawGradient(0, b1, W, b2, C(255, 143, 70), C(255, 211, 95));
        break;
    }
    DrawCaptionAndPicture(k);
    FrameRectangle(0, 0, W, H, frame);
}

void Zelbutton::DrawLook9(Look k) {
    RefreshSize();
    const int W = w_, H = h_;
    const Rgb b = k.base;
    // A disabled look 9 is drawn as the normal state.
    if (!enabled_) k.state = 0;
    const int half = Nearest(H / 2.0);
    if (k.state != 2) {
        // Only state 0 resets the region; the hot state shares the normal drawing.
        if (k.state == 0) SetButtonRegion(9);
        DrawGradient(0, 0, W, half, kWhite, b);
        DrawGradient(0, half, W, H, b, b);
        DrawCaptionAndPicture(k);
        FrameRectangle(1, 1, W - 2, H, kWhite);
        FrameRectangle(0, 0, W, H, S(b, -0.2f));
        DrawLine(2, H - 1, W - 2, H - 1, S(b, -0.25f));
    } else {
        DrawGradient(0, 0, W, half, kWhite, S(b, -0.1f));
        DrawGradient(0, half, W, H, S(b, -0.1f), S(b, -0.05f));
        DrawCaptionAndPicture(k);
        FrameRectangle(1, 1, W - 2, H, kWhite);
        FrameRectangle(0, 0, W, H, S(b, -0.23f));
        SetCornerPixels(S(b, -0.1f));
        DrawLine(2, H - 1, W - 2, H - 1, S(b, -0.4f));
    }
    // These corner pixels are painted last, over the ones the pressed branch set.
    SetCornerPixels(S(b, 0.05f));
    // The focus rectangle needs an active window, ShowFocusRect, and either focus or default.
    if (active_ && k.showFocus && (focus_ || default_)) FocusRect(3, 3, W - 3, H - 3);
}

void Zelbutton::DrawLook10(const Look& k) {
    RefreshSize();
    const int W = w_, H = h_;
    const Rgb b = k.base;
    const Rgb light = MixColors(b, kWhite);
    // Row holds the per-state shift amounts for fill, top strip, body gradient ends, frame and
    // corners.
    struct Row {
        float fill, top, bodyFrom, bodyTo, frame, corners;
    };
    Row r;
    // Disabled uses fixed amounts, the same as the normal row except a lighter frame and a lighter
    // lower body end.
    if (!enabled_) {
        Fill(b);
        DrawGradient(0, 0, W, 5, S(light, 0.05f), b);
        DrawGradient(0, 6, W, H - 1, S(b, -0.02f), MixColors(kWhite, S(b, 0.08f)));
        DrawCaptionAndPicture(k);
        FrameRectangle(0, 0, W, H, S(b, -0.2f));
        SetCornerPixels(S(b, -0.23f));
        return;
    }
    switch (k.state) {
    case 0: r = {-0.03f, 0.1f, -0.05f, 0.1f, -0.33f, -0.36f}; break;
    // Hot lifts the top strip (0.15) and the lower body end (0.2) and lightens the frame to -0.28,
    // against -0.33 when normal.
    case 1: r = {-0.03f, 0.15f, -0.05f, 0.2f, -0.28f, -0.36f}; break;
    default: r = {-0.03f, 0.1f, -0.08f, 0.05f, -0.36f, -0.36f}; break;
    }
    // Only the normal state resets the window region.
    if (k.state == 0) SetButtonRegion(10);
    Fill(S(b, r.fill));
    DrawGradient(0, 0, W, 5, S(light, r.top), b);
    DrawGradient(0, 6, W, H - 1, S(b, r.bodyFrom), MixColors(kWhite, S(b, r.bodyTo)));
    DrawCaptionAndPicture(k);
    FrameRectangle(0, 0, W, H, S(b, r.frame));
    SetCornerPixels(S(b, r.corners));
}

}  // namespace sorvane::zel
