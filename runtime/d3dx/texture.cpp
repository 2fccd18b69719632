/*
 * Creates and fills managed A8R8G8B8 Direct3D 8 textures from decoded pictures, and maps
 * picture-pixel positions to texture coordinates. The device's caps give the limits that decoding
 * and FitTexture both use, so a decoded size that differs from the fitted content size fails
 * creation. Each texture keeps three sizes: the picture's own, the content texels in its top-left
 * corner, and the whole texture. A blank texture starts with zero picture size and takes its sizes
 * from Fill.
 */
#include "runtime/d3dx/texture.h"

#include <cstring>

namespace rt::d3dx {

Texture::Texture(rt::com::Ptr<IDirect3DTexture8> texture, std::uint32_t pictureWidth, std::uint32_t pictureHeight,
                 std::uint32_t contentWidth, std::uint32_t contentHeight, std::uint32_t textureWidth,
                 std::uint32_t textureHeight)
    : texture_(std::move(texture)),
      pictureWidth_(pictureWidth),
      pictureHeight_(pictureHeight),
      contentWidth_(contentWidth),
      contentHeight_(contentHeight),
      textureWidth_(textureWidth),
      textureHeight_(textureHeight) {}

// Picture pixels scale to content texels, then divide by the texture width. For example, a
// 1024-wide picture down-scaled to 512 content texels in a 512-wide texture maps x = 256 to 256 *
// 512 / 1024 / 512 = 0.25. A zero picture width, as on a blank texture before Fill, gives 0
// instead of dividing by zero.
float Texture::U(float x) const {
    return pictureWidth_ ? x * float(contentWidth_) / float(pictureWidth_) / float(textureWidth_) : 0.0f;
}

float Texture::V(float y) const {
    return pictureHeight_ ? y * float(contentHeight_) / float(pictureHeight_) / float(textureHeight_) : 0.0f;
}

namespace {

// Copies the image into the texture's top-left corner and clears the rest.
bool WritePixels(IDirect3DTexture8* texture, const DecodedImage& image, std::uint32_t textureWidth,
                 std::uint32_t textureHeight) {
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return false;
    auto* bits = static_cast<BYTE*>(locked.pBits);
    const std::size_t row = std::size_t(image.width) * 4;
    // Every texture row gets exactly textureWidth * 4 bytes, and bytes past that in a wider pitch
    // are left alone. It relies on image.width being at most textureWidth, which CreateTexture's
    // fit check provides.
    for (std::uint32_t y = 0; y < textureHeight; ++y) {
        BYTE* dst = bits + std::size_t(y) * locked.Pitch;
        if (y < image.height) {
            std::memcpy(dst, image.pixels.data() + std::size_t(y) * image.width, row);
            std::memset(dst + row, 0, std::size_t(textureWidth) * 4 - row);
        } else {
            std::memset(dst, 0, std::size_t(textureWidth) * 4);
        }
    }
    texture->UnlockRect(0);
    return true;
}

}  // namespace

bool Texture::Fill(const DecodedImage& image) {
    if (image.width == 0 || image.height == 0 || image.width > textureWidth_ || image.height > textureHeight_ ||
        image.pixels.size() < std::size_t(image.width) * image.height)
        return false;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture_->LockRect(0, &locked, nullptr, 0))) return false;
    auto* bits = static_cast<BYTE*>(locked.pBits);
    const std::size_t row = std::size_t(image.width) * 4;
    const bool extraColumn = image.width < textureWidth_;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        BYTE* dst = bits + std::size_t(y) * locked.Pitch;
        const std::uint32_t* src = image.pixels.data() + std::size_t(y) * image.width;
        std::memcpy(dst, src, row);
        // Repeats the row's last texel once to its right; texels further right keep whatever they
        // held before.
        if (extraColumn) std::memcpy(dst + row, src + image.width - 1, 4);
    }
    // The last written row, extra texel included, is copied once into the row below it; rows
    // further down are untouched.
    if (image.height < textureHeight_)
        std::memcpy(bits + std::size_t(image.height) * locked.Pitch, bits + std::size_t(image.height - 1) * locked.Pitch,
                    row + (extraColumn ? 4 : 0));
    texture_->UnlockRect(0);
    // The texture sizes stay as created; only the picture and content sizes follow the new image,
    // so U and V map into it from now on.
    pictureWidth_ = image.pictureWidth;
    pictureHeight_ = image.pictureHeight;
    contentWidth_ = image.width;
    contentHeight_ = image.height;
    return true;
}

TextureLimits LimitsOf(IDirect3DDevice8* device) {
    TextureLimits limits;
    D3DCAPS8 caps{};
    if (!device || FAILED(device->GetDeviceCaps(&caps))) return limits;
    if (caps.MaxTextureWidth) limits.maxWidth = caps.MaxTextureWidth;
    if (caps.MaxTextureHeight) limits.maxHeight = caps.MaxTextureHeight;
    // Power-of-two sizes are required only when the device sets POW2 without also allowing
    // non-power-of-two sizes conditionally.
    limits.powerOfTwo = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
    limits.squareOnly = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
    return limits;
}

std::shared_ptr<Texture> CreateTexture(IDirect3DDevice8* device, const DecodedImage& image) {
    if (!device || image.width == 0 || image.height == 0) return nullptr;
    const TextureFit fit = FitTexture(image.width, image.height, LimitsOf(device));
    if (fit.contentWidth != image.width || fit.contentHeight != image.height) return nullptr;  // decoded for other limits
    rt::com::Ptr<IDirect3DTexture8> texture;
    if (FAILED(device->CreateTexture(fit.textureWidth, fit.textureHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     texture.Put())))
        return nullptr;
    if (!WritePixels(texture.get(), image, fit.textureWidth, fit.textureHeight)) return nullptr;
    return std::make_shared<Texture>(std::move(texture), image.pictureWidth, image.pictureHeight, image.width,
                                     image.height, fit.textureWidth, fit.textureHeight);
}

std::shared_ptr<Texture> CreateBlankTexture(IDirect3DDevice8* device, std::uint32_t width, std::uint32_t height) {
    if (!device || width == 0 || height == 0) return nullptr;
    rt::com::Ptr<IDirect3DTexture8> texture;
    if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Put())))
        return nullptr;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
    for (std::uint32_t y = 0; y < height; ++y)
        std::memset(static_cast<BYTE*>(locked.pBits) + std::size_t(y) * locked.Pitch, 0, std::size_t(width) * 4);
    texture->UnlockRect(0);
    // With zero picture and content sizes, U and V return 0 until Fill sets them.
    return std::make_shared<Texture>(std::move(texture), 0, 0, 0, 0, width, height);
}

std::shared_ptr<Texture> LoadTextureFromFile(IDirect3DDevice8* device, const std::wstring& path) {
    if (!device) return nullptr;
    auto image = DecodePictureFile(path, LimitsOf(device));
    return image ? CreateTexture(device, *image) : nullptr;
}

}  // namespace rt::d3dx
