/*
 * Draws textured quads in screen pixels on a Direct3D 8 device through pretransformed vertices.
 * SetQuadStates puts the device into the fixed state these quads need and records the device for
 * the current thread, so the font can check QuadStatesSet and skip setting the states again.
 * Sprite::Begin sets the states, Draw issues one quad per call, and End clears the record and
 * unbinds the texture.
 */
#include "runtime/d3dx/sprite.h"

namespace rt::d3dx {

namespace detail {

namespace {
// Field order must match kQuadFvf: a screen position with rhw, a diffuse colour, then one 2D
// texture coordinate.
struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
}  // namespace

namespace {
// The device whose states SetQuadStates last set on this thread, until a
// sprite batch ends: the font then draws without setting them again.
thread_local IDirect3DDevice8* statesSetOn = nullptr;
}  // namespace

// A null device never counts as set.
bool QuadStatesSet(IDirect3DDevice8* device) { return device && statesSetOn == device; }
void ForgetQuadStates() { statesSetOn = nullptr; }

HRESULT SetQuadStates(IDirect3DDevice8* device) {
    if (!device) return E_POINTER;
    statesSetOn = device;
    HRESULT hr = device->SetVertexShader(kQuadFvf);
    if (FAILED(hr)) return hr;
    // Every state is set explicitly because other drawing may leave any value. Depth is off so
    // quads land over everything, and alpha blending mixes by the texture's alpha.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The texture is multiplied by the tint in both colour and alpha, so a white texel takes the
    // tint's colour and the tint's alpha fades the whole quad.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // With stage 1 disabled, only stage 0 contributes.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    return S_OK;
}

HRESULT DrawQuad(IDirect3DDevice8* device, IDirect3DBaseTexture8* texture, float left, float top, float right,
                 float bottom, float u0, float v0, float u1, float v1, D3DCOLOR tint) {
    if (!device || !texture) return E_POINTER;
    // Pixel centres lie at half coordinates: shift by half a pixel so texel
    // edges meet pixel edges.
    left -= 0.5f, top -= 0.5f, right -= 0.5f, bottom -= 0.5f;
    // Triangle-strip order (top-left, top-right, bottom-left, bottom-right) makes two triangles
    // that cover the rectangle; culling is off, so winding does not matter.
    const QuadVertex quad[4] = {
        {left, top, 0.0f, 1.0f, tint, u0, v0},
        {right, top, 0.0f, 1.0f, tint, u1, v0},
        {left, bottom, 0.0f, 1.0f, tint, u0, v1},
        {right, bottom, 0.0f, 1.0f, tint, u1, v1},
    };
    HRESULT hr = device->SetTexture(0, texture);
    if (FAILED(hr)) return hr;
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
}

}  // namespace detail

HRESULT Sprite::Begin() {
    HRESULT hr = detail::SetQuadStates(device_.get());
    // begun_ is set only on success, and Draw refuses to draw until it is.
    begun_ = SUCCEEDED(hr);
    return hr;
}

HRESULT Sprite::Draw(const Texture& texture, const RECT& source, Vec2 scale, Vec2 position, D3DCOLOR tint) {
    if (!begun_) return D3DERR_INVALIDCALL;
    // The screen size is the source size times the scale: a 32-pixel-wide source at scale 2 covers
    // 64 pixels. The source edges reach the texture as coordinates through texture.U and
    // texture.V.
    const float width = float(source.right - source.left) * scale.x;
    const float height = float(source.bottom - source.top) * scale.y;
    return detail::DrawQuad(device_.get(), texture.get(), position.x, position.y, position.x + width,
                            position.y + height, texture.U(float(source.left)), texture.V(float(source.top)),
                            texture.U(float(source.right)), texture.V(float(source.bottom)), tint);
}

HRESULT Sprite::End() {
    if (!begun_) return D3DERR_INVALIDCALL;
    begun_ = false;
    // Clearing the record makes the font set its own states again after the batch.
    detail::ForgetQuadStates();
    device_->SetTexture(0, nullptr);
    return S_OK;
}

}  // namespace rt::d3dx
