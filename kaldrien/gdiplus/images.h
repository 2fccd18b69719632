// Pictures loaded through GDI+ for the library's controls and their hosts.
//
// Hosts see a picture as a 32-bit handle in the record ImgStruct
// ({Img, Width, Height}, VT_RECORD in the type library): LoadImg fills it,
// DisposeImg empties it, and whoever holds the record owns the picture.
// A handle names an entry of the library's picture table, never a pointer,
// so a handle that was disposed, never made or made up draws nothing and
// frees nothing (ImageOf gives null). While the table holds pictures it
// keeps GDI+ running (a Hold).
//
// Another control offers the pair like this (its IDL takes the record
// "[in, out] ImgStruct* Img" as cMenu's does):
//
//   #include "kaldrien/gdiplus/images.h"
//   STDMETHODIMP X::LoadImg(BSTR file, ImgStruct* img, VARIANT_BOOL* ok) {
//       if (!img || !ok) return E_POINTER;
//       *ok = kaldrien::gdip::LoadImg(rt::control::FromBstr(file), *img) ? VARIANT_TRUE : VARIANT_FALSE;
//       return S_OK;
//   }
//   STDMETHODIMP X::DisposeImg(ImgStruct* img) { if (img) kaldrien::gdip::DisposeImg(*img); return S_OK; }
//
// and draws a handle a host gave it with ImageOf(handle).
#pragma once

#include <cstdint>
#include <string>

#include "kaldrien/gdiplus/gdip.h"

namespace kaldrien::gdip {

// Takes the picture into the table; its handle (never 0), or 0 without a picture.
std::int32_t AddImage(Image image);
// The picture of a handle, or null.
Gdiplus::GpImage* ImageOf(std::int32_t handle);
// Disposes the picture of a handle; false when the handle names none.
bool DisposeImage(std::int32_t handle);
// Pictures in the table.
int LiveImages();

// Loads a picture file: its handle and size in pixels, or false.
bool LoadPicture(const std::wstring& file, std::int32_t& handle, std::uint32_t& width, std::uint32_t& height);

// The record's picture from a file: Img := its handle, Width and Height :=
// its size, true. A file that cannot be loaded: Img := 0, Width and Height
// kept, false.
template <typename Record>
bool LoadImg(const std::wstring& file, Record& record) {
    std::int32_t handle = 0;
    std::uint32_t w = 0, h = 0;
    if (!LoadPicture(file, handle, w, h)) {
        record.Img = 0;
        return false;
    }
    record.Img = handle;
    record.Width = static_cast<std::int32_t>(w);
    record.Height = static_cast<std::int32_t>(h);
    return true;
}

// Disposes the record's picture and sets Img, Width and Height to 0; an
// empty record (or one whose handle names no picture) is only zeroed.
template <typename Record>
void DisposeImg(Record& record) {
    DisposeImage(static_cast<std::int32_t>(record.Img));
    record.Img = 0;
    record.Width = 0;
    record.Height = 0;
}

}  // namespace kaldrien::gdip
