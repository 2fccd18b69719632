/*
 * Renders text with GDI into a top-down 32-bit bitmap and turns its brightness into the alpha of a
 * white texture, which the vertex colour then tints. Render does this work and keeps each result
 * in entries_, keyed on text, size and format. ages_ lists the keys most recent first, and each
 * entry holds its own position in that list, so a hit moves it to the front and a full cache
 * evicts from the back. Prepare fills the cache ahead of time. DrawText renders or fetches the
 * entry, then draws it as one quad, setting the quad states itself when no sprite batch has set
 * them.
 */
#include "runtime/d3dx/font.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <functional>

#include "runtime/control/gdi.h"
#include "runtime/d3dx/limits.h"
#include "runtime/d3dx/sprite.h"
#include "runtime/d3dx/texture.h"

namespace rt::d3dx {

namespace {
// Cap on cached renderings: inserting past it evicts the least recently used key.
constexpr std::size_t kMaxCachedTexts = 512;

// A face whose underscore lies below its cell (a Song face with a descent of
// one pixel at 9 points) loses it where the rasterizer clips glyphs to the
// cell: each underscore of a one-line text that left no ink in its columns
// below the baseline is drawn as a stroke on the cell's last row.
void DrawCutUnderscores(HDC dc, const std::wstring& shown, LONG w, LONG h, UINT format, std::uint32_t* pixels) {
    // Only single-line, unwrapped text qualifies, because the x positions below are measured on
    // one unbroken run; tabs and prefix '&' would shift them.
    if (shown.find(L'_') == std::wstring::npos || (format & DT_WORDBREAK) ||
        shown.find_first_of(L"\r\n\t") != std::wstring::npos ||
        (!(format & DT_NOPREFIX) && shown.find(L'&') != std::wstring::npos))
        return;
    TEXTMETRICW tm{};
    SIZE whole{}, underscore{};
    if (!GetTextMetricsW(dc, &tm) || !GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &whole) ||
        !GetTextExtentPoint32W(dc, L"_", 1, &underscore))
        return;
    const LONG left = (format & DT_CENTER) ? (w - whole.cx) / 2 : (format & DT_RIGHT) ? w - whole.cx : 0;
    LONG top = 0;
    // Only single-line text is centred or bottom-aligned vertically; any other layout starts at
    // the top.
    if (format & DT_SINGLELINE) top = (format & DT_VCENTER) ? (h - tm.tmHeight) / 2 : (format & DT_BOTTOM) ? h - tm.tmHeight : 0;
    const LONG row = top + tm.tmHeight - 1;
    if (row < 0 || row >= h) return;
    for (std::size_t i = shown.find(L'_'); i != std::wstring::npos; i = shown.find(L'_', i + 1)) {
        SIZE before{};
        if (!GetTextExtentPoint32W(dc, shown.c_str(), int(i), &before)) return;
        const LONG x0 = std::max<LONG>(0, left + before.cx), x1 = std::min<LONG>(w, left + before.cx + underscore.cx);
        bool ink = false;
        // The search runs from the baseline (top + ascent) to two rows past the cell, clipped to
        // the bitmap; any non-black pixel counts as ink.
        for (LONG y = std::max<LONG>(0, top + tm.tmAscent); y < std::min<LONG>(h, top + tm.tmHeight + 2) && !ink; ++y)
            for (LONG x = x0; x < x1 && !ink; ++x) ink = (pixels[std::size_t(y) * w + x] & 0xFFFFFF) != 0;
        if (!ink)
            for (LONG x = x0; x < x1; ++x) pixels[std::size_t(row) * w + x] = 0xFFFFFF;
    }
}

}  // namespace

std::size_t Font::KeyHash::operator()(const Key& k) const noexcept {
    std::size_t h = std::hash<std::wstring>()(k.text);
    // Mixes the size and format into separate bit ranges, so keys with the same text but different
    // rectangles or flags hash apart.
    h ^= (std::size_t(k.width) * 0x9E3779B97F4A7C15ull) ^ (std::size_t(k.height) << 20) ^ (std::size_t(k.format) << 40);
    return h;
}

LOGFONTW PointFont(const wchar_t* face, int points, bool bold) {
    LOGFONTW lf{};
    // A negative height asks for the character height: 9 points at 96 dpi gives -MulDiv(9, 96, 72)
    // = -12.
    lf.lfHeight = -MulDiv(points, rt::control::ScreenDpiY(), 72);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return lf;
}

Font::Font(IDirect3DDevice8* device, const LOGFONTW& font) : device_(device), font_(CreateFontIndirectW(&font)) {}

Font::~Font() {
    if (font_) DeleteObject(font_);
}

Font::Entry* Font::Render(const Key& key) {
    if (auto it = entries_.find(key); it != entries_.end()) {
        // A hit moves the key to the front of ages_, so the entry becomes the newest and the last
        // to be evicted.
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return &it->second;
    }
    ++renderings_;
    Entry entry{};
    const LONG w = key.width, h = key.height;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so row y starts at bits + y * w, as both pixel
    // loops assume.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (bitmap && bits) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HGDIOBJ oldFont = font_ ? SelectObject(dc, font_) : nullptr;
        // Black background: brightness later becomes coverage, so an uncleared pixel would show as
        // ink.
        std::memset(bits, 0, std::size_t(w) * h * 4);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        RECT r{0, 0, w, h};
        // The text shown, ellipsis included, comes back in a buffer with
        // room for four more characters.
        std::wstring shown = key.text;
        shown.append(4, L'\0');
        ::DrawTextW(dc, shown.data(), int(key.text.size()), &r, key.format | DT_MODIFYSTRING);
        // DT_MODIFYSTRING may lengthen the text with an ellipsis; the string is trimmed at its
        // first NUL.
        shown.resize(std::wcslen(shown.c_str()));
        // Pending GDI drawing must reach the bits before they are read directly.
        GdiFlush();
        DrawCutUnderscores(dc, shown, w, h, key.format, static_cast<std::uint32_t*>(bits));
        if (oldFont) SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);

        const TextureFit fit = FitTexture(UINT(w), UINT(h), LimitsOf(device_.get()));
        // A texture is made only if the device fits the whole bitmap unscaled; otherwise the entry
        // stays textureless.
        if (fit.contentWidth == UINT(w) && fit.contentHeight == UINT(h) &&
            SUCCEEDED(device_->CreateTexture(fit.textureWidth, fit.textureHeight, 1, 0, D3DFMT_A8R8G8B8,
                                             D3DPOOL_MANAGED, entry.texture.Put()))) {
            D3DLOCKED_RECT locked{};
            if (SUCCEEDED(entry.texture->LockRect(0, &locked, nullptr, 0))) {
                const auto* src = static_cast<const std::uint32_t*>(bits);
                for (UINT y = 0; y < fit.textureHeight; ++y) {
                    auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
                    for (UINT x = 0; x < fit.textureWidth; ++x) {
                        std::uint32_t coverage = 0;
                        if (y < UINT(h) && x < UINT(w)) {
                            const std::uint32_t p = src[std::size_t(y) * w + x];
                            // White antialiased text on black: the brightest channel gives the
                            // coverage, and padding texels outside w by h get coverage 0.
                            coverage = std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
                        }
                        dst[x] = (coverage << 24) | 0xFFFFFF;
                    }
                }
                entry.texture->UnlockRect(0);
                entry.textureWidth = fit.textureWidth;
                entry.textureHeight = fit.textureHeight;
            } else {
                // A failed lock leaves a textureless entry; it is still cached, so DrawText draws
                // nothing for that key.
                entry.texture.Reset();
            }
        }
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);

    // Eviction happens before insertion, so the cache never holds more than kMaxCachedTexts
    // entries.
    if (entries_.size() >= kMaxCachedTexts) {
        entries_.erase(ages_.back());
        ages_.pop_back();
    }
    ages_.push_front(key);
    entry.age = ages_.begin();
    return &entries_.emplace(key, std::move(entry)).first->second;
}

void Font::Prepare(const std::wstring& text, const RECT& rect, UINT format) {
    try {
        const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
        // Exceptions are swallowed: warming the cache is optional.
        if (device_ && w > 0 && h > 0 && !text.empty()) Render(Key{text, w, h, format});
    } catch (...) {
    }
}

HRESULT Font::DrawText(const std::wstring& text, const RECT& rect, UINT format, D3DCOLOR colour) {
    try {
        const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
        if (!device_ || w <= 0 || h <= 0 || text.empty()) return S_OK;
        Entry* entry = Render(Key{text, w, h, format});
        if (!entry || !entry->texture) return S_OK;
        // Texels map one to one on pixel centres, so the sprite's linear
        // filter samples them exactly.
        if (!detail::QuadStatesSet(device_.get())) {
            HRESULT hr = detail::SetQuadStates(device_.get());
            if (FAILED(hr)) return hr;
            detail::ForgetQuadStates();  // only a sprite batch keeps them
        }
        return detail::DrawQuad(device_.get(), entry->texture.get(), float(rect.left), float(rect.top),
                                float(rect.right), float(rect.bottom), 0.0f, 0.0f,
                                float(w) / float(entry->textureWidth), float(h) / float(entry->textureHeight),
                                colour);
    } catch (...) {
        // Any exception, including a failed cache insert, is reported as E_OUTOFMEMORY.
        return E_OUTOFMEMORY;
    }
}

}  // namespace rt::d3dx
