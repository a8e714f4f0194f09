/*
 * Maps between logical window pixels and device pixels using a scale and a fractional origin,
 * giving each device pixel to the logical pixel that holds its centre. It also picks whole-number
 * zoom factors that fit a window with its frame, or a whole screen. ShownPixels keeps a copy of
 * what a view last showed, plus a flag per pixel for whether it was ever shown. Shown writes that
 * copy and Changed only reads it, so a rectangle is reported in full until Shown has seen a
 * surface of the same size.
 */
#include "game/render/PixelMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

// Integer results of the mappings stay far inside int for any window a screen can show.
int Floor(double v) { return static_cast<int>(std::floor(v)); }
int Ceil(double v) { return static_cast<int>(std::ceil(v)); }

}  // namespace

// A scale that is zero, negative or NaN fails the > 0 test and becomes 1.0, so ToLogical never
// divides by zero.
PixelMap::PixelMap(double scale, double originX, double originY)
    : scale_(scale > 0 ? scale : 1.0), originX_(originX), originY_(originY)
{
}

// Floor rather than truncation, so device pixels left of the origin get negative logical pixels.
// With scale 1.5 and origin 0, device 0 gives 0.33 and so 0, device 1 gives 1.0 and so 1, and
// device 2 gives 1.67 and so 1.
int PixelMap::ToLogical(int device, double origin) const { return Floor((device + 0.5 - origin) / scale_); }

// With scale 1.5 and origin 0, logical 1 has its centre at 2.25, which gives device 2; ToLogical
// maps 2 back to 1.
int PixelMap::ToDevice(int logical, double origin) const { return Floor(origin + (logical + 0.5) * scale_); }

// The first device pixel whose centre lies at or past the left edge of logical pixel l:
// d + 0.5 >= origin + l * scale.
int PixelMap::FirstDevice(int logical, double origin) const { return Ceil(origin + logical * scale_ - 0.5); }

// Both edges use FirstDevice, so the range is half-open and its width is exactly the count of
// device centres inside. With scale 1.5, origin 0 and logical X 1, W 1: x0 = ceil(1.0) = 1 and x1
// = ceil(2.5) = 3, which gives devices 1 and 2, as ToLogical does.
Rect PixelMap::DeviceRect(const Rect& logical) const
{
    if (logical.Empty()) return Rect{};
    const int x0 = FirstDevice(logical.X, originX_);
    const int y0 = FirstDevice(logical.Y, originY_);
    const int x1 = FirstDevice(logical.X + logical.W, originX_);
    const int y1 = FirstDevice(logical.Y + logical.H, originY_);
    // Below scale 1 a logical pixel may hold no device centre, and then x1 equals x0.
    if (x1 <= x0 || y1 <= y0) return Rect{};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Counts down from maxFactor and returns the first factor that fits. The products are taken in 64
// bits, so a large factor cannot overflow. When maxFactor is 1 or less, the result is 1. With
// avail 1300 x 950 and frame 20 x 40 at the default size, factor 2 needs 1300 x 946 and fits.
int FitFactor(int availW, int availH, int frameW, int frameH, int logicalW, int logicalH, int maxFactor)
{
    for (int f = maxFactor; f > 1; --f) {
        if (int64_t{logicalW} * f + frameW <= availW && int64_t{logicalH} * f + frameH <= availH) return f;
    }
    return 1;
}

int ChooseFactor(int chosen, int fit)
{
    // A choice of 3 when only 2 fits gives 2. A choice of 0, or of 5, gives fit.
    return chosen >= 1 && chosen <= kMaxFactor && chosen <= fit ? chosen : fit;
}

Letterbox FitLetterbox(int screenW, int screenH, int logicalW, int logicalH, int maxFactor)
{
    Letterbox b;
    // A full screen has no frame, so both frame sizes are 0. On a 1920 x 1080 screen, factor 3
    // needs a height of 1359 and fails, so the factor is 2, with X = (1920 - 1280) / 2 = 320 and Y
    // = (1080 - 906) / 2 = 87.
    b.Factor = FitFactor(screenW, screenH, 0, 0, logicalW, logicalH, maxFactor);
    // A screen smaller than 1x shows the top-left corner rather than a window off screen.
    b.X = std::max(0, (screenW - logicalW * b.Factor) / 2);
    b.Y = std::max(0, (screenH - logicalH * b.Factor) / 2);
    return b;
}

bool ShownPixels::Matches(const Surface& surface) const
{
    // The non-empty test means a fresh object, or a zero-area surface, never matches, so
    // everything then counts as changed.
    return width_ == surface.Width() && height_ == surface.Height() && !pixels_.empty();
}

void ShownPixels::Shown(const Surface& surface, const Rect& r)
{
    // A new size discards the old copy: every pixel becomes unknown again.
    if (!Matches(surface)) {
        width_ = surface.Width();
        height_ = surface.Height();
        const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
        pixels_.assign(n, 0);
        known_.assign(n, 0);
        unknown_ = n;
        // A zero-area surface leaves pixels_ empty, so Matches stays false.
        if (n == 0) return;
    }
    const int x0 = std::max(r.X, 0), y0 = std::max(r.Y, 0);
    const int x1 = std::min(r.X + r.W, width_), y1 = std::min(r.Y + r.H, height_);
    if (x1 <= x0 || y1 <= y0) return;
    const size_t len = static_cast<size_t>(x1 - x0);
    for (int y = y0; y < y1; ++y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x0);
        // Known pixels are copied too, because they may have changed since they were shown.
        std::memcpy(&pixels_[at], surface.Bits() + at, len * sizeof(uint32_t));
        // Once every pixel has been shown, the flag scan is skipped for good.
        if (unknown_ == 0) continue;
        for (size_t i = at; i < at + len; ++i) {
            if (!known_[i]) {
                known_[i] = 1;
                --unknown_;
            }
        }
    }
}

std::vector<Rect> ShownPixels::Changed(const Surface& surface, const std::vector<Rect>& drawn) const
{
    std::vector<Rect> out;
    const bool matches = Matches(surface);
    for (const Rect& r : drawn) {
        if (r.Empty()) continue;
        // On a size mismatch the rectangle goes out as drawn, neither clipped nor shrunk.
        if (!matches) {
            out.push_back(r);
            continue;
        }
        const int x0 = std::max(r.X, 0), y0 = std::max(r.Y, 0);
        const int x1 = std::min(r.X + r.W, width_), y1 = std::min(r.Y + r.H, height_);
        // The box starts inverted, so if no pixel differs, maxY stays below minY and the rectangle
        // is dropped.
        int minX = x1, maxX = x0 - 1, minY = y1, maxY = y0 - 1;
        for (int y = y0; y < y1; ++y) {
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
            const uint32_t* now = surface.Bits() + row;
            const uint32_t* was = pixels_.data() + row;
            // Most rows are unchanged: one memcmp, unless some pixel was never shown.
            if (unknown_ == 0 &&
                std::memcmp(now + x0, was + x0, static_cast<size_t>(x1 - x0) * sizeof(uint32_t)) == 0)
                continue;
            for (int x = x0; x < x1; ++x) {
                if (now[x] != was[x] || !known_[row + static_cast<size_t>(x)]) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    // Rows ascend, so the latest row with a change is the largest.
                    maxY = y;
                }
            }
        }
        // The result is the bounding box of the differing pixels within r. A rectangle wholly
        // outside the surface runs no loop and is dropped.
        if (maxY >= minY) out.push_back(Rect{minX, minY, maxX - minX + 1, maxY - minY + 1});
    }
    return out;
}

}  // namespace qx
