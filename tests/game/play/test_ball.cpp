// Ball step: walls, bar angles, block hits, item drops, lost balls.
// Fixture geometry (tests/data/play/play.dat): balls 8 x 8 with a 6 x 6 hit box (offset 1),
// bar type 1 has a 48 x 8 hit box, blocks are 16 x 16.

#include "PlayWorld.h"

#include <gtest/gtest.h>

namespace qx::test {
namespace {

struct BallFixture : ::testing::Test {
    PlayWorld P;
    void SetUp() override
    {
        P.Serve();
        P.ClearBlocks();
        P.V().LastBall = -1;
        P.V().BarX = 200;
        P.V().BarY = 400;
        P.V().BarType = 1;
    }
};

struct BarCase {
    const char* name;
    int16_t nx;  // trial x of the ball (DX 0)
    float dx, dy;
};

// c = round(200 + 24) = 224; p = nx + 8\2 - 6\2 = nx + 1; d = c - p; k = floor(min(|d|,24)/24*10).
const BarCase kBarCases[] = {
    {"d_minus7_k2_right", 230, 0.6f * 3, -1.4f * 3},   // p 231: the worked example, ~(1.8, -4.2)
    {"d0_k0_right", 223, 0.2f * 3, -1.8f * 3},         // at the centre: (0.6, -5.4)
    {"d1_k0_left", 222, -0.2f * 3, -1.8f * 3},         // one pixel left of it
    {"d_minus24_k10_edge", 247, 1.8f * 3, -0.2f * 3},  // |d| >= h
    {"d12_k5_left", 211, -1.0f * 3, -1.0f * 3},
};

TEST_F(BallFixture, BarHitAnglesFollowTheTable)
{
    for (const BarCase& c : kBarCases) {
        SCOPED_TRACE(c.name);
        // ny = 396: hit box y 397..403 meets the bar's 400..408 while moving down.
        P.SetBall(0, c.nx, 394, 0, 2);
        P.Steps.StepBall(0);
        EXPECT_EQ(P.V().BallVel[0].DX, c.dx);
        EXPECT_EQ(P.V().BallVel[0].DY, c.dy);
        // The move uses the new velocity from the unmoved position.
        EXPECT_EQ(P.V().Balls[0].X, static_cast<float>(c.nx) + c.dx);
        EXPECT_EQ(P.V().Balls[0].Y, 394 + c.dy);
    }
}

TEST_F(BallFixture, BallMovingUpPassesThroughTheBar)
{
    P.SetBall(0, 220, 402, 1, -2);
    P.Steps.StepBall(0);
    EXPECT_EQ(P.V().BallVel[0], (BallVelocity{1, -2}));
    EXPECT_EQ(P.V().Balls[0].Y, 400);
}

TEST_F(BallFixture, BarNarrowerThanTwoPixelsIsGuarded)
{
    for (int16_t width : {1, 0}) {
        SCOPED_TRACE(width);
        P.M().BarTypes[1].HitWidth = width;
        P.SetBall(0, 198, 394, 0, 2);  // meets the bar at x 200 (hit box 199..205)
        P.Steps.StepBall(0);
        // h = 0: every point counts as the bar's edge (k = 10); no division by zero.
        EXPECT_EQ(std::abs(P.V().BallVel[0].DX), 1.8f * 3);
        EXPECT_EQ(P.V().BallVel[0].DY, -0.2f * 3);
    }
}

struct WallCase {
    const char* name;
    float x, y, dx, dy;
    float dxAfter, dyAfter;
};

// Hit box of the trial position: L = nx + 1, R = L + 6, T = ny + 1.
const WallCase kWallCases[] = {
    {"left_L31", 32, 100, -2, 1, 2, 1},    {"left_L32_stays", 33, 100, -2, 1, -2, 1},
    {"right_R449", 440, 100, 2, 1, -2, 1}, {"right_R448_stays", 439, 100, 2, 1, 2, 1},
    {"top_T31", 100, 32, 1, -2, 1, 2},     {"corner_left_and_top", 32, 32, -2, -2, 2, 2},
};

TEST_F(BallFixture, WallsReverseTheCrossingComponent)
{
    for (const WallCase& c : kWallCases) {
        SCOPED_TRACE(c.name);
        P.SetBall(0, c.x, c.y, c.dx, c.dy);
        P.Steps.StepBall(0);
        EXPECT_EQ(P.V().BallVel[0], (BallVelocity{c.dxAfter, c.dyAfter}));
        EXPECT_EQ(P.V().Balls[0].X, c.x + c.dxAfter);
        EXPECT_EQ(P.V().Balls[0].Y, c.y + c.dyAfter);
    }
}

struct BlockCase {
    const char* name;
    int16_t kind;
    int16_t type;
    int16_t typeAfter;
    int16_t hitsAfter;
    float dyAfter;  // ball comes up with DY -3
    int32_t score;
};

// Types: 0 Hits 1 (10 points), 1 Hits 3, 2 Hits 2 -> NextType 3, 4 Hits 0 (5 points).
const BlockCase kBlockCases[] = {
    {"normal_hits3_survives", 0, 1, 1, 2, 3, 0},
    {"strong_hits3_destroyed", 1, 1, -1, 0, 3, 20},
    {"piercing_hits3_destroyed_no_bounce", 2, 1, -1, 0, -3, 20},
    {"normal_hits1_destroyed", 0, 0, -1, 0, 3, 10},
    {"normal_hits0_destroyed", 0, 4, -1, -1, 3, 5},
    {"normal_next_type_keeps_counter", 0, 2, 3, 1, 3, 0},
};

TEST_F(BallFixture, BlockHitsByKindAndHitCount)
{
    for (const BlockCase& c : kBlockCases) {
        SCOPED_TRACE(c.name);
        P.ClearBlocks();
        P.V().Score = 0;
        P.V().BrokenCount = 0;
        P.W->Rng.Script({0.0});                  // no item
        int16_t j = P.AddBlock(10, 10, c.type);  // 160..176
        // Unmoved box 165..171 already overlaps the block horizontally: DY flips.
        P.SetBall(0, 164, 178, 0, -3, c.kind);
        P.Steps.StepBall(0);
        EXPECT_EQ(P.M().Blocks[j].Type, c.typeAfter);
        EXPECT_EQ(P.M().Blocks[j].Hits, c.hitsAfter);
        EXPECT_EQ(P.V().BallVel[0].DY, c.dyAfter);
        EXPECT_EQ(P.V().BallVel[0].DX, 0);
        EXPECT_EQ(P.V().Score, c.score);
        EXPECT_EQ(P.V().BrokenCount, c.typeAfter < 0 ? 1 : 0);
    }
}

TEST_F(BallFixture, BlockReachedFromTheSideFlipsDX)
{
    P.W->Rng.Script({0.0});
    P.AddBlock(10, 10, 1);
    P.SetBall(0, 150, 164, 3, 0);  // unmoved box 151..157, trial 154..160 touches x 160
    P.Steps.StepBall(0);
    EXPECT_EQ(P.V().BallVel[0], (BallVelocity{-3, 0}));
}

TEST_F(BallFixture, OnlyTheLowestIndexOfOverlappingBlocksIsHit)
{
    P.W->Rng.Script({0.0, 0.0});
    int16_t a = P.AddBlock(10, 10, 0);
    int16_t b = P.AddBlock(10.25f, 10, 0);
    P.SetBall(0, 164, 178, 0, -3);
    P.Steps.StepBall(0);
    EXPECT_EQ(P.M().Blocks[a].Type, -1);
    EXPECT_EQ(P.M().Blocks[b].Type, 0);
    EXPECT_EQ(P.V().BrokenCount, 1);
}

TEST_F(BallFixture, EveryFifthDestroyedBlockRaisesSpeedUpTo10)
{
    struct Row {
        int32_t brokenBefore;
        int16_t levelBefore, levelAfter;
    };
    for (Row r : {Row{4, 0, 1}, Row{3, 0, 0}, Row{9, 10, 10}, Row{14, 9, 10}}) {
        SCOPED_TRACE(r.brokenBefore);
        P.ClearBlocks();
        P.W->Rng.Script({0.0});
        P.V().BrokenCount = r.brokenBefore;
        P.V().SpeedLevel = r.levelBefore;
        P.AddBlock(10, 10, 0);
        P.SetBall(0, 164, 178, 0, -3);
        P.Steps.StepBall(0);
        EXPECT_EQ(P.V().SpeedLevel, r.levelAfter);
    }
}

struct DropCase {
    const char* name;
    double chance, pick;
    std::array<int16_t, 9> weights;
    bool falls;
    int16_t type;
};

const DropCase kDropCases[] = {
    {"exactly_0.8_no_item", 0.8, 0.5, {1, 1, 1, 1, 1, 1, 1, 1, 1}, false, 0},
    {"rounds_to_float_0.8_no_item", 0.80000001, 0.5, {1, 1, 1, 1, 1, 1, 1, 1, 1}, false, 0},
    {"above_float_0.8", 0.8000001, 0.5, {1, 1, 1, 1, 1, 1, 1, 1, 1}, true, 4},  // r = floor(4.5)
    {"all_weights_0_give_8", 0.9, 0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, true, 8},
    {"weighted_first_share", 0.9, 0.5, {0, 2, 0, 0, 0, 1, 0, 0, 0}, true, 1},   // r = 1 < 2
    {"weighted_second_share", 0.9, 0.7, {0, 2, 0, 0, 0, 1, 0, 0, 0}, true, 5},  // r = 2
    // A draw just below 1 must stay below 1 in single precision: r = 1, not the sum 2
    // (which no share holds and would give item 8, whose weight is 0 here).
    {"pick_just_below_1_keeps_the_last_share", 0.9, 0.99999999, {1, 0, 0, 0, 0, 0, 0, 1, 0}, true, 7},
};

TEST_F(BallFixture, ItemDropDrawAndWeightedChoice)
{
    for (const DropCase& c : kDropCases) {
        SCOPED_TRACE(c.name);
        P.ClearBlocks();
        P.V().ItemFalling = 0;
        P.M().ItemWeightSum = 0;
        for (int i = 0; i <= 8; ++i) {
            P.M().ItemTypes[i].SrcX[1] = c.weights[i];
            P.M().ItemWeightSum = static_cast<int16_t>(P.M().ItemWeightSum + c.weights[i]);
        }
        P.W->Rng.Script({c.chance, c.pick});
        P.AddBlock(10, 10, 0);
        P.SetBall(0, 164.5f, 178, 0, -3);
        P.Steps.StepBall(0);
        EXPECT_EQ(P.V().ItemFalling != 0, c.falls);
        if (c.falls) {
            EXPECT_EQ(P.V().ItemType, c.type);
            EXPECT_EQ(P.V().ItemX, 164);  // round(164.5), halves to even
            EXPECT_EQ(P.V().ItemY, 175);  // trial y
        }
        (void)P.W->Rng.Next();  // drop the unused pick when no item fell
    }
}

TEST_F(BallFixture, NoSecondItemWhileOneFalls)
{
    P.V().ItemFalling = -1;
    P.V().ItemType = 3;
    P.W->Rng.Script({0.99, 0.5});
    P.AddBlock(10, 10, 0);
    P.SetBall(0, 164, 178, 0, -3);
    P.Steps.StepBall(0);
    EXPECT_EQ(P.V().ItemType, 3);
    EXPECT_EQ(P.W->Rng.Next(), 0.99);  // nothing was drawn
}

TEST_F(BallFixture, BallIsLostBelow438)
{
    struct Row {
        float y;
        int16_t kind;
    };
    for (Row r : {Row{436, 0}, Row{436.5f, -1}}) {
        P.SetBall(0, 300, r.y, 0, 2);
        P.Steps.StepBall(0);
        EXPECT_EQ(P.V().Balls[0].Kind, r.kind) << r.y + 2;
    }
}

TEST_F(BallFixture, RemovalKeepsTheOrderOfSurvivors)
{
    const int16_t kinds[] = {0, -1, -1, 1, -1, 2};
    for (int16_t i = 0; i < 6; ++i) P.SetBall(i, 40.0f + i, 50, static_cast<float>(i), 1, kinds[i]);
    P.Steps.RemoveLostBalls();
    ASSERT_EQ(P.V().LastBall, 2);
    EXPECT_EQ(P.V().Balls[0], (Ball{40, 50, 0}));
    EXPECT_EQ(P.V().Balls[1], (Ball{43, 50, 1}));
    EXPECT_EQ(P.V().Balls[2], (Ball{45, 50, 2}));
    EXPECT_EQ(P.V().BallVel[1].DX, 3);
    EXPECT_EQ(P.V().BallVel[2].DX, 5);
}

}  // namespace
}  // namespace qx::test
