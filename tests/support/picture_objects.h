// Picture objects as a caller makes them (bitmaps of each bit depth, colour
// and monochrome icons, enhanced and standard metafiles, each made from a
// handle it owns) and their pixels as drawn, for tests of stored pictures.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "runtime/com/ptr.h"

namespace svtest {

enum class HandleKind { Bitmap, Icon, MonoIcon, Emf, Wmf };

// How MakePicture makes a picture.
struct PictureRecipe {
    const char* name;
    HandleKind kind;
    int width = 0, height = 0;   // pixels (bitmaps and icons)
    int bits = 0;                // a bitmap's bits per pixel
};

// A picture of each kind a caller hands a picture property, and a bitmap
// over the bounds that a put refuses.
inline constexpr PictureRecipe kPictureKinds[] = {
    {"8-bit bitmap", HandleKind::Bitmap, 9, 6, 8},
    {"icon", HandleKind::Icon, 32, 32},
    {"enhanced metafile", HandleKind::Emf},
    {"metafile", HandleKind::Wmf},
};
inline constexpr PictureRecipe kPictureOverTheBounds{"bitmap over the bounds", HandleKind::Bitmap, 8192, 8193, 1};

namespace picture_detail {

inline rt::com::Ptr<IPicture> Own(PICTDESC& pd) {
    rt::com::Ptr<IPicture> p;
    if (FAILED(OleCreatePictureIndirect(&pd, IID_IPicture, TRUE, p.PutVoid()))) p.Reset();
    return p;
}

// Boxes filled in the given colours without an outline, the first at
// `first`, each next one moved by (dx, dy).
inline void FillBoxes(HDC dc, std::initializer_list<COLORREF> colours, RECT first, int dx, int dy) {
    SelectObject(dc, GetStockObject(NULL_PEN));
    int i = 0;
    for (const COLORREF c : colours) {
        HBRUSH b = CreateSolidBrush(c);
        HGDIOBJ old = SelectObject(dc, b);
        Rectangle(dc, first.left + dx * i, first.top + dy * i, first.right + dx * i, first.bottom + dy * i);
        SelectObject(dc, old);
        DeleteObject(b);
        ++i;
    }
}

// A bottom-up DIB section of `bits` whose colour table (8 bits and fewer)
// and pixel bytes follow a pattern; the top byte of a 32-bit pixel is 0.
inline HBITMAP PatternDib(int w, int h, int bits) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), w, h, 1, static_cast<WORD>(bits), BI_RGB};
    for (int i = 0; i < 256; ++i)
        info.colours[i] = {static_cast<BYTE>(i * 53), static_cast<BYTE>(i * 91), static_cast<BYTE>(i * 37), 0};
    void* data = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &data, nullptr, 0);
    if (!bmp) return nullptr;
    const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
    auto* p = static_cast<std::uint8_t*>(data);
    for (size_t y = 0; y < size_t(h); ++y)
        for (size_t i = 0; i < stride; ++i)
            p[y * stride + i] = (bits == 32 && i % 4 == 3) ? 0 : static_cast<std::uint8_t>(i * 7 + y * 13 + (i ^ y));
    return bmp;
}

}  // namespace picture_detail

// The picture of `s` (null when it could not be made).
inline rt::com::Ptr<IPicture> MakePicture(const PictureRecipe& s) {
    using namespace picture_detail;
    PICTDESC pd{sizeof(pd), PICTYPE_NONE};
    switch (s.kind) {
    case HandleKind::Bitmap:
        pd.picType = PICTYPE_BITMAP;
        pd.bmp.hbitmap = PatternDib(s.width, s.height, s.bits);
        if (!pd.bmp.hbitmap) return {};
        return Own(pd);
    case HandleKind::Icon:
    case HandleKind::MonoIcon: {
        const bool mono = s.kind == HandleKind::MonoIcon;
        ICONINFO ii{TRUE, 0, 0, nullptr, nullptr};
        ii.hbmMask = PatternDib(s.width, mono ? 2 * s.height : s.height, 1);
        ii.hbmColor = mono ? nullptr : PatternDib(s.width, s.height, 32);
        pd.picType = PICTYPE_ICON;
        pd.icon.hicon = CreateIconIndirect(&ii);
        DeleteObject(ii.hbmMask);
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        if (!pd.icon.hicon) return {};
        return Own(pd);
    }
    case HandleKind::Emf: {
        const RECT frame{0, 0, 1200, 900};   // HIMETRIC
        HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
        if (!dc) return {};
        FillBoxes(dc, {RGB(200, 30, 40), RGB(20, 160, 60), RGB(30, 40, 220)}, RECT{4, 3, 24, 20}, 10, 6);
        pd.picType = PICTYPE_ENHMETAFILE;
        pd.emf.hemf = CloseEnhMetaFile(dc);
        if (!pd.emf.hemf) return {};
        return Own(pd);
    }
    case HandleKind::Wmf: {
        HDC dc = CreateMetaFileW(nullptr);
        if (!dc) return {};
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, 40, 30, nullptr);
        FillBoxes(dc, {RGB(220, 200, 20), RGB(20, 150, 170)}, RECT{3, 4, 22, 20}, 14, 8);
        pd.picType = PICTYPE_METAFILE;
        pd.wmf.hmeta = CloseMetaFile(dc);
        pd.wmf.xExt = 1400;   // HIMETRIC
        pd.wmf.yExt = 1050;
        if (!pd.wmf.hmeta) return {};
        return Own(pd);
    }
    }
    return {};
}

// A picture's HIMETRIC size; an enhanced metafile made from a handle, whose
// size the picture object here does not tell, its header's frame.
inline SIZE HimetricSize(IPicture* p) {
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    SHORT type = 0;
    OLE_HANDLE handle = 0;
    if (!p || FAILED(p->get_Width(&w)) || FAILED(p->get_Height(&h))) return {0, 0};
    if ((w == 0 || h == 0) && SUCCEEDED(p->get_Type(&type)) && type == PICTYPE_ENHMETAFILE &&
        SUCCEEDED(p->get_Handle(&handle))) {
        ENHMETAHEADER header{};
        if (GetEnhMetaFileHeader(reinterpret_cast<HENHMETAFILE>(static_cast<UINT_PTR>(handle)), sizeof header, &header))
            return {header.rclFrame.right - header.rclFrame.left, header.rclFrame.bottom - header.rclFrame.top};
    }
    return {w, h};
}

// A picture object of the IPictureDisp kind a script passes.
inline rt::com::Ptr<IPictureDisp> DispOf(IPicture* p) {
    rt::com::Ptr<IPictureDisp> d;
    if (p) p->QueryInterface(IID_IPictureDisp, d.PutVoid());
    return d;
}

// The picture drawn whole into w x h pixels over grey (0x808080), as
// 0xRRGGBB values row by row from the top; or, given its size in pixels,
// only its top-left w x h pixels at their size.
inline std::vector<std::uint32_t> Rendered(IPicture* p, int w, int h, int pixelsW = 0, int pixelsH = 0) {
    std::vector<std::uint32_t> out;
    if (!p) return out;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* data = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &data, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!bmp || !dc) {
        if (bmp) DeleteObject(bmp);
        if (dc) DeleteDC(dc);
        return out;
    }
    HGDIOBJ old = SelectObject(dc, bmp);
    auto* px = static_cast<std::uint32_t*>(data);
    std::fill(px, px + size_t(w) * h, 0x808080u);
    OLE_XSIZE_HIMETRIC hw = 0;
    OLE_YSIZE_HIMETRIC hh = 0;
    p->get_Width(&hw);
    p->get_Height(&hh);
    // (An enhanced metafile made from a handle tells no size here; it is
    // drawn into the whole rectangle whatever the source.)
    hw = hw ? hw : 1;
    hh = hh ? hh : 1;
    const OLE_XSIZE_HIMETRIC sw = pixelsW ? MulDiv(hw, w, pixelsW) : hw;
    const OLE_YSIZE_HIMETRIC sh = pixelsH ? MulDiv(hh, h, pixelsH) : hh;
    p->Render(dc, 0, 0, w, h, 0, hh, sw, -sh, nullptr);
    GdiFlush();
    out.assign(px, px + size_t(w) * h);
    for (std::uint32_t& v : out) v &= 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return out;
}

}  // namespace svtest
