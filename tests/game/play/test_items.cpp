// Falling items: movement, the catch, the nine effects and their edge cases.

#include "PlayWorld.h"

#include <functional>
#include <gtest/gtest.h>

namespace qx::test {
namespace {

// Fixture for the item tests: it serves a ball, parks the pointer where the bar should sit and
// clears the score, so each test starts from a known bar and zero points.
struct ItemFixture : ::testing::Test {
    PlayWorld P;
    void SetUp() override
    {
        // Serve runs first so that the pointer and score written after it are the values the tests
        // start from.
        P.Serve();
        // Bar type 1 (48 x 8) at (100, 400); items are 32 x 32.
        P.V().MouseX = 100;
        P.V().MouseY = 400;
        P.V().Score = 0;
    }
    // Fall places an item of the given type at (x, y) and marks it falling; the tests treat any
    // nonzero ItemFalling as falling.
    void Fall(int16_t type, float x, float y)
    {
        P.V().ItemFalling = -1;
        P.V().ItemType = type;
        P.V().ItemX = x;
        P.V().ItemY = y;
    }
};

TEST_F(ItemFixture, ItemFallsTwoPixelsAndLeavesBelow441)
{
    struct Row {
        float y;
        bool stillFalling;
    };
    // 439 + 2 = 441 keeps falling, while 439.5 + 2 = 441.5 stops, so an item leaves only once its
    // y passes 441.
    for (Row r : {Row{100, true}, Row{439, true}, Row{439.5f, false}}) {
        Fall(0, 300, r.y);
        P.Steps.MoveItem();
        // The 2-pixel step is applied even in the frame where the item leaves, so ItemY is always
        // the old y plus 2.
        EXPECT_EQ(P.V().ItemY, r.y + 2);
        EXPECT_EQ(P.V().ItemFalling != 0, r.stillFalling) << r.y;
    }
}

// Touching counts as overlap: the item's left x must be at least 100 - 32 = 68 and at most 148,
// and its top y at least 400 - 32 = 368 and at most 408; each "gap" row is half a pixel past one
// of these limits.
TEST_F(ItemFixture, CatchCountsTouchingEdges)
{
    struct Row {
        const char* name;
        float x, y;
        bool caught;
    };
    // Bar box 100..148 x 400..408, item box 32 x 32.
    const Row rows[] = {
        {"left_edge_touches", 68, 390, true},   {"left_gap", 67.5f, 390, false},
        {"right_edge_touches", 148, 390, true}, {"right_gap", 148.5f, 390, false},
        {"top_touches", 120, 368, true},        {"above", 120, 367.5f, false},
        {"bottom_touches", 120, 408, true},     {"below", 120, 408.5f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows share one fixture, so score and lives are reset for every row.
        P.V().Score = 0;
        P.V().Lives = 3;
        // Item 5 is the extra life, so one catch shows up twice: 100 points and Lives going from 3
        // to 4.
        Fall(5, r.x, r.y);
        P.Steps.UpdateBarAndItem();
        EXPECT_EQ(P.V().ItemFalling == 0, r.caught);
        EXPECT_EQ(P.V().Score, r.caught ? 100 : 0);
        EXPECT_EQ(P.V().Lives, r.caught ? 4 : 3);
    }
}

// One item case: the item type caught, a setup run before the catch and a check run after it.
struct EffectCase {
    const char* name;
    int16_t item;
    std::function<void(PlayWorld&)> setup;
    std::function<void(PlayWorld&)> check;
};

// Fills slots 0, 1, 2... with balls at x 100, 110, 120... and y 200, all moving at (1.5, -2) and
// differing only in Kind, then sets LastBall to the last slot filled.
void Balls(PlayWorld& p, std::initializer_list<int16_t> kinds)
{
    int16_t i = 0;
    for (int16_t k : kinds) {
        p.SetBall(i, 100.0f + 10 * i, 200, 1.5f, -2, k);
        ++i;
    }
    p.V().LastBall = static_cast<int16_t>(kinds.size() - 1);
}

// The names start with the item type; the cases with one-line lambdas expect item 3 to lengthen
// the bar up to type 5, item 4 to set speed 0, item 5 to add a life, item 6 to shorten the bar
// down to type 0 and item 7 to set speed 10.
const EffectCase kEffects[] = {
    {"0_first_normal_becomes_strong", 0,
     [](PlayWorld& p) {
         // Ball 0 is piercing, so item 0 skips it, upgrades the first kind-0 ball (slot 1) and
         // leaves slot 2 alone.
         Balls(p, {2, 0, 0});
     },
     [](PlayWorld& p) {
         EXPECT_EQ(p.V().Balls[1].Kind, 1);
         EXPECT_EQ(p.V().Balls[2].Kind, 0);
     }},
    {"0_no_normal_ball", 0,
     [](PlayWorld& p) {
         // With no kind-0 ball in play, item 0 changes no ball.
         Balls(p, {2, 1});
     },
     [](PlayWorld& p) {
         EXPECT_EQ(p.V().Balls[0].Kind, 2);
         EXPECT_EQ(p.V().Balls[1].Kind, 1);
     }},
    {"1_first_below_2_becomes_piercing", 1,
     [](PlayWorld& p) {
         // Item 1 takes the first ball whose kind is below 2: slot 0 is already piercing, so the
         // strong ball in slot 1 is chosen.
         Balls(p, {2, 1, 0});
     },
     [](PlayWorld& p) {
         EXPECT_EQ(p.V().Balls[1].Kind, 2);
         EXPECT_EQ(p.V().Balls[2].Kind, 0);
     }},
    {"1_lost_ball_qualifies", 1,
     [](PlayWorld& p) {
         // A lost ball (kind -1) is also below 2, so slot 0 becomes piercing even though it is out
         // of play.
         Balls(p, {-1, 0});
     },
     [](PlayWorld& p) {
         EXPECT_EQ(p.V().Balls[0].Kind, 2);
         EXPECT_EQ(p.V().Balls[1].Kind, 0);
     }},
    {"2_extra_ball_mirrors_ball_0", 2, [](PlayWorld& p) { Balls(p, {1}); },
     [](PlayWorld& p) {
         ASSERT_EQ(p.V().LastBall, 1);
         // The new ball in slot 1 takes ball 0's position but Kind 0, not ball 0's kind 1, and its
         // x velocity is mirrored from 1.5 to -1.5.
         EXPECT_EQ(p.V().Balls[1], (Ball{100, 200, 0}));
         EXPECT_EQ(p.V().BallVel[1], (BallVelocity{-1.5f, -2}));
     }},
    {"2_six_balls_nothing", 2,
     [](PlayWorld& p) {
         // Slots 0 to 5 are filled, so no extra ball is added and LastBall stays 5.
         Balls(p, {0, 0, 0, 0, 0, 0});
     },
     [](PlayWorld& p) { EXPECT_EQ(p.V().LastBall, 5); }},
    {"3_longer_bar", 3, [](PlayWorld& p) { p.V().BarType = 1; },
     [](PlayWorld& p) { EXPECT_EQ(p.V().BarType, 2); }},
    {"3_at_type_5_nothing", 3, [](PlayWorld& p) { p.V().BarType = 5; },
     [](PlayWorld& p) { EXPECT_EQ(p.V().BarType, 5); }},
    {"4_slow", 4, [](PlayWorld& p) { p.V().SpeedLevel = 7; },
     [](PlayWorld& p) { EXPECT_EQ(p.V().SpeedLevel, 0); }},
    {"5_extra_life", 5, [](PlayWorld& p) { p.V().Lives = 2; },
     [](PlayWorld& p) { EXPECT_EQ(p.V().Lives, 3); }},
    {"6_shorter_bar", 6, [](PlayWorld& p) { p.V().BarType = 1; },
     [](PlayWorld& p) { EXPECT_EQ(p.V().BarType, 0); }},
    {"6_at_type_0_nothing", 6, [](PlayWorld& p) { p.V().BarType = 0; },
     [](PlayWorld& p) { EXPECT_EQ(p.V().BarType, 0); }},
    {"7_fast", 7, [](PlayWorld& p) { p.V().SpeedLevel = 2; },
     [](PlayWorld& p) { EXPECT_EQ(p.V().SpeedLevel, 10); }},
    {"8_every_ball_leaves", 8,
     [](PlayWorld& p) {
         // Item 8 removes the balls whatever their kinds.
         Balls(p, {0, 1, 2});
     },
     [](PlayWorld& p) {
         EXPECT_EQ(p.V().LastBall, -1);
         EXPECT_EQ(p.V().SpeedLevel, 10);
     }},
};

// Each case first resets score, bar type 1 and a single kind-0 ball, so that nothing carries over
// from the previous case.
TEST_F(ItemFixture, EffectsOfTheNineItemsAnd100Points)
{
    for (const EffectCase& c : kEffects) {
        SCOPED_TRACE(c.name);
        P.V().Score = 0;
        P.V().BarType = 1;
        Balls(P, {0});
        c.setup(P);
        // The catch uses the bar as it stands after the bar step; a wider bar still covers x 100.
        Fall(c.item, 100, 390);
        P.Steps.UpdateBarAndItem();
        EXPECT_EQ(P.V().ItemFalling, 0);
        EXPECT_EQ(P.V().Score, 100);
        c.check(P);
    }
}

TEST_F(ItemFixture, Item8EndsTheFrameInAMissWithSeveralBalls)
{
    Balls(P, {0, 0, 0});
    P.V().Lives = 3;
    // A single scripted random draw of 0.0 is queued for the frame.
    P.W->Rng.Script({0.0});
    // The bar moves to the pointer (100, 400) in the first frame and catches the item there.
    Fall(8, 100, 380);
    P.Steps.RunGameLoop();
    // Three balls were in play, but item 8 removes them all at once, so the frame ends as a miss
    // costing one life.
    EXPECT_EQ(P.V().GameState, Missed);
    EXPECT_EQ(P.V().Lives, 2);
    EXPECT_EQ(P.V().LastBall, -1);
}

TEST_F(ItemFixture, PiercingLostBallFallsOutAgainNextFrame)
{
    // Ball 0 falls out in this frame; ball 1 stays. Item 1 is caught in the same frame.
    P.SetBall(0, 300, 437, 0, 3, 0);
    P.SetBall(1, 200, 200, 1, -2, 0);
    P.V().LastBall = 1;
    Fall(1, 100, 390);
    P.G.Tick();
    ASSERT_EQ(P.V().LastBall, 1);
    // After the first tick ball 0 is lost, yet it is still counted up to LastBall 1, and item 1
    // has turned it piercing.
    EXPECT_EQ(P.V().Balls[0].Kind, 2);
    EXPECT_EQ(P.V().Balls[1].Kind, 0);
    P.G.Tick();
    // In the second tick the piercing ball falls out again and ball 1 moves down into slot 0: its
    // x goes 200 to 201 to 202 over the two ticks at dx 1.
    ASSERT_EQ(P.V().LastBall, 0);
    EXPECT_EQ(P.V().Balls[0].Kind, 0);
    EXPECT_EQ(P.V().Balls[0].X, 202);
}

TEST_F(ItemFixture, ItemTypeOutOfRangeIsHarmless)
{
    // An item type past the table has an empty box and no effect: caught at the bar's
    // corner it gives its 100 points and changes nothing else.
    P.V().Lives = 3;
    // At y 398 the item overlaps the bar at its corner.
    Fall(40, 100, 398);
    P.G.Tick();
    EXPECT_EQ(P.V().ItemFalling, 0);
    EXPECT_EQ(P.V().Score, 100);
    EXPECT_EQ(P.V().Lives, 3);
    EXPECT_EQ(P.V().BarType, 1);
    // LastBall 0 is the single ball served in SetUp, so no ball was added or removed.
    EXPECT_EQ(P.V().LastBall, 0);
}

}  // namespace
}  // namespace qx::test
