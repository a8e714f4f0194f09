/*
 * Paints text into Surfaces with QtTextPainter and DrawShadowText, then measures the lit pixels.
 * The checks cover the following: the bundled gothic face is installed; the shadow is the same
 * glyphs moved (2, 2) under the main text; drawing stops at its right and bottom limits and marks
 * every lit pixel as drawn; stars and Japanese characters get real, distinct glyphs; and point
 * sizes scale as at 96 dpi. Box collects a bounding box and a pixel count. Exact fills one for a
 * single colour, and NotBackground fills one for anything other than the ground colour. Each
 * fixture SetUp calls App first, so the one QGuiApplication exists before any painting.
 */
#include "game/render/qt/QtTextPainter.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qx {
namespace {

void App()
{
    // These are static because QGuiApplication keeps references to argc and argv for its whole
    // life.
    static int argc = 1;
    static char arg0[] = "test_render_qt";
    static char* argv[] = {arg0, nullptr};
    // Lives until the process ends, shared by every test of this program.
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
}

struct Box {
    // min starts at 1 << 30 and max at -1, so an empty Box has maxX below minX and count 0. The
    // first Add sets all four bounds.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
    void Add(int x, int y)
    {
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        ++count;
    }
};

Box Exact(const Surface& s, uint32_t colour)
{
    Box b;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.Pixel(x, y) == colour) b.Add(x, y);
    return b;
}

// back defaults to 0, the colour an unfilled Surface holds in these tests.
Box NotBackground(const Surface& s, uint32_t back = 0)
{
    Box b;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.Pixel(x, y) != back) b.Add(x, y);
    return b;
}

struct TextPainting : ::testing::Test {
    QtTextPainter painter;
    void SetUp() override { App(); }
};

TEST_F(TextPainting, TheGothicFaceIsInstalled)
{
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAPGothic")));
}

TEST_F(TextPainting, ShadowIsTheSameGlyphsTwoPixelsRightAndDownUnderTheMainText)
{
    // The strings given to DrawShadowText name these same two colours with their bytes in the
    // opposite order. The pixels are compared against kMain and kShadow as written here.
    constexpr uint32_t kMain = 0x0000FF, kShadow = 0x0000C0;
    const std::string text = "Click Screen!!";
    Surface both(480, 440);
    DrawShadowText(painter, both, 48, "&HFF0000&", "&HC00000&", 48, 128, text);

    Surface mainOnly(480, 440), shadowOnly(480, 440);
    // The limits 482 and 441 lie past the 480 x 440 surface, so they never cut these glyphs.
    painter.DrawText(mainOnly, 48, kMain, 48, 128, 482, 441, text);
    // Drawing the shadow alone at (50, 130) puts it 2 pixels right of and 2 pixels down from the
    // main text at (48, 128).
    painter.DrawText(shadowOnly, 48, kShadow, 50, 130, 482, 441, text);

    // The shadow covers exactly the main text's pixels moved by (2, 2), in its own colour.
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 480; ++x)
            ASSERT_EQ(shadowOnly.Pixel(x, y) != 0, mainOnly.Pixel(x - 2, y - 2) != 0) << x << "," << y;
    // More than 200 pixels in the exact shadow colour show that the glyphs have solid cores, not
    // only blended edges.
    EXPECT_GT(Exact(shadowOnly, kShadow).count, 200);
    const Box mainBox = NotBackground(mainOnly), shadowBox = NotBackground(shadowOnly);
    EXPECT_EQ(shadowBox.minX, mainBox.minX + 2);
    EXPECT_EQ(shadowBox.maxY, mainBox.maxY + 2);

    // Where the main text leaves the ground alone the shadow shows; where it fully covers,
    // the main colour wins.
    int shadowSeen = 0;
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 480; ++x) {
            // Surfaces hold 0x00RRGGBB, so the top byte must stay 0 after both passes.
            ASSERT_EQ(both.Pixel(x, y) >> 24, 0u) << "alpha byte at " << x << "," << y;
            // Pixels that the main text only partly covers are not checked, because their blend of
            // the two colours is not fixed.
            if (mainOnly.Pixel(x, y) == 0) {
                ASSERT_EQ(both.Pixel(x, y), shadowOnly.Pixel(x, y)) << x << "," << y;
                shadowSeen += both.Pixel(x, y) == kShadow;
            } else if (mainOnly.Pixel(x, y) == kMain) {
                ASSERT_EQ(both.Pixel(x, y), kMain) << x << "," << y;
            }
        }
    EXPECT_GT(shadowSeen, 50);
}

TEST_F(TextPainting, MarksWhatItDrawsAndClipsToRightAndBottom)
{
    Surface s(480, 440);
    // Empties the drawn record, so the later TakeDrawn returns only what this text marked.
    s.TakeDrawn();
    // The limits 120 and 60 are exclusive, so lit pixels may reach column 119 and row 59 but go no
    // further.
    painter.DrawText(s, 48, 0xFFFFFF, 10, 20, 120, 60, "WWWWWWWWWW\nWWWWWWWWWW");
    const Box lit = NotBackground(s);
    ASSERT_GT(lit.count, 100);
    EXPECT_GE(lit.minX, 10);
    EXPECT_GE(lit.minY, 20);
    EXPECT_EQ(lit.maxX, 119);  // the first line runs past x 120 and is cut there
    EXPECT_LE(lit.maxY, 59);
    const std::vector<Rect> drawn = s.TakeDrawn();
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 480; ++x) {
            if (s.Pixel(x, y) == 0) continue;
            bool covered = false;
            // Rectangles are half-open: X up to X + W - 1 and Y up to Y + H - 1. Every lit pixel
            // must lie in at least one of them.
            for (const Rect& d : drawn) covered |= x >= d.X && x < d.X + d.W && y >= d.Y && y < d.Y + d.H;
            ASSERT_TRUE(covered) << x << "," << y;
        }
}

TEST_F(TextPainting, StarsAndJapaneseHaveRealGlyphs)
{
    auto render = [&](const char* text) {
        Surface s(200, 100);
        painter.DrawText(s, 48, 0xFFFFFF, 0, 0, 200, 100, text);
        return s;
    };
    // Renders two star characters and two CJK characters alone, each at 48 pt in its own 200 x 100
    // surface.
    const Surface hollow = render("\u2606"), full = render("\u2605");
    const Surface hi = render("\u65e5"), book = render("\u672c");
    const int hollowPx = NotBackground(hollow).count, fullPx = NotBackground(full).count;
    EXPECT_GT(hollowPx, 100);
    EXPECT_GT(fullPx, hollowPx + 200);  // the filled star is filled, not a box like the other
    EXPECT_GT(NotBackground(hi).count, 100);
    EXPECT_GT(NotBackground(book).count, 100);
    // Compares all 200 x 100 pixels. If the two characters fell back to the same box glyph, the
    // pictures would be equal.
    EXPECT_FALSE(std::equal(hi.Bits(), hi.Bits() + 200 * 100, book.Bits()));

    // The whole star line at 48 pt fits the field's width.
    Surface line(480, 100);
    painter.DrawText(line, 48, 0xFFFF00, 16, 0, 482, 441, "\u2606\u2605\u2606\u2605\u2606\u2605\u2606");
    const Box stars = NotBackground(line);
    // 16 + 6 * 64 = 400. Lit pixels past column 400 but before 480 show that all seven stars were
    // laid out on the line and none was cut at the edge.
    EXPECT_GT(stars.maxX, 16 + 6 * 64);
    EXPECT_LT(stars.maxX, 480);
}

TEST_F(TextPainting, SizesArePointsAt96Dpi)
{
    auto height = [&](float pt) {
        Surface s(300, 200);
        painter.DrawText(s, pt, 0xFFFFFF, 0, 0, 300, 200, "H");
        const Box b = NotBackground(s);
        // Gives the height in rows from the top lit row to the bottom lit row of a capital H.
        return b.maxY - b.minY + 1;
    };
    // 48 pt is 64 pixels a line; a capital is about seven tenths of that.
    const int h48 = height(48), h24 = height(24);
    // At 96 dpi, 48 pt is 48 * 96 / 72 = 64 pixels. Seven tenths of that is about 45, which the
    // range 40..54 brackets.
    EXPECT_GE(h48, 40);
    EXPECT_LE(h48, 54);
    // Half the point size must give half the height, within 3 pixels of rounding.
    EXPECT_NEAR(h24 * 2, h48, 3);
}

}  // namespace
}  // namespace qx
