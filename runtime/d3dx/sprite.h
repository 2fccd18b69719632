// Textured quads in back-buffer pixels on a Direct3D 8 device: a source
// rectangle of a texture (in picture pixels), scaled, placed at a pixel
// position and multiplied by a tint (alpha included). Draw between Begin and
// End, inside the device's scene.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include "runtime/com/ptr.h"
#include "runtime/d3dx/texture.h"

namespace rt::d3dx {

struct Vec2 {
    float x = 0, y = 0;
};

class Sprite {
public:
    explicit Sprite(IDirect3DDevice8* device) : device_(device) {}

    // Sets the render and texture states the quads need.
    HRESULT Begin();
    HRESULT Draw(const Texture& texture, const RECT& source, Vec2 scale, Vec2 position, D3DCOLOR tint);
    HRESULT End();

    IDirect3DDevice8* Device() const { return device_.get(); }

private:
    rt::com::Ptr<IDirect3DDevice8> device_;
    bool begun_ = false;
};

namespace detail {
// The states of Sprite::Begin, shared with the font. Inside a sprite
// batch (Begin to End) they stay set, and the font does not set them again.
HRESULT SetQuadStates(IDirect3DDevice8* device);
bool QuadStatesSet(IDirect3DDevice8* device);
void ForgetQuadStates();
// One quad over pixels [left, right) x [top, bottom) with texture
// coordinates u0..u1, v0..v1.
HRESULT DrawQuad(IDirect3DDevice8* device, IDirect3DBaseTexture8* texture, float left, float top, float right,
                 float bottom, float u0, float v0, float u1, float v1, D3DCOLOR tint);
}  // namespace detail

}  // namespace rt::d3dx
