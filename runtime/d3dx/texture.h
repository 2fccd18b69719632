// A Direct3D 8 texture holding a picture: the picture's own size, and the
// texels that hold it (fewer only when the device's limits forced a
// down-scale). Source rectangles are given in picture pixels.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/com/ptr.h"
#include "runtime/d3dx/image.h"

namespace rt::d3dx {

class Texture {
public:
    Texture(rt::com::Ptr<IDirect3DTexture8> texture, std::uint32_t pictureWidth, std::uint32_t pictureHeight,
            std::uint32_t contentWidth, std::uint32_t contentHeight, std::uint32_t textureWidth,
            std::uint32_t textureHeight);

    IDirect3DTexture8* get() const { return texture_.get(); }
    std::uint32_t PictureWidth() const { return pictureWidth_; }
    std::uint32_t PictureHeight() const { return pictureHeight_; }
    // Texture coordinates of a picture-pixel position.
    float U(float x) const;
    float V(float y) const;
    // Memory of the texture's texels (A8R8G8B8).
    std::size_t Bytes() const { return std::size_t(textureWidth_) * textureHeight_ * 4; }
    std::uint32_t ContentWidth() const { return contentWidth_; }
    std::uint32_t ContentHeight() const { return contentHeight_; }
    std::uint32_t TextureWidth() const { return textureWidth_; }
    std::uint32_t TextureHeight() const { return textureHeight_; }

    // Writes a decoded picture no larger than the texels into their
    // top-left corner, its last column and row repeated once beyond it so
    // that filtering at its edges takes nothing from outside; false when it
    // does not fit or the texture cannot be locked.
    bool Fill(const DecodedImage& image);

private:
    rt::com::Ptr<IDirect3DTexture8> texture_;
    std::uint32_t pictureWidth_, pictureHeight_;
    std::uint32_t contentWidth_, contentHeight_;
    std::uint32_t textureWidth_, textureHeight_;
};

// The device's limits for textures (size, powers of two, square only).
TextureLimits LimitsOf(IDirect3DDevice8* device);

// A managed A8R8G8B8 texture of a decoded image; null on failure.
std::shared_ptr<Texture> CreateTexture(IDirect3DDevice8* device, const DecodedImage& image);
// A blank managed A8R8G8B8 texture of width x height texels, locked once
// so that its memory is committed before it is first filled; null on
// failure.
std::shared_ptr<Texture> CreateBlankTexture(IDirect3DDevice8* device, std::uint32_t width, std::uint32_t height);
// Decodes the file at its own size, clamped to the device's limits, and
// makes its texture; null when the file is missing or not a picture.
std::shared_ptr<Texture> LoadTextureFromFile(IDirect3DDevice8* device, const std::wstring& path);

}  // namespace rt::d3dx
