#pragma once
// A picture surface: 32-bit pixels (0x00RRGGBB) with a record of what was drawn since it
// was last presented, and BitBlt with the three raster operations the game uses.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

struct Rect {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    bool Empty() const { return W <= 0 || H <= 0; }
    bool operator==(const Rect&) const = default;
};

enum class Rop : uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
};

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, uint32_t fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t* Bits() { return pixels_.data(); }
    const uint32_t* Bits() const { return pixels_.data(); }
    // Pixel at (x, y); 0 outside the surface.
    uint32_t Pixel(int x, int y) const;

    // Replaces the whole picture (a new sheet); marks everything drawn.
    void Assign(int width, int height, std::vector<uint32_t> pixels);
    void Fill(uint32_t colour);

    // Drawn-since-presented bookkeeping. MarkDrawn clips to the surface. Enough rectangles
    // for one tick (eight sprites restored and drawn, a few blocks) are kept apart; beyond
    // kMaxDrawn they are merged so that presenting stays a handful of copies.
    static constexpr std::size_t kMaxDrawn = 24;
    void MarkDrawn(const Rect& r);
    void MarkAllDrawn();
    const std::vector<Rect>& Drawn() const { return drawn_; }
    // Returns the drawn rectangles and forgets them (called by whoever presents).
    std::vector<Rect> TakeDrawn();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
    std::vector<Rect> drawn_;
};

// Copies w x h from src at (sx, sy) to dst at (x, y) combining with rop, clipped against
// both surfaces: nothing outside either is read or written. Returns false when nothing
// was copied. src and dst may be the same surface.
bool BitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, Rop rop);

}  // namespace qx
