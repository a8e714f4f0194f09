/*
 * Tests the sprite cycle on a small hand-painted sheet: SaveUnderSprites is expected to copy the
 * field under the falling item, each ball in play and the bar into slots of svPic[1], DrawSprites
 * to paint item, then balls, then bar onto AREA, and RestoreUnderSprites to put the saved pixels
 * back. Save, draw, restore in that order must leave the field exactly as the background pattern,
 * even with overlapping sprites, lost balls and sprites partly off the field. AnimFrame chooses
 * frame 1 for balls and the bar only.
 */
#include "game/play/Sprites.h"
#include "tests/game/render/PaintSprite.h"

#include <gtest/gtest.h>

#include <memory>

namespace qx {
namespace {

using namespace testing_sheet;

// A world with a 4x4 ball type, a 12x4 bar type and a 6x6 item type of distinct colours.
struct SpriteWorld : ::testing::Test {
    std::unique_ptr<StageModel> m = std::make_unique<StageModel>();
    SpriteVars v;
    std::unique_ptr<GameSurfaces> s = std::make_unique<GameSurfaces>();
    // Declared after m, v and s, so the objects it refers to are already built when it is
    // initialised.
    DrawWorld w{*m, v, *s};

    static constexpr uint32_t kBall = 0x0000F0, kBall1 = 0x0000A0, kBar = 0x00F000, kBar1 = 0x00A000,
                              kItem = 0xF00000;

    void SetUp() override
    {
        m->BallTypes[0] = PaintSprite(s->pic, 4, 4, 0, 0, 0, 8, kBall);
        const SpriteDef b1 = PaintSprite(s->pic, 4, 4, 8, 0, 8, 8, kBall1);
        // Frame 1 of ball type 0 takes the source and mask x of the second painted sprite, so
        // AnimFrame 1 shows kBall1.
        m->BallTypes[0].SrcX[1] = b1.SrcX[0], m->BallTypes[0].MaskX[1] = b1.MaskX[0];
        m->BarTypes[0] = PaintSprite(s->pic, 12, 4, 0, 16, 0, 24, kBar);
        const SpriteDef r1 = PaintSprite(s->pic, 12, 4, 16, 16, 16, 24, kBar1);
        m->BarTypes[0].SrcX[1] = r1.SrcX[0], m->BarTypes[0].MaskX[1] = r1.MaskX[0];
        m->ItemTypes[3] = PaintSprite(s->pic, 6, 6, 0, 32, 8, 32, kItem);
        // Frame 1 of the item points at the ball's image: drawing it would show.
        m->ItemTypes[3].SrcX[1] = 0, m->ItemTypes[3].SrcY[1] = 0;
        FillBack(s->AREA);
        // The bar's default spot, away from the balls used in most tests.
        v.BarX = 100, v.BarY = 400;
        v.ItemType = 3;
    }
    // Appends at LastBall + 1; the tests rely on LastBall starting at -1, so the first call fills
    // slot 0.
    void AddBall(float x, float y, int16_t kind = 0)
    {
        ++v.LastBall;
        v.Balls[static_cast<size_t>(v.LastBall)] = Ball{x, y, kind};
    }
    void ExpectAreaClean()
    {
        // The whole 480 x 440 field is checked, and the ASSERT stops at the first differing pixel.
        for (int y = 0; y < 440; ++y)
            for (int x = 0; x < 480; ++x) ASSERT_EQ(s->AREA.Pixel(x, y), Back(x, y)) << x << "," << y;
    }
};

TEST_F(SpriteWorld, OverlappingSpritesRestoreToCleanBackground)
{
    AddBall(50, 50);
    AddBall(52, 51);  // overlaps ball 0
    AddBall(200, 200, -1);
    AddBall(51, 53);
    v.ItemFalling = -1, v.ItemX = 49, v.ItemY = 49;
    v.BarX = 48, v.BarY = 52;  // the bar over all of them
    // Three ticks, with ball 1 moving one pixel and AnimFrame flipping each time, so the save
    // slots must follow changing positions and frames.
    for (int tick = 0; tick < 3; ++tick) {
        SaveUnderSprites(w);
        DrawSprites(w);
        RestoreUnderSprites(w);
        ExpectAreaClean();
        v.Balls[1].X += 1;
        v.AnimFrame = static_cast<int16_t>(1 - v.AnimFrame);
    }
}

TEST_F(SpriteWorld, DrawOrderItemThenBallsThenBar)
{
    v.ItemFalling = -1, v.ItemX = 50, v.ItemY = 50;
    AddBall(52, 52);
    AddBall(53, 53);
    v.BarX = 55, v.BarY = 55;
    DrawSprites(w);
    EXPECT_EQ(s->AREA.Pixel(51, 51), kItem);
    // The ball drawn at 52 covers 52..55, so pixel 54 lies over the item as well.
    EXPECT_EQ(s->AREA.Pixel(54, 54), kBall);  // ball over the item
    EXPECT_EQ(s->AREA.Pixel(56, 56), kBar);   // bar over ball and item
}

TEST_F(SpriteWorld, AnimFrameOneSelectsFrameOneForBallAndBarOnly)
{
    v.AnimFrame = 1;
    v.ItemFalling = -1, v.ItemX = 300, v.ItemY = 300;
    AddBall(50, 50);
    DrawSprites(w);
    EXPECT_EQ(s->AREA.Pixel(51, 51), kBall1);
    EXPECT_EQ(s->AREA.Pixel(101, 401), kBar1);
    // The item still uses frame 0 although AnimFrame is 1; its frame 1 would show the ball's
    // colour.
    EXPECT_EQ(s->AREA.Pixel(301, 301), kItem);
}

TEST_F(SpriteWorld, SkippedBallsAndNoBalls)
{
    AddBall(50, 50, -1);
    AddBall(60, 60, 0);
    v.Balls[7] = Ball{70, 70, 0};  // beyond LastBall
    // A copy taken before saving shows which slots the save left untouched.
    const Surface svBefore = s->svPic[1];
    SaveUnderSprites(w);
    // Slot 0 (lost ball) untouched, slot 1 saved.
    EXPECT_EQ(s->svPic[1].Pixel(1, BallSlotY(0) + 1), svBefore.Pixel(1, BallSlotY(0) + 1));
    EXPECT_EQ(s->svPic[1].Pixel(1, BallSlotY(1) + 1), Back(61, 61));
    EXPECT_EQ(s->svPic[1].Pixel(1, kBarSlotY + 1), Back(101, 401));
    EXPECT_EQ(s->svPic[1].Pixel(1, kItemSlotY + 1), svBefore.Pixel(1, kItemSlotY + 1));  // no item falling
    DrawSprites(w);
    EXPECT_EQ(s->AREA.Pixel(51, 51), Back(51, 51));
    EXPECT_EQ(s->AREA.Pixel(61, 61), kBall);
    EXPECT_EQ(s->AREA.Pixel(71, 71), Back(71, 71));

    // LastBall -1 touches the bar only; a LastBall past the array stops at ball 8.
    FillBack(s->AREA);
    v.LastBall = -1;
    DrawSprites(w);
    EXPECT_EQ(s->AREA.Pixel(61, 61), Back(61, 61));
    EXPECT_EQ(s->AREA.Pixel(101, 401), kBar);
    // A LastBall of 300 is clamped to slot 8, so the ball put in slot 7 is drawn.
    v.LastBall = 300;
    DrawSprites(w);
    EXPECT_EQ(s->AREA.Pixel(71, 71), kBall);
}

TEST_F(SpriteWorld, SaveAndRestoreOfASpritePartlyOffTheField)
{
    AddBall(-2, 438);
    SaveUnderSprites(w);
    DrawSprites(w);
    // A ball at x -2 still has its visible part painted, at column 1.
    EXPECT_EQ(s->AREA.Pixel(1, 439), kBall);
    RestoreUnderSprites(w);
    ExpectAreaClean();
}

}  // namespace
}  // namespace qx
