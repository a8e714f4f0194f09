// The mapping between logical and device pixels at whole and fractional ratios, the factor
// choice, and the record of shown pixels that lets presenting skip unchanged rectangles.

#include "game/render/PixelMap.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

struct MapCase {
    double scale;
    double origin;
    Rect logical;  // the bar zone in window pixels, or another span
    Rect device;   // exactly the device pixels mapping into it
};

// Scales: the factors 1..4, Qt's ratio 2 at 1x, fractional ratios alone and times a factor,
// and a fractional origin (a letterbox offset times a fractional ratio).
const MapCase kMapCases[] = {
    {1.0, 0.0, {40, 368, 442, 80}, {40, 368, 442, 80}},
    {2.0, 0.0, {40, 368, 442, 80}, {80, 736, 884, 160}},
    {3.0, 0.0, {40, 368, 442, 80}, {120, 1104, 1326, 240}},
    {4.0, 0.0, {40, 368, 442, 80}, {160, 1472, 1768, 320}},
    {1.5, 0.0, {40, 368, 442, 80}, {60, 552, 663, 120}},
    {1.25, 0.0, {40, 368, 442, 80}, {50, 460, 552, 100}},
    {3.75, 0.0, {1, 1, 1, 1}, {4, 4, 3, 3}},  // 3.75..7.5: centres 4.5, 5.5, 6.5
    {2.5, 0.0, {1, 1, 2, 2}, {2, 2, 5, 5}},   // 2.5..7.5: centres 2.5..6.5
    {1.5, 0.75, {0, 0, 3, 3}, {1, 1, 4, 4}},  // 0.75..5.25: centres 1.5..4.5
};

TEST(PixelMap, DeviceRectHoldsExactlyTheDevicePixelsOfTheLogicalRectangle)
{
    for (const MapCase& c : kMapCases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " origin " << c.origin);
        const PixelMap map(c.scale, c.origin, c.origin);
        const Rect d = map.DeviceRect(c.logical);
        EXPECT_EQ(d, c.device);
        // Its edges: inside maps inside, one device pixel further maps outside.
        EXPECT_EQ(map.LogicalX(d.X), c.logical.X);
        EXPECT_EQ(map.LogicalX(d.X - 1), c.logical.X - 1);
        EXPECT_EQ(map.LogicalX(d.X + d.W - 1), c.logical.X + c.logical.W - 1);
        EXPECT_EQ(map.LogicalX(d.X + d.W), c.logical.X + c.logical.W);
        EXPECT_EQ(map.LogicalY(d.Y), c.logical.Y);
        EXPECT_EQ(map.LogicalY(d.Y - 1), c.logical.Y - 1);
        EXPECT_EQ(map.LogicalY(d.Y + d.H - 1), c.logical.Y + c.logical.H - 1);
        EXPECT_EQ(map.LogicalY(d.Y + d.H), c.logical.Y + c.logical.H);
    }
}

TEST(PixelMap, AWarpLandsOnADevicePixelThatMapsBackAndEveryDevicePixelHasOneLogicalPixel)
{
    for (double scale : {1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 3.3, 4.0, 6.0, 8.0}) {
        for (double origin : {0.0, 0.5, 12.0, 13.2}) {
            // A fractional origin comes only from a fractional ratio, so never with scale 1.
            if (scale == 1.0 && origin != static_cast<int>(origin)) continue;
            SCOPED_TRACE(testing::Message() << "scale " << scale << " origin " << origin);
            const PixelMap map(scale, origin, origin);
            for (int l = -2; l < 700; ++l) {
                ASSERT_EQ(map.LogicalX(map.DeviceX(l)), l);
                ASSERT_EQ(map.LogicalY(map.DeviceY(l)), l);
            }
            // Device pixels map onto logical pixels in order, without gaps or jumps back.
            int last = map.LogicalX(-1);
            for (int d = 0; d < 3000; ++d) {
                const int l = map.LogicalX(d);
                ASSERT_TRUE(l == last || l == last + 1) << "device " << d;
                last = l;
            }
        }
    }
}

TEST(PixelMap, WholeFactorsGiveSquareBlocksAndCentredWarps)
{
    const PixelMap two(2.0);
    EXPECT_EQ(two.LogicalX(80), 40);
    EXPECT_EQ(two.LogicalX(81), 40);
    EXPECT_EQ(two.LogicalX(79), 39);
    EXPECT_EQ(two.DeviceX(40), 81);
    const PixelMap three(3.0, 100, 50);  // a letterbox at (100, 50)
    EXPECT_EQ(three.LogicalX(100), 0);
    EXPECT_EQ(three.LogicalX(99), -1);
    EXPECT_EQ(three.DeviceX(0), 101);
    EXPECT_EQ(three.DeviceY(10), 81);
    EXPECT_EQ(PixelMap(0.0).Scale(), 1.0) << "a broken ratio falls back to 1";
    EXPECT_TRUE(two.DeviceRect(Rect{5, 5, 0, 3}).Empty());
}

TEST(FitFactor, LargestWholeFactorThatFitsWithTheFrame)
{
    struct Case {
        int w, h, frameW, frameH, expected;
    } cases[] = {
        {1920, 1200, 0, 0, 2},  // 3x would be 1920 x 1359
        {1920, 1359, 0, 0, 3}, {1920, 1358, 0, 0, 2}, {1280, 906, 0, 0, 2},
        {1280, 906, 2, 0, 1},                                                 // the frame counts
        {1280, 930, 0, 24, 2}, {2560, 1812, 0, 0, 4}, {5000, 5000, 0, 0, 4},  // never past 4x
        {800, 600, 0, 0, 1},   {320, 200, 0, 0, 1},                           // smaller than 1x still gets 1x
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitFactor(c.w, c.h, c.frameW, c.frameH), c.expected) << c.w << "x" << c.h;
    }
    EXPECT_EQ(ChooseFactor(0, 2), 2);
    EXPECT_EQ(ChooseFactor(1, 2), 1);
    EXPECT_EQ(ChooseFactor(3, 2), 2) << "a remembered factor that no longer fits";
    EXPECT_EQ(ChooseFactor(9, 4), 4);
    EXPECT_EQ(ChooseFactor(-1, 1), 1);
}

TEST(FitLetterbox, CentredAtTheLargestFactor)
{
    const Letterbox a = FitLetterbox(1920, 1200);
    EXPECT_EQ(a.Factor, 2);
    EXPECT_EQ(a.X, 320);
    EXPECT_EQ(a.Y, 147);  // (1200 - 906) / 2
    const Letterbox b = FitLetterbox(2560, 1440);
    EXPECT_EQ(b.Factor, 3);
    EXPECT_EQ(b.X, 320);
    EXPECT_EQ(b.Y, 40);
    const Letterbox c = FitLetterbox(600, 400);
    EXPECT_EQ(c.Factor, 1);
    EXPECT_EQ(c.X, 0);
    EXPECT_EQ(c.Y, 0);
}

TEST(ShownPixels, ChangedShrinksToTheDifferingPixelsAndCountsUnshownPixelsAsChanged)
{
    Surface s(20, 10, 0x111111);
    ShownPixels shown;
    const std::vector<Rect> all{Rect{0, 0, 20, 10}};
    EXPECT_EQ(shown.Changed(s, all), all) << "nothing shown yet";

    shown.Shown(s, Rect{0, 0, 20, 5});
    // The lower half was never shown: it counts as changed even with equal pixels.
    EXPECT_EQ(shown.Changed(s, all), (std::vector<Rect>{Rect{0, 5, 20, 5}}));
    shown.Shown(s, Rect{-5, 5, 40, 40});  // clipped
    EXPECT_TRUE(shown.Changed(s, all).empty()) << "same pixels as shown";

    s.Bits()[3 * 20 + 4] = 0x222222;
    s.Bits()[6 * 20 + 9] = 0x222222;
    EXPECT_EQ(shown.Changed(s, std::vector<Rect>{Rect{0, 0, 20, 10}, Rect{10, 0, 10, 10}, Rect{0, 2, 5, 2}}),
              (std::vector<Rect>{Rect{4, 3, 6, 4}, Rect{4, 3, 1, 1}}));
    // Recording only part of the change leaves the rest to present.
    shown.Shown(s, Rect{0, 0, 8, 8});
    EXPECT_EQ(shown.Changed(s, all), (std::vector<Rect>{Rect{9, 6, 1, 1}}));

    // A surface of another size (a new picture) is all new.
    Surface bigger(30, 10, 0x111111);
    EXPECT_EQ(shown.Changed(bigger, all), all);
}

}  // namespace
}  // namespace qx
