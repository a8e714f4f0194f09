/*
 * Tests BitBlt and the record of drawn rectangles that each Surface keeps. A patterned source
 * gives each pixel its own value, so any misplaced copy shows. Clipping is checked pixel by pixel
 * against a reference computed in 64-bit arithmetic. Blitting a surface onto itself must match
 * blitting from an untouched copy. MarkDrawn must clip, drop rectangles it already covers and keep
 * the list short while covering every marked pixel.
 */
#include "game/render/Surface.h"

#include "tests/game/render/PrintRect.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

// A distinct, nonzero value per position, x in the high bytes and y in the low: (2, 3) gives
// 0x030004. No value can equal the backgrounds used below.
uint32_t SrcValue(int x, int y)
{
    return 0x010000u * static_cast<uint32_t>(x + 1) + static_cast<uint32_t>(y + 1);
}

Surface Pattern(int w, int h)
{
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.Bits()[y * w + x] = SrcValue(x, y);
    return s;
}

struct RopCase {
    const char* name;
    Rop rop;
    uint32_t dst, src, expected;
};

TEST(BitBlt, RasterOperationsCombinePixels)
{
    // Each case applies one op to a flat dst and src, so a single expected value covers the block:
    // 0xFF00FF AND 0x0F0F0F keeps 0x0F000F.
    const RopCase cases[] = {
        {"copy", Rop::SRCCOPY, 0xABCDEF, 0x123456, 0x123456},
        {"and", Rop::SRCAND, 0xFF00FF, 0x0F0F0F, 0x0F000F},
        {"and with white keeps dst", Rop::SRCAND, 0x3456AB, 0xFFFFFF, 0x3456AB},
        {"xor", Rop::SRCINVERT, 0xFF00FF, 0x0F0F0F, 0xF00FF0},
        {"xor with black keeps dst", Rop::SRCINVERT, 0x3456AB, 0x000000, 0x3456AB},
    };
    for (const RopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface dst(6, 6, c.dst);
        const Surface src(3, 3, c.src);
        dst.TakeDrawn();
        // The 3 x 3 block at (2, 1) lies wholly inside the 6 x 6 dst, so exactly that block
        // changes and is the one drawn rectangle.
        ASSERT_TRUE(BitBlt(dst, 2, 1, 3, 3, src, 0, 0, c.rop));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool inside = x >= 2 && x < 5 && y >= 1 && y < 4;
                ASSERT_EQ(dst.Pixel(x, y), inside ? c.expected : c.dst) << x << "," << y;
            }
        EXPECT_EQ(dst.TakeDrawn(), (std::vector<Rect>{{2, 1, 3, 3}}));
    }
}

struct ClipCase {
    const char* name;
    int x, y, w, h, sx, sy;
};

// Every destination pixel is compared with the unclipped definition: inside the requested
// rectangle and with its source pixel inside the source it is copied, otherwise untouched.
TEST(BitBlt, ClipsAgainstBothSurfaces)
{
    // The huge case makes x + w overflow int, which is why the reference below widens to long
    // long.
    const ClipCase cases[] = {
        {"inside", 1, 1, 3, 2, 1, 1},
        {"negative x", -2, 1, 4, 3, 0, 0},
        {"negative y", 1, -3, 3, 5, 0, 0},
        {"past dst right and bottom", 6, 4, 5, 5, 0, 0},
        {"negative source", 2, 2, 4, 4, -1, -2},
        {"source past its right and bottom", 0, 0, 8, 6, 3, 2},
        {"larger than both", -3, -3, 100, 100, -1, 0},
        {"entirely left", -10, 0, 5, 5, 0, 0},
        {"entirely below", 0, 6, 5, 5, 0, 0},
        {"source entirely outside", 0, 0, 5, 5, 5, 0},
        {"zero width", 0, 0, 0, 3, 0, 0},
        {"negative height", 0, 0, 3, -1, 0, 0},
        {"huge values", 2147483000, 0, 2147483000, 3, -2147483000, 0},
    };
    const Surface src = Pattern(5, 4);
    constexpr uint32_t kBack = 0xEEEEEE;
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface dst(8, 6, kBack);
        dst.TakeDrawn();
        const bool copied = BitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, Rop::SRCCOPY);
        int changed = 0;
        int minX = 99, minY = 99, maxX = -1, maxY = -1;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // The source pixel that destination (x, y) would read, before any clipping.
                const long long srcX = static_cast<long long>(c.sx) + x - c.x;
                const long long srcY = static_cast<long long>(c.sy) + y - c.y;
                const bool inRect = x >= c.x &&
                                    static_cast<long long>(x) < static_cast<long long>(c.x) + c.w &&
                                    y >= c.y && static_cast<long long>(y) < static_cast<long long>(c.y) + c.h;
                const bool inSrc = srcX >= 0 && srcX < 5 && srcY >= 0 && srcY < 4;
                const uint32_t want =
                    inRect && inSrc ? SrcValue(static_cast<int>(srcX), static_cast<int>(srcY)) : kBack;
                ASSERT_EQ(dst.Pixel(x, y), want) << x << "," << y;
                if (want != kBack) {
                    ++changed;
                    minX = std::min(minX, x), minY = std::min(minY, y);
                    maxX = std::max(maxX, x), maxY = std::max(maxY, y);
                }
            }
        // BitBlt returns true only when at least one pixel was copied.
        EXPECT_EQ(copied, changed > 0);
        const std::vector<Rect> drawn = dst.TakeDrawn();
        // The drawn record is the bounding box of the copied pixels and nothing more.
        if (changed > 0) {
            EXPECT_EQ(drawn, (std::vector<Rect>{{minX, minY, maxX - minX + 1, maxY - minY + 1}}));
        } else {
            EXPECT_TRUE(drawn.empty());
        }
    }
}

TEST(BitBlt, SameSurfaceReadsTheSourceAsBefore)
{
    struct Case {
        const char* name;
        int x, y, sx, sy;
        Rop rop;
    };
    const Case cases[] = {
        {"copy right and down", 1, 1, 0, 0, Rop::SRCCOPY},
        {"copy left and up", 0, 0, 2, 1, Rop::SRCCOPY},
        {"xor onto itself", 0, 0, 0, 0, Rop::SRCINVERT},
        {"and shifted right", 2, 0, 0, 0, Rop::SRCAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = Pattern(6, 5);
        // The expected result comes from a separate copy, so it reads every source pixel before
        // any write, even where the areas overlap.
        const Surface before = s;
        Surface expected = s;
        ASSERT_TRUE(BitBlt(expected, c.x, c.y, 4, 4, before, c.sx, c.sy, c.rop));
        ASSERT_TRUE(BitBlt(s, c.x, c.y, 4, 4, s, c.sx, c.sy, c.rop));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) ASSERT_EQ(s.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
    }
}

TEST(Surface, DrawnListStaysShortAndCoversEverything)
{
    Surface s(480, 440);
    s.TakeDrawn();
    std::vector<Rect> marked;
    for (int i = 0; i < 300; ++i) {
        // Steps of 37 and 53 scatter 300 small rectangles of varying size over the surface.
        const Rect r{(i * 37) % 470, (i * 53) % 430, 3 + i % 5, 2 + i % 7};
        marked.push_back(r);
        s.MarkDrawn(r);
    }
    const std::vector<Rect> drawn = s.Drawn();
    // Merging may cover extra pixels, so the check is a length bound plus full coverage, not
    // equality.
    EXPECT_LE(drawn.size(), Surface::kMaxDrawn);
    for (const Rect& r : marked) {
        for (int y = r.Y; y < r.Y + r.H && y < 440; ++y)
            for (int x = r.X; x < r.X + r.W && x < 480; ++x) {
                bool covered = false;
                for (const Rect& d : drawn) covered |= x >= d.X && x < d.X + d.W && y >= d.Y && y < d.Y + d.H;
                ASSERT_TRUE(covered) << x << "," << y;
            }
    }
    // TakeDrawn hands back the list and leaves it empty.
    EXPECT_EQ(s.TakeDrawn().size(), drawn.size());
    EXPECT_TRUE(s.Drawn().empty());
}

TEST(Surface, MarkDrawnClipsAndSkipsWhatIsAlreadyMarked)
{
    Surface s(10, 8);
    s.TakeDrawn();
    // Clipping turns {-5, -5, 8, 7} into {0, 0, 3, 2}.
    s.MarkDrawn({-5, -5, 8, 7});
    s.MarkDrawn({1, 0, 2, 2});      // inside the first
    s.MarkDrawn({20, 0, 5, 5});     // outside
    s.MarkDrawn({9, 7, 100, 100});  // one pixel left after clipping
    EXPECT_EQ(s.Drawn(), (std::vector<Rect>{{0, 0, 3, 2}, {9, 7, 1, 1}}));
    s.MarkDrawn({0, 0, 10, 8});  // swallows both
    EXPECT_EQ(s.Drawn(), (std::vector<Rect>{{0, 0, 10, 8}}));
}

TEST(Surface, AssignWithShortBufferIsSafeAndMarksAll)
{
    Surface s(2, 2);
    s.TakeDrawn();
    // Three values for twelve pixels: the size still becomes 4 x 3 and the missing pixels read 0.
    s.Assign(4, 3, std::vector<uint32_t>{1, 2, 3});
    EXPECT_EQ(s.Width(), 4);
    EXPECT_EQ(s.Pixel(2, 0), 3u);
    EXPECT_EQ(s.Pixel(3, 2), 0u);
    // Reading past the width gives 0.
    EXPECT_EQ(s.Pixel(4, 0), 0u);
    EXPECT_EQ(s.Drawn(), (std::vector<Rect>{{0, 0, 4, 3}}));
    Surface copy(4, 3);
    // A full 4 x 3 blit from s must succeed even though only three values were supplied.
    EXPECT_TRUE(BitBlt(copy, 0, 0, 4, 3, s, 0, 0, Rop::SRCCOPY));
}

}  // namespace
}  // namespace qx
