/*
 * Draws and drives the migration's progress window. On load it covers the window with a grey panel
 * bitmap and empties the bar. The migration then calls SetPhase and shuaxinjindu as it goes, and
 * the press point kept by MouseDown lets MouseMove drag the window.
 */
#include "sorvane/maintenance/form5.h"

#include <windows.h>
#include <olectl.h>

#include <utility>

#include "runtime/forms/controls.h"

namespace sorvane::maintenance {
namespace {

using rt::forms::EventArgs;

constexpr int kPanelWidth = 450, kPanelHeight = 140;
constexpr COLORREF kPanel = RGB(0xC8, 0xC8, 0xC8);
constexpr COLORREF kPanelEdge = RGB(0xA0, 0xA0, 0xA0);

// The light grey panel that covers the window, as a picture object.
IPicture* MakePanelPicture() {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, kPanelWidth, kPanelHeight);
    ReleaseDC(nullptr, screen);
    if (!dc || !bmp) {
        if (dc) DeleteDC(dc);
        if (bmp) DeleteObject(bmp);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, kPanelWidth, kPanelHeight};
    HBRUSH edge = CreateSolidBrush(kPanelEdge);
    FillRect(dc, &r, edge);
    DeleteObject(edge);
    // Filling the whole rectangle with the edge colour and then the rectangle shrunk by one pixel
    // with the panel colour leaves a one-pixel border.
    InflateRect(&r, -1, -1);
    HBRUSH fill = CreateSolidBrush(kPanel);
    FillRect(dc, &r, fill);
    DeleteObject(fill);
    SelectObject(dc, old);
    DeleteDC(dc);
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof(desc);
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bmp;
    IPicture* picture = nullptr;
    // With fOwn TRUE the picture object owns the bitmap; only when creation fails is the bitmap
    // deleted here.
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&picture)))) {
        DeleteObject(bmp);
        return nullptr;
    }
    return picture;
}

}  // namespace

Form5::Form5() : Form5(rt::forms::DefinitionFromResource(L"FORM5")) {}

Form5::Form5(rt::forms::Block definition) : Form(std::move(definition)) { Bind(); }

void Form5::Bind() {
    On(L"Form", L"Load", [this](EventArgs&) {
        if (IPicture* panel = MakePanelPicture()) {
            SetPicture(panel);
            panel->Release();
        }
        if (auto* fill = dynamic_cast<rt::forms::Label*>(Find(L"Label3"))) fill->SetWidth(0);
    });
    On(L"Form", L"MouseDown", [this](EventArgs& e) {
        if (e.Int(0) != rt::forms::kLeftButton) return;
        pressX_ = e.Number(2);
        pressY_ = e.Number(3);
    });
    On(L"Form", L"MouseMove", [this](EventArgs& e) {
        if (e.Int(0) != rt::forms::kLeftButton) return;
        // Moving by the offset from the press point keeps that point under the cursor: pressed at
        // X 100, a move to 130 shifts the window 30 to the right.
        Move(Left() + e.Number(2) - pressX_, Top() + e.Number(3) - pressY_);
    });
}

void Form5::SetPhase(const std::wstring& caption) {
    if (auto* phase = dynamic_cast<rt::forms::Label*>(Find(L"Label1"))) phase->SetCaption(caption);
}

void Form5::shuaxinjindu(int zongshu, int dqshu) {
    // A total of zero or less would divide by zero; the bar and the counter then stay as they are.
    if (zongshu <= 0) return;
    if (auto* fill = dynamic_cast<rt::forms::Label*>(Find(L"Label3")))
        fill->SetWidth(static_cast<double>(dqshu) / zongshu * kBarTwips);
    if (auto* counter = dynamic_cast<rt::forms::Label*>(Find(L"Label4")))
        counter->SetCaption(std::to_wstring(zongshu) + L"/" + std::to_wstring(dqshu));
    // Paints now, since the run may not return to the message loop before the next call.
    if (HWND w = hWnd()) UpdateWindow(w);
}

}  // namespace sorvane::maintenance
