// HiScore is reset with each game and never raised: points scored, a game over and the
// next game all leave it at 0, and the score board shows it as 0.

#include "PlayWorld.h"

#include <gtest/gtest.h>

namespace qx::test {
namespace {

TEST(PlayHiScore, NeverRaisedByPointsOrAcrossGames)
{
    PlayWorld p;
    p.Serve();
    p.M().CurScreen = 1;
    p.ClearBlocks();
    p.AddBlock(12, 27, 0);    // worth 10 points
    p.V().BlocksToBreak = 2;  // no clear: the miss ends the game
    p.V().Lives = 1;
    p.SetBall(0, 200, 436, 0, 3, 2);  // a piercing ball breaks it and falls out
    p.W->Rng.Script({0.0});
    p.Steps.RunGameLoop();
    ASSERT_EQ(p.V().BrokenCount, 1);
    ASSERT_EQ(p.V().GameState, GameOver);
    EXPECT_EQ(p.V().Score, 10);
    EXPECT_EQ(p.V().HiScore, 0);

    p.G.AREA_Click();  // back to the title
    ASSERT_EQ(p.V().GameState, Title);
    EXPECT_EQ(p.V().HiScore, 0);

    p.Host.At(p.Host.Frame() + 1, {InputEvent::CloseWindow});
    p.G.AREA_Click();  // the next game
    EXPECT_EQ(p.V().Score, 0);
    EXPECT_EQ(p.V().HiScore, 0);
}

}  // namespace
}  // namespace qx::test
