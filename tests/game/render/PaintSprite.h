#pragma once
// A hand-painted sprite sheet and a field background whose every pixel differs, shared by
// the drawing tests of the render and play layers.

#include "common/StageModel.h"
#include "game/render/Surface.h"

#include <cstdint>

namespace qx::testing_sheet {

constexpr uint32_t kWhite = 0xFFFFFF;

// Puts a w x h sprite into the sheet: image at (ix, iy), mask at (mx, my). Its top-left
// pixel (bottom-right with farCorner) is transparent, every other pixel has the given colour.
inline SpriteDef PaintSprite(Surface& pic, int w, int h, int ix, int iy, int mx, int my, uint32_t colour,
                             bool farCorner = false)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool transparent = farCorner ? (x == w - 1 && y == h - 1) : (x == 0 && y == 0);
            pic.Bits()[(iy + y) * pic.Width() + ix + x] = transparent ? 0 : colour;
            pic.Bits()[(my + y) * pic.Width() + mx + x] = transparent ? kWhite : 0;
        }
    SpriteDef d;
    d.Width = static_cast<int16_t>(w);
    d.Height = static_cast<int16_t>(h);
    d.SrcX = {static_cast<int16_t>(ix), static_cast<int16_t>(ix)};
    d.SrcY = {static_cast<int16_t>(iy), static_cast<int16_t>(iy)};
    d.MaskX = {static_cast<int16_t>(mx), static_cast<int16_t>(mx)};
    d.MaskY = {static_cast<int16_t>(my), static_cast<int16_t>(my)};
    return d;
}

inline uint32_t Back(int x, int y) { return 0x200000u + static_cast<uint32_t>(y * 512 + x); }

inline void FillBack(Surface& s)
{
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) s.Bits()[y * s.Width() + x] = Back(x, y);
}

}  // namespace qx::testing_sheet
