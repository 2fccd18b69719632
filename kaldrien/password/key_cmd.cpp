/*
 * Implements one on-screen key. The face is three slices chosen by the ButtonDown latch or the
 * hover state, with captions printed over them, and each property setter redraws at once. Mouse
 * moves start a 100 ms hover poll that calls Tick. Tick sets the face state and stops polling once
 * the cursor is out and the key is not latched. A left press shows the pressed face until a tick
 * resets it.
 */
#include "kaldrien/password/key_cmd.h"

#include "kaldrien/input/skin_bitmap.h"

namespace kaldrien {
namespace {

using password::Face;
using password::Slice;

// The nine slices, made once per process: [face][slice].
const rt::control::Bitmap& SliceBitmap(Face face, Slice slice) {
    // Built on first use with nine bitmaps, indexed by the enums' values 0 .. 2 and shared by
    // every key in the process.
    static const std::array<std::array<rt::control::Bitmap, 3>, 3> slices = [] {
        std::array<std::array<rt::control::Bitmap, 3>, 3> s;
        for (int f = 0; f < 3; ++f)
            for (int p = 0; p < 3; ++p)
                s[f][p] = skin::MakeBitmap(password::KeySlice(static_cast<Face>(f), static_cast<Slice>(p)));
        return s;
    }();
    return slices[static_cast<size_t>(face)][static_cast<size_t>(slice)];
}

rt::control::FontDesc KeyFont() {
    rt::control::FontDesc f;
    f.name = L"Verdana";
    f.size = 8.25;
    return f;
}

}  // namespace

const rt::control::StoredKey KeyCmd::kStored[] = {
    rt::control::Stored<&KeyCmd::buttonDown_>(L"ButtonDown", rt::control::StoredKind::Bool, 0),
    rt::control::Stored<&KeyCmd::captionType_>(L"CaptionType", rt::control::StoredKind::Long, 0),
    rt::control::Stored<&KeyCmd::mainCaption_>(L"MainCaption", rt::control::StoredKind::Long, 0),
    rt::control::Stored<&KeyCmd::caption1_>(L"Caption1", L""),
    rt::control::Stored<&KeyCmd::caption2_>(L"Caption2", L""),
};

const rt::control::ControlClass KeyCmd::kClass{
    &CLSID_KeyCmd, &IID__KeyCmd, &DIID___KeyCmd, kControlMisc, {375, kHeightTwips}, {}, kStored, L"KeyCmd"};

// The hover poll runs every 100 ms and passes Tick only whether the cursor is inside.
KeyCmd::KeyCmd() : ControlOf(kClass), hover_(100, [this](bool inside, POINT) { Tick(inside); }) {}

void KeyCmd::Initialize() {
    surface().SetScaleMode(3);
    surface().SetFont(KeyFont());
    surface().SetFontTransparent(true);
    // A key of an on-screen keyboard types into the focused field: it never
    // takes the focus itself.
    SetCanGetFocus(false);
}

void KeyCmd::Resize() {
    // At 15 twips a pixel, 360 twips are 24 pixels, the slice height. Any other height is forced
    // back while the width is kept.
    const int heldPx = rt::control::PixelsOfTwips(kHeightTwips, surface().scale().twipsPerPixelY);
    if (hWnd() && surface().heightPixels() != heldPx) SetSize(WidthTwips(), kHeightTwips);   // paints again
    DrawKey();
}

void KeyCmd::DrawKey() {
    rt::control::Surface& s = surface();
    s.Cls();
    // The ButtonDown latch wins over hover, so a latched key stays pressed.
    const Face face = buttonDown_ || faceState_ == 2 ? Face::Down : faceState_ == 1 ? Face::Over : Face::Normal;
    const double w = s.ScaleWidth();
    auto paint = [&](Slice slice, double x, double width) {
        rt::control::PictureDraw d;
        d.x = x;
        d.y = 0;
        d.width = width;
        d.height = password::kKeyHeight;
        s.PaintPicture(SliceBitmap(face, slice).get(), d);
    };
    paint(Slice::Left, 0, 2);
    // Keys 4 pixels wide or less get caps only.
    if (w - 4 > 0) paint(Slice::Middle, 2, w - 4);
    paint(Slice::Right, w - 2, 2);

    auto print = [&](const std::wstring& text, float x, float y, rt::control::OleColour colour) {
        if (text.empty()) return;
        s.SetForeColour(colour);
        s.SetCurrentX(x);
        s.SetCurrentY(y);
        s.Print(text);
    };
    if (captionType_ == 0) {
        // Centred: on a key 25 wide, a caption 7 wide prints at x = 9.
        const float x = static_cast<float>(w) / 2 - static_cast<float>(s.TextWidth(caption1_)) / 2;
        print(caption1_, x, 5, 0);
    } else {
        // MainCaption 0 makes the left caption black and the right one grey. Any other value swaps
        // the colours.
        const bool firstBlack = mainCaption_ == 0;
        print(caption1_, 3, 5, firstBlack ? 0 : kGrey);
        // The second caption sits 3 pixels from the right edge and 4 pixels higher than the first.
        print(caption2_, static_cast<float>(w) - static_cast<float>(s.TextWidth(caption2_)) - 3, 1,
              firstBlack ? kGrey : 0);
    }
    Refresh();
}

void KeyCmd::Tick(bool inside) {
    // Outside with the latch on, polling goes on so the face follows the cursor back in. Polling
    // stops only when the cursor is outside and the key is unlatched.
    if (inside) {
        faceState_ = buttonDown_ ? 2 : 1;
    } else if (buttonDown_) {
        faceState_ = 2;
    } else {
        faceState_ = 0;
        hover_.Stop();
    }
    DrawKey();
}

void KeyCmd::OnMouseMove(const rt::control::MouseArgs&) { hover_.Start(hWnd()); }

void KeyCmd::OnMouseDown(const rt::control::MouseArgs& a) {
    // Left button only. With no mouse-up handler, the pressed face stays until the next poll tick
    // resets it.
    if (a.button != 1) return;
    faceState_ = 2;
    DrawKey();
}

STDMETHODIMP KeyCmd::put_ButtonDown(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    buttonDown_ = *v != VARIANT_FALSE;
    DrawKey();
    PropertyChanged(L"ButtonDown");
    return S_OK;
}

STDMETHODIMP KeyCmd::put_CaptionType(capType* v) {
    if (!v) return E_POINTER;
    captionType_ = static_cast<long>(*v);
    DrawKey();
    PropertyChanged(L"CaptionType");
    return S_OK;
}

STDMETHODIMP KeyCmd::put_MainCaption(KeyCaption* v) {
    if (!v) return E_POINTER;
    mainCaption_ = static_cast<long>(*v);
    DrawKey();
    PropertyChanged(L"MainCaption");
    return S_OK;
}

STDMETHODIMP KeyCmd::put_Caption1(BSTR* v) {
    caption1_ = InString(v);
    DrawKey();
    PropertyChanged(L"Caption1");
    return S_OK;
}

STDMETHODIMP KeyCmd::put_Caption2(BSTR* v) {
    caption2_ = InString(v);
    DrawKey();
    PropertyChanged(L"Caption2");
    return S_OK;
}

}  // namespace kaldrien
