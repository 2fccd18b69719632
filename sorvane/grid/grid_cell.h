// One cell of the visible page, as the page loader fills it and the renderer
// draws it. Rows and columns 1..3 are used; index 0 never is.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/d3dx/sprite.h"
#include "runtime/d3dx/texture.h"

namespace sorvane::grid {

struct GridCell {
    std::shared_ptr<rt::d3dx::Texture> Texture;  // none: the picture could not be read
    RECT SourceRect{};
    rt::d3dx::Vec2 Scale;
    rt::d3dx::Vec2 Position;
    std::int32_t PictureHeight = 0;
    std::int32_t PictureWidth = 0;
    std::wstring Caption;
    bool InUse = false;
};

using PageCells = std::array<std::array<GridCell, 4>, 4>;

}  // namespace sorvane::grid
