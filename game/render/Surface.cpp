/*
 * Holds a width x height buffer of 32-bit pixels and a short list of rectangles drawn since the
 * last TakeDrawn. Assign and Fill record their work through MarkAllDrawn, and BitBlt through
 * MarkDrawn. MarkDrawn clips each rectangle, ignores one already covered, drops older ones inside
 * it, and merges pairs once the list passes kMaxDrawn. BitBlt clips against both surfaces in
 * 64-bit arithmetic. It copies the source rows first when a surface is blitted onto itself, then
 * copies, ANDs or XORs row by row. Whoever presents takes the list with TakeDrawn, which empties
 * it.
 */
#include "game/render/Surface.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qx {

namespace {

// The product is taken in 64 bits because W * H of two large ints can overflow int.
int64_t Area(const Rect& r) { return r.Empty() ? 0 : int64_t{r.W} * r.H; }

bool Contains(const Rect& outer, const Rect& inner)
{
    return inner.X >= outer.X && inner.Y >= outer.Y && inner.X + inner.W <= outer.X + outer.W &&
           inner.Y + inner.H <= outer.Y + outer.H;
}

// The bounding box may cover area belonging to neither rectangle; MarkDrawn counts that as waste.
Rect Union(const Rect& a, const Rect& b)
{
    const int x0 = std::min(a.X, b.X);
    const int y0 = std::min(a.Y, b.Y);
    const int x1 = std::max(a.X + a.W, b.X + b.W);
    const int y1 = std::max(a.Y + a.H, b.Y + b.H);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Drops every rectangle that lies inside the one at index keep.
void DropContained(std::vector<Rect>& rects, size_t keep)
{
    // keep's rectangle is copied because the compaction below may overwrite slot keep once i has
    // passed it. keep itself always survives, at an index at or below keep.
    const Rect k = rects[keep];
    size_t out = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (i != keep && Contains(k, rects[i])) continue;
        rects[out++] = rects[i];
    }
    rects.resize(out);
}

}  // namespace

// Negative sizes become 0, giving an empty buffer.
Surface::Surface(int width, int height, uint32_t fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0))
{
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
}

uint32_t Surface::Pixel(int x, int y) const
{
    // Outside the surface the result is 0, which cannot be told from a black pixel inside it.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Surface::Assign(int width, int height, std::vector<uint32_t> pixels)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_ = std::move(pixels);
    // A short or long buffer must never let a blit run past the pixels.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    // The old rectangles refer to the old size, so they are cleared before the whole new picture
    // is marked.
    drawn_.clear();
    MarkAllDrawn();
}

void Surface::Fill(uint32_t colour)
{
    std::fill(pixels_.begin(), pixels_.end(), colour);
    MarkAllDrawn();
}

void Surface::MarkDrawn(const Rect& r)
{
    if (r.Empty()) return;
    // Clip in 64 bits: callers may pass rectangles far outside the surface.
    const int64_t x0 = std::max<int64_t>(r.X, 0);
    const int64_t y0 = std::max<int64_t>(r.Y, 0);
    // X + W is summed in 64 bits, so a rectangle reaching past INT_MAX cannot overflow before
    // clipping.
    const int64_t x1 = std::min<int64_t>(int64_t{r.X} + r.W, width_);
    const int64_t y1 = std::min<int64_t>(int64_t{r.Y} + r.H, height_);
    if (x1 <= x0 || y1 <= y0) return;
    const Rect c{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                 static_cast<int>(y1 - y0)};

    for (const Rect& d : drawn_) {
        if (Contains(d, c)) return;
    }
    drawn_.push_back(c);
    // The new rectangle may cover older entries; they are removed so the list holds no nested
    // rectangles.
    DropContained(drawn_, drawn_.size() - 1);

    // Merge the pair whose union wastes the least area until the list is short again.
    while (drawn_.size() > kMaxDrawn) {
        size_t bi = 0, bj = 1;
        int64_t best = -1;
        for (size_t i = 0; i < drawn_.size(); ++i) {
            for (size_t j = i + 1; j < drawn_.size(); ++j) {
                // Waste is the union's area less both areas. Two 10 x 10 rectangles at x 0 and x
                // 10 make a 20 x 10 union, for 200 - 100 - 100 = 0.
                const int64_t waste = Area(Union(drawn_[i], drawn_[j])) - Area(drawn_[i]) - Area(drawn_[j]);
                if (best < 0 || waste < best) {
                    best = waste;
                    bi = i;
                    bj = j;
                }
            }
        }
        // Since j > i, erasing bj leaves index bi valid. DropContained then removes whatever the
        // merged rectangle now covers.
        drawn_[bi] = Union(drawn_[bi], drawn_[bj]);
        drawn_.erase(drawn_.begin() + static_cast<std::ptrdiff_t>(bj));
        DropContained(drawn_, bi);
    }
}

// On a zero-size surface the rectangle is empty and nothing is marked.
void Surface::MarkAllDrawn() { MarkDrawn(Rect{0, 0, width_, height_}); }

std::vector<Rect> Surface::TakeDrawn()
{
    std::vector<Rect> out;
    // Swapping hands over the list and leaves drawn_ empty for the next tick.
    out.swap(drawn_);
    return out;
}

bool BitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, Rop rop)
{
    // An operation other than these three returns false without touching dst or its drawn list.
    if (rop != Rop::SRCCOPY && rop != Rop::SRCAND && rop != Rop::SRCINVERT) return false;
    // 64-bit so that no combination of coordinates can overflow while clipping.
    int64_t dx = x, dy = y, ssx = sx, ssy = sy, cw = w, ch = h;
    if (cw <= 0 || ch <= 0) return false;
    // A negative destination start moves the source start right by the same amount and shortens
    // the width. With x -5, sx 0 and w 20, the result is ssx 5, cw 15, dx 0.
    if (dx < 0) {
        ssx -= dx;
        cw += dx;
        dx = 0;
    }
    if (dy < 0) {
        ssy -= dy;
        ch += dy;
        dy = 0;
    }
    // Likewise, a negative source start moves the destination start.
    if (ssx < 0) {
        dx -= ssx;
        cw += ssx;
        ssx = 0;
    }
    if (ssy < 0) {
        dy -= ssy;
        ch += ssy;
        ssy = 0;
    }
    // The width is trimmed to what remains in both surfaces from the adjusted starts.
    cw = std::min({cw, int64_t{dst.Width()} - dx, int64_t{src.Width()} - ssx});
    ch = std::min({ch, int64_t{dst.Height()} - dy, int64_t{src.Height()} - ssy});
    if (cw <= 0 || ch <= 0) return false;

    const size_t dstride = static_cast<size_t>(dst.Width());
    const size_t sstride = static_cast<size_t>(src.Width());
    const size_t rowLen = static_cast<size_t>(cw);
    const uint32_t* sp = src.Bits() + static_cast<size_t>(ssy) * sstride + static_cast<size_t>(ssx);
    uint32_t* dp = dst.Bits() + static_cast<size_t>(dy) * dstride + static_cast<size_t>(dx);

    // Blitting a surface onto itself reads the source as it was before the call.
    std::vector<uint32_t> copy;
    // The surfaces are compared by address. Overlapping rows would otherwise read pixels this call
    // has already written.
    if (&src == &dst) {
        copy.resize(rowLen * static_cast<size_t>(ch));
        for (int64_t r = 0; r < ch; ++r) {
            std::memcpy(copy.data() + static_cast<size_t>(r) * rowLen, sp + static_cast<size_t>(r) * sstride,
                        rowLen * sizeof(uint32_t));
        }
        sp = copy.data();
    }
    // The temporary copy is packed with a stride of rowLen, not the surface's width.
    const size_t sStep = copy.empty() ? sstride : rowLen;

    for (int64_t r = 0; r < ch; ++r) {
        const uint32_t* s = sp + static_cast<size_t>(r) * sStep;
        uint32_t* d = dp + static_cast<size_t>(r) * dstride;
        switch (rop) {
            case Rop::SRCCOPY:
                std::memcpy(d, s, rowLen * sizeof(uint32_t));
                break;
            case Rop::SRCAND:
                for (size_t i = 0; i < rowLen; ++i) d[i] &= s[i];
                break;
            case Rop::SRCINVERT:
                for (size_t i = 0; i < rowLen; ++i) d[i] ^= s[i];
                break;
        }
    }
    // Only the clipped area is marked, so rectangles partly off the surface never enter the drawn
    // list unclipped.
    dst.MarkDrawn(
        Rect{static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(cw), static_cast<int>(ch)});
    return true;
}

}  // namespace qx
