#pragma once
// A headless game world for the play tests: a temporary program folder whose Quarx.ini
// points at a stage file, a scripted host, a text painter that records lines, a fixed seed.

#include "common/Func.h"
#include "game/play/HeadlessGame.h"

#include <string>

namespace qx {

// The private steps of the game, one by one, for tests that drive a single step.
struct GameSteps {
    Game& G;
    void ToggleMouseCapture() { G.ToggleMouseCapture(); }
    void RunGameLoop() { G.RunGameLoop(); }
    void PrepareStage() { G.PrepareStage(); }
    void RevealField() { G.RevealField(); }
    void StepBall(int16_t i) { G.StepBall(i); }
    void MoveItem() { G.MoveItem(); }
    void KeyNudge() { G.KeyNudge(); }
    void UpdateBarAndItem() { G.UpdateBarAndItem(); }
    void RemoveLostBalls() { G.RemoveLostBalls(); }
    void ShowMiss() { G.ShowMiss(); }
    void ShowStageClear() { G.ShowStageClear(); }
    int FrameDelay() const { return G.FrameDelay(); }
};

}  // namespace qx

namespace qx::test {

inline std::string PlayData(const std::string& name) { return std::string(QX_TEST_DATA) + "/play/" + name; }

struct PlayWorld : HeadlessGame {
    GameSteps Steps{G};

    explicit PlayWorld(const std::string& stageFile = PlayData("play.dat"), int speed = 2)
        : HeadlessGame(HeadlessOptions{stageFile, speed, 1, {}})
    {
    }
    // A stage ready to tick, as the click at the title leaves it, without running the loop.
    void Serve()
    {
        Start();
        G.ServeStage();
    }
    // Gives the blank sheet distinct pixels so that tiles, blocks and sprites show.
    void PatternSheet()
    {
        Surface& pic = W->Surf.pic;
        for (int y = 0; y < pic.Height(); ++y)
            for (int x = 0; x < pic.Width(); ++x)
                pic.Bits()[y * pic.Width() + x] =
                    static_cast<uint32_t>((x * 7 + y * 13) * 0x010203) & 0xFFFFFFu;
    }
    GameVars& V() { return W->Vars; }
    StageModel& M() { return W->Model; }
    // Removes every block so ball tests see only what they place.
    void ClearBlocks() { M().BlockCount = 0; }
    int16_t AddBlock(float col, float row, int16_t type)
    {
        int16_t j = ++M().BlockCount;
        M().Blocks[j] = BlockCell{col * 16, row * 16, type, M().BlockTypes[type].Hits()};
        return j;
    }
    void SetBall(int16_t i, float x, float y, float dx, float dy, int16_t kind = 0)
    {
        V().Balls[i] = Ball{x, y, kind};
        V().BallVel[i] = BallVelocity{dx, dy};
        if (V().LastBall < i) V().LastBall = i;
    }
};

}  // namespace qx::test
