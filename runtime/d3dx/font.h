// Text on a Direct3D 8 device: GDI draws each text once into a texture
// (white on transparent, the coverage as alpha), kept per text, rectangle
// size and format; every later frame only draws the cached texture tinted by
// the colour. Draw inside the device's scene.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <list>
#include <string>
#include <unordered_map>

#include "runtime/com/ptr.h"

namespace rt::d3dx {

class Font {
public:
    // Keeps the face, height and weight of `font` as they are now.
    Font(IDirect3DDevice8* device, const LOGFONTW& font);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Draws `text` in `rect` (pixels) with DrawText's `format` flags.
    HRESULT DrawText(const std::wstring& text, const RECT& rect, UINT format, D3DCOLOR colour);
    // Renders `text` for a later DrawText with the same rectangle size and
    // format, outside a scene: writing a new text's texture waits for the
    // drawing queued before it, so a frame prepares its texts first.
    void Prepare(const std::wstring& text, const RECT& rect, UINT format);

    // Texts drawn through GDI so far (each new text, size or format once).
    std::size_t Renderings() const { return renderings_; }
    std::size_t CachedTexts() const { return entries_.size(); }

private:
    struct Key {
        std::wstring text;
        LONG width, height;
        UINT format;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    struct Entry {
        rt::com::Ptr<IDirect3DTexture8> texture;  // null when the text has no pixels
        UINT textureWidth, textureHeight;
        std::list<Key>::iterator age;
    };

    Entry* Render(const Key& key);

    rt::com::Ptr<IDirect3DDevice8> device_;
    HFONT font_ = nullptr;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::list<Key> ages_;  // most recently used first
    std::size_t renderings_ = 0;
};

// A LOGFONT for a face at a point size on the screen, bold or not.
LOGFONTW PointFont(const wchar_t* face, int points, bool bold);

}  // namespace rt::d3dx
