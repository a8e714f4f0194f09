// One frame of play: the worst case (6 balls scanning 840 blocks, every ball repainting a
// block, an item falling, the score board redrawn) as a share of 3 ms, the shortest frame
// delay the game sleeps (Speed 0 at SpeedLevel 10 gives 0; Speed 2 gives 6 ms), and the
// pixels one ordinary frame presents as a share of the 480 x 440 field.
//
// BM_WindowFrame/f is the real path at factor f: the game's own loop in the real window on
// Qt's offscreen platform (frame work, drawing, the present through Qt's painting, the event
// dispatch), with a player keeping the bar under the ball; it gives the cost of an
// ordinary frame as a share of 3 ms and the screen pixels presented per frame against the
// whole window.
//
// The stage file for ordinary play is BASIC.DAT beside the build's programs, or the file
// named by QX_BENCH_STAGE.

#include "common/Func.h"
#include "game/play/HeadlessGame.h"
#include "game/render/qt/QtPictureReader.h"
#include "game/render/qt/QtTextPainter.h"
#include "game/window/QtHost.h"
#include "game/window/frmMain.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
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

int64_t ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

int64_t RegionPixels(const QRegion& r)
{
    int64_t n = 0;
    for (const QRect& q : r) n += int64_t{q.width()} * q.height();
    return n;
}

// The game's loop in the window at factor state.range(0), Speed -10 so that it never sleeps:
// every frame is work, drawing, present and event dispatch. Only ordinary frames count:
// the time from one event dispatch of play to the next, without serves, reveals and
// message screens in between.
void BM_WindowFrame(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    std::string folder = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    WriteProfileStrings(WithBackslash(folder) + "Quarx.ini", {{"Setting", "File", StageFile()},
                                                              {"Setting", "Speed", "-10"},
                                                              {"Display", "Scale", std::to_string(factor)}});
    constexpr int64_t kFrames = 20000;
    int64_t frames = 0, pixels = 0;
    double us = 0, cpuUs = 0;
    for (auto _ : state) {
        World world;
        world.AppFolder = folder;
        world.Seed = 7;
        QtPictureReader pictures;
        QtTextPainter text;
        game_window::frmMain form(world, pictures);
        game_window::QtHost host(form, world, pictures);
        Game game(world, host, text, pictures);
        game_window::GameFormEvents events(game);
        form.SetEvents(&events);
        game.StartUp();
        form.show();
        while (!form.windowHandle()->isExposed()) QCoreApplication::processEvents();
        if (form.Scale().Factor() != factor) {
            state.SkipWithError("the screen does not hold the factor");
            break;
        }
        game.Form_Load();

        // The player: runs in every event dispatch of the loop.
        QElapsedTimer clock;
        clock.start();
        int64_t last = -1;  // time of the previous dispatch in ordinary play, or -1
        int64_t lastCpu = 0;
        GameVars& v = world.Vars;
        QTimer player;
        player.setInterval(0);
        QObject::connect(&player, &QTimer::timeout, [&] {
            const int64_t now = clock.nsecsElapsed();
            const int64_t cpu = ThreadCpuNs();
            const int64_t painted =
                RegionPixels(form.AREA()->Painted()) + RegionPixels(form.ScoreBord()->Painted());
            form.AREA()->ResetPainted();
            form.ScoreBord()->ResetPainted();
            if (v.GameState != Playing || v.LastBall < 0) {
                last = -1;
                return;
            }
            // A frame that broke the last block ends in a message screen: not ordinary.
            if (last >= 0 && v.BrokenCount != v.BlocksToBreak) {
                us += static_cast<double>(now - last) / 1000.0;
                cpuUs += static_cast<double>(cpu - lastCpu) / 1000.0;
                pixels += painted;
                ++frames;
            }
            last = now;
            lastCpu = cpu;
            const float x = v.Balls[0].X + 4 - 24 + static_cast<float>(frames % 23) - 11;
            game.AREA_MouseMove(0, 0, x, 416);
            if (frames >= kFrames) form.close();
        });
        player.start();
        // Each click at a message screen serves or starts again; the loop runs inside.
        while (!form.Closing()) {
            last = -1;
            game.AREA_Click();
            QCoreApplication::processEvents();
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (frames == 0) return;
    // The processor time is the frame's cost; the wall time also holds whatever else the
    // machine ran meanwhile.
    const double perFrame = cpuUs / static_cast<double>(frames);
    const double px = static_cast<double>(pixels) / static_cast<double>(frames);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frame_cpu_us"] = perFrame;
    state.counters["frame_wall_us"] = us / static_cast<double>(frames);
    state.counters["share_of_3ms_%"] = perFrame / 3000.0 * 100.0;
    state.counters["pixels_per_frame"] = px;
    state.counters["share_of_window_%"] = px / (640.0 * 453.0 * factor * factor) * 100.0;
}
BENCHMARK(BM_WindowFrame)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The real window without a display, on a screen that holds 3x.
    const std::string config = (std::filesystem::temp_directory_path() / "qxbench-screen.json").string();
    if (FILE* f = std::fopen(config.c_str(), "w")) {
        std::fputs(
            "{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": 2560, "
            "\"height\": 1600, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}",
            f);
        std::fclose(f);
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(config.c_str());
    return 0;
}
