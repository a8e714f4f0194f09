// A long scripted game on the default stage set: a player keeps the bar under the ball,
// every state is clicked through, and the invariants are checked after every frame.

#include "PlayWorld.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace qx::test {
namespace {

std::string LongRunStageFile()
{
    std::string basic = std::string(QX_SOURCE_DIR) + "/assets/BASIC.DAT";
    return std::filesystem::exists(basic) ? basic : PlayData("play.dat");
}

TEST(PlayLongRun, HundredThousandFramesKeepTheInvariants)
{
    constexpr int64_t kFrames = 100000;
    PlayWorld p(LongRunStageFile());
    p.Start();
    ASSERT_GT(p.M().ScreenCount, 0) << p.W->Set.StageFile;

    uint32_t lcg = 12345;
    int64_t checked = 0, stages = 0, misses = 0, items = 0;
    int16_t lastState = -1;
    std::string failure;
    auto fail = [&](int64_t frame, const std::string& what) {
        if (failure.empty()) failure = "frame " + std::to_string(frame) + ": " + what;
    };
    p.Host.OnStageDialog = [&] {  // start anywhere up to the record
        p.M().CurScreen = static_cast<int16_t>(lcg % static_cast<uint32_t>(p.W->Set.ClearRecord + 1));
    };
    p.Host.OnFrame = [&](int64_t frame) {
        const GameVars& v = p.V();
        const StageModel& m = p.M();
        ++checked;
        if (v.LastBall < -1 || v.LastBall > 5) fail(frame, "LastBall " + std::to_string(v.LastBall));
        for (int i = 0; i <= v.LastBall && i <= 8; ++i) {
            const Ball& b = v.Balls[i];
            if (b.Kind < -1 || b.Kind > 2) fail(frame, "ball kind");
            // In play a ball stays between the walls (a step can overshoot by its speed).
            if (b.Kind >= 0 && (b.X < 24 || b.X > 456 || b.Y < 24 || b.Y > 438))
                fail(frame,
                     "ball " + std::to_string(i) + " at " + std::to_string(b.X) + "," + std::to_string(b.Y));
        }
        int32_t broken = 0;
        for (int j = 1; j <= m.BlockCount; ++j) broken += m.Blocks[j].Type < 0;
        if (v.GameState == Playing && (broken != v.BrokenCount || v.BlocksToBreak != m.BlockCount))
            fail(frame, "block counts");
        if (v.SpeedLevel < 0 || v.SpeedLevel > 10) fail(frame, "SpeedLevel");
        if (v.BarType < 0 || v.BarType > 5) fail(frame, "BarType");
        if (v.ItemFalling != 0 && (v.ItemType < 0 || v.ItemType > 8)) fail(frame, "ItemType");
        if (v.BarX < 32 || v.BarY < 360 || v.BarY > 441) fail(frame, "bar outside its zone");
        if (m.CurScreen < 0 || m.CurScreen > m.ScreenCount) fail(frame, "CurScreen");
        if (v.GameState != lastState) {
            stages += v.GameState == ScreenCleared || v.GameState == AllCleared;
            misses += v.GameState == Missed || v.GameState == GameOver;
            lastState = v.GameState;
        }
        items += v.ItemFalling != 0;
        // The player: the bar's centre under ball 0, off by a varying few pixels so the
        // angles change; now and then a random position instead, and now and then the
        // player looks away for a while so that balls are lost too.
        lcg = lcg * 1103515245u + 12345u;
        bool away = frame % 3000 >= 2800;
        if (v.LastBall >= 0 && !away) {
            int off = static_cast<int>((lcg >> 16) % 41) - 20;
            if ((lcg >> 8) % 97 == 0) off = static_cast<int>((lcg >> 12) % 400) - 200;
            int x = static_cast<int>(v.Balls[0].X) + 4 - 24 + off;
            p.Host.At(frame, {InputEvent::Move, x, 416});
        }
    };
    p.Host.MaxFrames = kFrames;
    while (!p.Host.Closing()) {
        p.G.AREA_Click();  // go on from every state: start, serve, next stage, title
        if (p.V().GameState != Playing) p.Host.DoEvents();  // one idle dispatch between
    }
    EXPECT_EQ(failure, "");
    EXPECT_GE(checked, kFrames);
    EXPECT_EQ(p.Host.Area.OutOfBounds + p.Host.Board.OutOfBounds + p.Host.Other.OutOfBounds, 0);
    EXPECT_GT(stages, 0);
    EXPECT_GT(misses, 0);
    EXPECT_GT(items, 0);
    std::printf("long run: %lld frames, %lld stage clears, %lld misses, %lld item frames\n",
                static_cast<long long>(checked), static_cast<long long>(stages),
                static_cast<long long>(misses), static_cast<long long>(items));
    RecordProperty("stages_cleared", static_cast<int>(stages));
    RecordProperty("misses", static_cast<int>(misses));
}

}  // namespace
}  // namespace qx::test
