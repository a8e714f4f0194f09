// Saving one full stage (840 blocks) into a maximum-size stage file (101 stages of 840
// blocks): the editor's save as one atomic WriteProfileStrings batch, against one
// WriteProfileString per key, each of which rewrites the whole file as the old call did.
//
// The per-key baseline is too slow to run in full, so it writes an evenly spread sample of
// the stage's block rows once; its time per key times the 840 block rows is the estimate.
// The save's three other keys are left out of the estimate (two of them do not change, and
// an unchanged key is not written), so the baseline is, if anything, underestimated.

#include "common/Func.h"
#include "common/StageLoader.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>

namespace qx {
namespace {

namespace fs = std::filesystem;

constexpr int kStage = 50;

struct SaveSetup {
    fs::path folder;
    std::string path;
    std::unique_ptr<StageModel> model = std::make_unique<StageModel>();

    SaveSetup()
    {
        folder = fs::temp_directory_path() / ("qx-bench-save-" + std::to_string(getpid()));
        fs::create_directories(folder);
        path = (folder / "MAX.DAT").string();
        std::ofstream o(path, std::ios::binary);
        o << "[Setting]\r\nName=Maximum\r\nImageFile=*NoData*\r\n[Block]\r\nCount=101\r\n";
        for (int i = 0; i <= kBlockTypeMax; ++i) o << "Info" << i << "=16,16,16,16,0,112,0,128,10,1,0,0\r\n";
        o << "[Screen]\r\nCount=100\r\n";
        char key[16];
        for (int s = 0; s <= kScreenMax; ++s) {
            std::snprintf(key, sizeof key, "%03d", s);
            o << key << "=Stage " << s << "\r\n";
        }
        for (int s = 0; s <= kScreenMax; ++s) {
            o << "[Stage " << s << "]\r\nCount=840\r\n";
            for (int i = 1; i <= kBlockMax; ++i) {
                BlockCell b{16.0f * ((i - 1) % 30), 16.0f * ((i - 1) / 30),
                            static_cast<int16_t>((i + s) % 100), 1};
                std::snprintf(key, sizeof key, "%03d", i);
                o << key << "=" << FormatBlockRow(b) << "\r\n";
            }
        }
        o.close();
        LoadStageFile(*model, path);
        model->CurScreen = kStage;
        LoadScreenBlocks(*model, path, nullptr);
    }
    ~SaveSetup()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Every block changes type, so every row of the save differs from the file.
    void ChangeEveryBlock()
    {
        for (int i = 1; i <= kBlockMax; ++i) {
            BlockCell& b = model->Blocks[static_cast<size_t>(i)];
            b.Type = static_cast<int16_t>((b.Type + 1) % 100);
        }
    }
};

SaveSetup& Setup()
{
    static SaveSetup s;
    return s;
}

void BM_SaveStage_Batch(benchmark::State& state)
{
    SaveSetup& s = Setup();
    if (s.model->BlockCount != kBlockMax) state.SkipWithError("the stage did not load");
    for (auto _ : state) {
        s.ChangeEveryBlock();
        std::string error;
        if (!WriteProfileStrings(s.path, StageScreenWrites(*s.model), &error))
            state.SkipWithError(error.c_str());
    }
    state.counters["keys"] = kBlockMax + 3;
}

constexpr size_t kSample = 24;

void BM_SampleKeys_PerKeyWrite(benchmark::State& state)
{
    SaveSetup& s = Setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.ChangeEveryBlock();
        const std::vector<ProfileWrite> writes = StageScreenWrites(*s.model);
        state.ResumeTiming();
        // writes[0] is "Count"; the block rows are writes[1..840].
        for (size_t k = 0; k < kSample; ++k) {
            const ProfileWrite& w = writes[1 + k * (kBlockMax / kSample)];
            if (WriteProfileString(w.Section, w.Key, w.Value, s.path) == 0)
                state.SkipWithError("a write failed");
        }
    }
    state.counters["keys"] = kSample;
}

BENCHMARK(BM_SaveStage_Batch)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_SampleKeys_PerKeyWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace qx

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    qx::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double batch = reporter.Find("BM_SaveStage_Batch");
    const double sample = reporter.Find("BM_SampleKeys_PerKeyWrite");
    if (batch > 0 && sample > 0) {
        const double perKey = sample / static_cast<double>(qx::kSample);
        const double estimate = perKey * qx::kBlockMax;
        std::printf("\nsave of one stage, one batch:  %.1f ms for %d keys\n", batch * 1e3, qx::kBlockMax + 3);
        std::printf("baseline, one write per key:   %.2f ms per key (%zu sampled) x %d block rows = %.2f s\n",
                    perKey * 1e3, qx::kSample, qx::kBlockMax, estimate);
        std::printf("ratio: %.0fx (target >= 50x)\n", estimate / batch);
    }
    benchmark::Shutdown();
    return 0;
}
