// One frame of play: the worst case (6 balls scanning 840 blocks, every ball repainting a
// block, an item falling, the score board redrawn) as a share of 3 ms, the shortest frame
// delay the game sleeps (Speed 0 at SpeedLevel 10 gives 0; Speed 2 gives 6 ms), and the
// pixels one ordinary frame presents as a share of the 480 x 440 field.
//
// The stage file for ordinary play is BASIC.DAT beside the build's programs, or the file
// named by QX_BENCH_STAGE.

#include "common/Func.h"
#include "game/play/HeadlessGame.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace {

using namespace qx;

std::string StageFile()
{
    if (const char* env = std::getenv("QX_BENCH_STAGE")) return env;
    return WithBackslash(AppFolder()) + "../BASIC.DAT";
}

// The game at its title, over the bench's stage file.
struct BenchWorld : HeadlessGame {
    BenchWorld() : HeadlessGame(HeadlessOptions{StageFile(), std::nullopt, 7, {}}) { Start(); }
};

void SetUpWorstFrame(BenchWorld& b)
{
    StageModel& m = b.W->Model;
    GameVars& v = b.W->Vars;
    // Two 16 x 16 types that turn into each other while they survive: every hit repaints.
    SpriteDef t{};
    t.Width = t.Height = t.HitWidth = t.HitHeight = 16;
    t.SrcX = {0, 10};
    t.SrcY = {320, 30000};  // Points 10, Hits 30000
    t.MaskY = {336, 0};
    m.BlockTypes[99] = t;
    m.BlockTypes[100] = t;
    m.BlockTypes[99].MaskX = {16, 100};
    m.BlockTypes[100].MaskX = {16, 99};
    m.BlockCount = kBlockMax;
    for (int j = 1; j <= kBlockMax; ++j) {
        int c = (j - 1) % 30, r = (j - 1) / 30;
        m.Blocks[j] = BlockCell{16.0f * c, 16.0f * r, 99, 30000};
    }
    // Six resting balls, each inside one cell of row 26: a scan of ~790 blocks apiece.
    for (int16_t i = 0; i < 6; ++i) {
        v.Balls[i] = Ball{16.0f * (4 + 4 * i) + 4, 16.0f * 26 + 4, 0};
        v.BallVel[i] = BallVelocity{0, 0};
    }
    v.LastBall = 5;
    v.MouseX = 40;
    v.MouseY = 440;
    v.ItemFalling = -1;
    v.ItemType = 0;
    v.ItemX = 200;
    v.ItemY = 100;
    v.BarType = 5;
}

void BM_WorstFrame(benchmark::State& state)
{
    BenchWorld b;
    b.G.ServeStage();
    SetUpWorstFrame(b);
    int64_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b.W->Vars.ItemY = 100;  // keep the item falling
        b.G.Tick();
        if (++frames % 20000 == 0) {
            state.PauseTiming();
            for (int j = 1; j <= kBlockMax; ++j) b.W->Model.Blocks[j].Hits = 30000;
            state.ResumeTiming();
        }
    }
    auto end = std::chrono::steady_clock::now();
    double us = std::chrono::duration<double, std::micro>(end - start).count() / static_cast<double>(frames);
    state.counters["frame_us"] = us;
    state.counters["share_of_3ms_%"] = us / 3000.0 * 100.0;
    if (b.W->Vars.LastBall != 5 || b.W->Vars.ItemFalling == 0 || b.W->Vars.BrokenCount != 0)
        state.SkipWithError("the worst-case set-up did not hold");
}
BENCHMARK(BM_WorstFrame)->Unit(benchmark::kMicrosecond);

// Ordinary play on stage 1 of the stage file, with a player keeping the bar under ball 0.
// Counts only the field pixels presented by frames (not the reveal after a serve).
void BM_OrdinaryPlayPixels(benchmark::State& state)
{
    BenchWorld b;
    b.G.ServeStage();
    GameVars& v = b.W->Vars;
    int64_t frames = 0, pixels = 0;
    for (auto _ : state) {
        if (v.LastBall >= 0) {
            int x = static_cast<int>(v.Balls[0].X) + 4 - 24 + static_cast<int>(frames % 23) - 11;
            b.Host.Post({InputEvent::Move, x, 416});
        }
        int64_t before = b.Host.Area.Pixels;
        b.G.Tick();
        pixels += b.Host.Area.Pixels - before;
        ++frames;
        b.Host.DoEvents();
        // A lost ball is served again; a cleared stage starts over from stage 1.
        if (v.LastBall < 0) {
            b.G.ServeAgain();
        } else if (v.BrokenCount == v.BlocksToBreak) {
            b.G.ServeStage();
        }
    }
    double perFrame = static_cast<double>(pixels) / static_cast<double>(frames);
    state.counters["pixels_per_frame"] = perFrame;
    state.counters["share_of_field_%"] = perFrame / (480.0 * 440.0) * 100.0;
}
BENCHMARK(BM_OrdinaryPlayPixels)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
