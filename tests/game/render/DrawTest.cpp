/*
 * Tests the drawing routines on small painted sheets, comparing every pixel against the Back
 * pattern. MaskedDraw must round positions half to even, accept only frames 0 and 1, and refuse
 * positions outside 16 bits. DrawBlock and EraseBlock must honour the block index and type limits,
 * and EraseBlock must measure with the block's current type. Background tiling picks tile entries
 * from random draws and counts, and RevealField copies even rows and then odd rows, calling back
 * after each one.
 */
#include "game/render/Draw.h"
#include "tests/game/render/PaintSprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qx {
namespace {

using namespace testing_sheet;

TEST(MaskedDraw, OpaquePixelsTakeTheImageTransparentOnesStay)
{
    Surface pic(64, 64);
    // A 3 x 2 sprite with one transparent pixel; the cases expect the hole at the top-left for
    // frame 0 and at the far corner for frame 1.
    SpriteDef d = PaintSprite(pic, 3, 2, 0, 0, 8, 0, 0x00AA55);
    // Frame 1 elsewhere in the sheet, in another colour and with its hole in the far corner.
    const SpriteDef f1 = PaintSprite(pic, 3, 2, 16, 0, 24, 0, 0x5500AA, true);
    d.SrcX[1] = f1.SrcX[0], d.MaskX[1] = f1.MaskX[0];

    struct Case {
        const char* name;
        int frame;
        float x, y;
        int wantX, wantY;  // -1: nothing drawn
        uint32_t colour;
        bool farCorner = false;
    };
    // 2.5 rounds to 2 and 3.5 to 4 (half to even), while 2.51 goes to 3 and 4.49 to 4; 40000 is
    // past the int16 maximum of 32767.
    const Case cases[] = {
        {"frame 0", 0, 4, 5, 4, 5, 0x00AA55},
        {"frame 1", 1, 4, 5, 4, 5, 0x5500AA, true},
        {"halves round to even", 0, 2.5f, 3.5f, 2, 4, 0x00AA55},
        {"just past a half", 0, 2.51f, 4.49f, 3, 4, 0x00AA55},
        {"frame 2 refused", 2, 4, 5, -1, -1, 0},
        {"frame -1 refused", -1, 4, 5, -1, -1, 0},
        {"position beyond 16 bits", 0, 40000.0f, 5, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case draws on a fresh target, so no pixels remain from an earlier case.
        Surface target(12, 10);
        FillBack(target);
        MaskedDraw(target, pic, d, c.frame, c.x, c.y);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inSprite =
                    c.wantX >= 0 && x >= c.wantX && x < c.wantX + 3 && y >= c.wantY && y < c.wantY + 2;
                const int holeX = c.farCorner ? c.wantX + 2 : c.wantX,
                          holeY = c.farCorner ? c.wantY + 1 : c.wantY;
                const bool opaque = inSprite && !(x == holeX && y == holeY);
                ASSERT_EQ(target.Pixel(x, y), opaque ? c.colour : Back(x, y)) << x << "," << y;
            }
    }
}

TEST(DrawBlock, DrawsOnlyValidBlocksAndEraseRestoresTheBackground)
{
    auto m = std::make_unique<StageModel>();
    Surface pic(64, 64);
    m->BlockTypes[7] = PaintSprite(pic, 16, 8, 0, 0, 0, 16, 0x123456);
    // Type 100 is a copy of type 7, so the highest accepted type is tested with a real sprite.
    m->BlockTypes[100] = m->BlockTypes[7];
    auto place = [&](int i, int type) {
        m->Blocks[static_cast<size_t>(i)] = BlockCell{32, 48, static_cast<int16_t>(type), 1};
    };

    struct Case {
        const char* name;
        int index, type;
        bool drawn;
    };
    const Case cases[] = {
        {"block 1", 1, 7, true},     {"block 840, type 100", 840, 100, true},
        {"destroyed", 5, -1, false}, {"type 101", 5, 101, false},
        {"index -1", -1, 7, false},  {"index 841", 841, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Indexes outside 0..kBlockMax are not written into Blocks; they only reach DrawBlock and
        // EraseBlock.
        if (c.index >= 0 && c.index <= kBlockMax) place(c.index, c.type);
        Surface area(480, 440), svPic0(480, 440);
        FillBack(svPic0);
        FillBack(area);
        DrawBlock(*m, pic, static_cast<int16_t>(c.index), area);
        // The block sits at (32, 48); pixel (33, 48) is opaque, while the corner (32, 48) is
        // transparent.
        EXPECT_EQ(area.Pixel(33, 48), c.drawn ? 0x123456u : Back(33, 48));
        EXPECT_EQ(area.Pixel(32, 48), Back(32, 48));  // transparent corner
        EraseBlock(*m, svPic0, static_cast<int16_t>(c.index), area);
        // The checked region 24..55 x 40..63 covers the 16 x 8 block at 32..47 x 48..55 with a
        // margin on every side.
        for (int y = 40; y < 64; ++y)
            for (int x = 24; x < 56; ++x) ASSERT_EQ(area.Pixel(x, y), Back(x, y)) << x << "," << y;
    }
}

TEST(EraseBlock, MeasuresWithTheTypeTheBlockHasAtTheCall)
{
    // A hit block turns into its narrower next type before it is erased and drawn again:
    // only the new type's rectangle is cleaned.
    auto m = std::make_unique<StageModel>();
    Surface pic(64, 64);
    m->BlockTypes[1] = PaintSprite(pic, 16, 8, 0, 0, 0, 16, 0x123456);
    m->BlockTypes[2] = PaintSprite(pic, 8, 8, 32, 0, 32, 16, 0x654321);
    m->Blocks[3] = BlockCell{32, 48, 1, 2};
    Surface area(480, 440), svPic0(480, 440);
    FillBack(svPic0);
    FillBack(area);
    // Drawn as type 1, 16 wide, covering x 32..47; then switched to type 2, 8 wide, so the erase
    // cleans only x 32..39.
    DrawBlock(*m, pic, 3, area);
    m->Blocks[3].Type = 2;
    EraseBlock(*m, svPic0, 3, area);
    EXPECT_EQ(area.Pixel(39, 50), Back(39, 50));
    EXPECT_EQ(area.Pixel(40, 50), 0x123456u);
    // (47, 55) is the old sprite's last column and last row, which the narrower erase leaves
    // painted.
    EXPECT_EQ(area.Pixel(47, 55), 0x123456u);
}

struct Background : ::testing::Test {
    static constexpr uint32_t kBorder = 0xB0B0B0, kFloor = 0x404040;
    std::unique_ptr<StageModel> m = std::make_unique<StageModel>();
    std::unique_ptr<GameSurfaces> s = std::make_unique<GameSurfaces>();

    void SetUp() override
    {
        // Tiles in the sheet: border 0 at (0,0), floor 0 at (16,0); index 1 of each at
        // (32,0) and (48,0) in other colours.
        auto tile = [&](int x, uint32_t c) {
            // Writes a 16 x 16 block of colour c straight into the sheet's pixels at column x of
            // row 0.
            for (int y = 0; y < 16; ++y)
                for (int i = 0; i < 16; ++i) s->pic.Bits()[y * s->pic.Width() + x + i] = c;
        };
        tile(0, kBorder), tile(16, kFloor), tile(32, 0x111111), tile(48, 0x222222);
        m->BLTiles[0] = {0, 0}, m->BGTiles[0] = {16, 0};
        m->BLTiles[1] = {32, 0}, m->BGTiles[1] = {48, 0};
    }
};

TEST_F(Background, BorderOnThreeSidesFloorEverywhereElse)
{
    m->BLTileCount = 1, m->BGTileCount = 1;
    s->svPic[1].Fill(0x999999);
    // With counts of 1, the draws 0.99 and 0.5 can only pick entry 0.
    BuildBackground(*m, *s, 0.99, 0.5);
    const Surface& bg = s->svPic[0];
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 480; ++x) {
            const int c = x / 16, r = y / 16;
            // With 16-pixel cells, the 480-wide field has 30 columns: 0..1 and 28..29 form the
            // side borders, rows 0..1 the top, and there is no bottom border.
            const bool border = c <= 1 || c >= 28 || r <= 1;
            ASSERT_EQ(bg.Pixel(x, y), border ? kBorder : kFloor) << x << "," << y;
            ASSERT_EQ(s->svPic[1].Pixel(x, y), bg.Pixel(x, y)) << x << "," << y;
        }
    // Row 27 (y 432..439) is floor between the side borders; svPic(1)'s extra column and
    // row are not part of the copy.
    EXPECT_EQ(bg.Pixel(240, 439), kFloor);
    // svPic[1] is larger than the field (x 481 and y 440 exist), and those extra pixels keep their
    // fill.
    EXPECT_EQ(s->svPic[1].Pixel(481, 10), 0x999999u);
    EXPECT_EQ(s->svPic[1].Pixel(10, 440), 0x999999u);
}

TEST_F(Background, TileIndexFromRandomDrawsAndCounts)
{
    struct Case {
        const char* name;
        int16_t blCount, bgCount;
        double r1, r2;
        uint32_t border, floor;
    };
    // With count 2, the draws 0.0 and 0.49 give entry 0 and 0.5 and 0.99 give entry 1; a count of
    // 0, a negative count or one beyond the table falls back to entry 0.
    const Case cases[] = {
        {"first half picks 0", 2, 2, 0.49, 0.0, kBorder, kFloor},
        {"second half picks 1", 2, 2, 0.5, 0.99, 0x111111, 0x222222},
        {"count 0 uses entry 0", 0, 0, 0.99, 0.99, kBorder, kFloor},
        {"count beyond the table uses entry 0", 30, 30, 0.99, 0.99, kBorder, kFloor},
        {"negative count uses entry 0", -2, -2, 0.7, 0.7, kBorder, kFloor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m->BLTileCount = c.blCount, m->BGTileCount = c.bgCount;
        TileBackground(*m, s->pic, s->svPic[0], c.r1, c.r2);
        // (0, 100) lies in the left border column and (100, 100) in the floor.
        EXPECT_EQ(s->svPic[0].Pixel(0, 100), c.border);
        EXPECT_EQ(s->svPic[0].Pixel(100, 100), c.floor);
    }
}

TEST(RevealField, EvenRowsThenOddRowsAndNothingElse)
{
    Surface sv(482, 441);
    for (int y = 0; y < 441; ++y)
        for (int x = 0; x < 482; ++x) sv.Bits()[y * 482 + x] = 0x100000u + static_cast<uint32_t>(y);
    Surface area(480, 440, 0xABCDEF);

    std::vector<int> order;
    // The expected row order is 0, 2, ..., 440 and then 1, 3, ..., 441; rows 440 and 441 lie
    // outside the 440-row area, so those calls change nothing.
    for (int y = 0; y <= 440; y += 2) order.push_back(y);
    for (int y = 1; y <= 441; y += 2) order.push_back(y);

    std::vector<bool> shown(440, false);
    size_t calls = 0;
    RevealField(sv, area, [&] {
        // A callback beyond the expected count fails at once.
        ASSERT_LT(calls, order.size());
        const int row = order[calls++];
        if (row < 440) shown[static_cast<size_t>(row)] = true;
        for (int y = 0; y < 440; ++y) {
            const uint32_t want =
                shown[static_cast<size_t>(y)] ? 0x100000u + static_cast<uint32_t>(y) : 0xABCDEFu;
            // After every call, the first and last column of every row show either its source
            // colour or the untouched fill.
            ASSERT_EQ(area.Pixel(0, y), want) << "row " << y << " after call " << calls;
            ASSERT_EQ(area.Pixel(479, y), want) << "row " << y << " after call " << calls;
        }
    });
    EXPECT_EQ(calls, order.size());  // 221 even rows, 221 odd rows (the last one outside)
}

}  // namespace
}  // namespace qx
