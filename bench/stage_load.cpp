// Loading a maximum-size stage file (101 block types, stages 0..100 with 840 blocks each):
// the loaders over the cached profile reader, against the same key reads through the
// baseline reader that reads and parses the whole file for every key, as the old call did.
//
// The baseline is far too slow to run in full (one parse of a 1.4 MB file per key, 85,208
// keys), so it reads an evenly spread sample of the keys once; its time per key times the
// number of keys is the estimate it is compared with. The ratio is printed at the end.

#include "common/Func.h"
#include "common/Numbers.h"
#include "common/Profile.h"
#include "common/StageLoader.h"

#include "bench/MaxStageFile.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>

namespace qx {
namespace {

namespace fs = std::filesystem;

using bench::Key3;
using bench::MaxStageFile;

const MaxStageFile& File()
{
    static const MaxStageFile f;
    return f;
}

// What the game does with a stage file: the whole file, then every stage's blocks.
void BM_LoadAllStages_Cached(benchmark::State& state)
{
    const MaxStageFile& f = File();
    auto m = std::make_unique<StageModel>();
    for (auto _ : state) {
        ClearProfileCache();  // every load parses the file once, as a fresh program would
        if (LoadStageFile(*m, f.path) != kStageLoaded) state.SkipWithError("the file did not load");
        for (int s = 0; s <= kScreenMax; ++s) {
            m->CurScreen = static_cast<int16_t>(s);
            if (LoadScreenBlocks(*m, f.path, nullptr) != kStageLoaded || m->BlockCount != kBlockMax)
                state.SkipWithError("a stage did not load");
        }
        benchmark::DoNotOptimize(m->Blocks[kBlockMax]);
    }
    state.counters["keys"] = static_cast<double>(f.keys.size());
}

constexpr size_t kSample = 48;

// The same reads through the re-reading baseline, for an evenly spread sample of keys; each
// value goes through GetField and Val as the loader's would.
void BM_SampleKeys_Uncached(benchmark::State& state)
{
    const MaxStageFile& f = File();
    const size_t stride = f.keys.size() / kSample;
    for (auto _ : state) {
        double sum = 0;
        for (size_t k = 0; k < kSample; ++k) {
            const auto& [section, key] = f.keys[k * stride];
            const std::string v = ReadProfileStringUncached(section, key, "", f.path);
            sum += Val(GetField(v, 1, ","));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["keys"] = static_cast<double>(kSample);
}

// The maximum-size file with its modification time an hour in the past or in the future.
const std::string& TimedCopy(bool future)
{
    static const std::string copies[2] = {File().path + ".past.dat", File().path + ".future.dat"};
    static const bool made = [] {
        for (int i = 0; i < 2; ++i) {
            fs::copy_file(File().path, copies[i], fs::copy_options::overwrite_existing);
            const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + (i == 1 ? 3600 : -3600), 0}};
            utimensat(AT_FDCWD, copies[i].c_str(), times, 0);
        }
        return true;
    }();
    (void)made;
    return copies[future ? 1 : 0];
}

// Every stage of the file, as the game reads them at each stage start (the file loaded once).
void ReadEveryStage(benchmark::State& state, bool future)
{
    const std::string& path = TimedCopy(future);
    auto m = std::make_unique<StageModel>();
    if (LoadStageFile(*m, path) != kStageLoaded) state.SkipWithError("the file did not load");
    for (auto _ : state) {
        for (int s = 0; s <= kScreenMax; ++s) {
            m->CurScreen = static_cast<int16_t>(s);
            if (LoadScreenBlocks(*m, path, nullptr) != kStageLoaded || m->BlockCount != kBlockMax)
                state.SkipWithError("a stage did not load");
        }
        benchmark::DoNotOptimize(m->Blocks[kBlockMax]);
    }
}

void BM_ReadEveryStage_PastTime(benchmark::State& state) { ReadEveryStage(state, false); }
void BM_ReadEveryStage_FutureTime(benchmark::State& state) { ReadEveryStage(state, true); }

BENCHMARK(BM_LoadAllStages_Cached)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_SampleKeys_Uncached)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ReadEveryStage_PastTime)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_ReadEveryStage_FutureTime)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

}  // namespace
}  // namespace qx

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    qx::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double cached = reporter.Find("BM_LoadAllStages_Cached");
    const double sample = reporter.Find("BM_SampleKeys_Uncached");
    if (cached > 0 && sample > 0) {
        const double keys = static_cast<double>(qx::File().keys.size());
        const double perKey = sample / static_cast<double>(qx::kSample);
        const double estimate = perKey * keys;
        std::printf("\nfull load, cached reader:      %.1f ms for %.0f key reads\n", cached * 1e3, keys);
        std::printf("baseline, re-read per key:     %.2f ms per key (%zu sampled) x %.0f keys = %.1f s\n",
                    perKey * 1e3, qx::kSample, keys, estimate);
        std::printf("ratio: %.0fx (target >= 100x)\n", estimate / cached);
    }
    const double past = reporter.Find("BM_ReadEveryStage_PastTime");
    const double future = reporter.Find("BM_ReadEveryStage_FutureTime");
    if (past > 0 && future > 0) {
        std::printf("\nevery stage, file time an hour ago:   %.1f ms\n", past * 1e3);
        std::printf("every stage, file time an hour ahead: %.1f ms\n", future * 1e3);
        std::printf("ratio future/past: %.2fx (target <= 1.5x)\n", future / past);
    }
    benchmark::Shutdown();
    return 0;
}
