#pragma once
// Between the fixed logical window (the 640 x 453 pixels both programs draw) and the
// screen's device pixels. One logical pixel covers `scale` device pixels on each axis:
// the program's whole-number factor times the toolkit's device pixel ratio, which may be
// fractional (1.25, 1.5, ...). A device pixel belongs to the logical pixel that holds its
// centre, so every device pixel has exactly one logical pixel, pointer positions never
// fall between two, and the picture (sampled at device pixel centres) agrees with them.

#include "game/render/Surface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

// The logical window both programs draw.
constexpr int kLogicalWidth = 640;
constexpr int kLogicalHeight = 453;
constexpr int kMaxFactor = 4;

class PixelMap {
public:
    // scale: device pixels per logical pixel (> 0); originX/Y: device position of the
    // logical window's top-left corner (fractional when the ratio is).
    explicit PixelMap(double scale = 1.0, double originX = 0.0, double originY = 0.0);

    double Scale() const { return scale_; }

    // The logical pixel holding the centre of device pixel d.
    int LogicalX(int deviceX) const { return ToLogical(deviceX, originX_); }
    int LogicalY(int deviceY) const { return ToLogical(deviceY, originY_); }
    // The device pixel holding the centre of logical pixel l; it maps back to l whenever
    // scale >= 1 (below 1 some logical pixels have no device pixel of their own).
    int DeviceX(int logicalX) const { return ToDevice(logicalX, originX_); }
    int DeviceY(int logicalY) const { return ToDevice(logicalY, originY_); }
    // Exactly the device pixels that map into the logical rectangle (empty when none do).
    Rect DeviceRect(const Rect& logical) const;

private:
    int ToLogical(int device, double origin) const;
    int ToDevice(int logical, double origin) const;
    int FirstDevice(int logical, double origin) const;

    double scale_;
    double originX_;
    double originY_;
};

// The largest whole factor (1..maxFactor) at which a logicalW x logicalH window plus its
// frame fits in availW x availH; 1 when even 1x does not fit.
int FitFactor(int availW, int availH, int frameW, int frameH, int logicalW = kLogicalWidth,
              int logicalH = kLogicalHeight, int maxFactor = kMaxFactor);

// The factor to use: the player's choice (1..kMaxFactor) when it fits, else the largest
// that fits. 0 or anything out of range means no choice.
int ChooseFactor(int chosen, int fit);

// Full screen: the logical window at the largest factor that fits the screen, centred.
struct Letterbox {
    int Factor = 1;
    int X = 0;  // top-left of the logical window on the screen, in the same units
    int Y = 0;
};
Letterbox FitLetterbox(int screenW, int screenH, int logicalW = kLogicalWidth, int logicalH = kLogicalHeight,
                       int maxFactor = kMaxFactor);

// What a view last showed of a surface, so that presenting can skip what did not change.
class ShownPixels {
public:
    // Records the surface's pixels inside r as shown.
    void Shown(const Surface& surface, const Rect& r);
    // Each drawn rectangle shrunk to the part whose pixels differ from what was shown
    // (dropped when nothing differs); pixels never shown count as changed. Records nothing.
    std::vector<Rect> Changed(const Surface& surface, const std::vector<Rect>& drawn) const;

private:
    bool Matches(const Surface& surface) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
    std::vector<uint8_t> known_;  // 1 where pixels_ holds what was shown
    size_t unknown_ = 0;          // pixels never shown; 0 once the whole surface was
};

}  // namespace qx
