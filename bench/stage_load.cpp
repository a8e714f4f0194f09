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

std::string Key3(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", i);
    return buf;
}

struct MaxStageFile {
    fs::path folder;
    std::string path;
    std::vector<std::pair<std::string, std::string>> keys;  // every read of a full load, in order

    MaxStageFile()
    {
        folder = fs::temp_directory_path() / ("qx-bench-load-" + std::to_string(getpid()));
        fs::create_directories(folder);
        path = (folder / "MAX.DAT").string();
        std::ofstream o(path, std::ios::binary);
        auto key = [&](const std::string& s, const std::string& k) { keys.emplace_back(s, k); };
        o << "[Setting]\r\nName=Maximum\r\nImageFile=*NoData*\r\n";
        key("Setting", "Name");
        key("Setting", "ImageFile");
        o << "[Item]\r\n";
        for (int i = 0; i < kItemRowsLoaded; ++i) {
            o << "Info" << i << "=32,32,32,32,0,416,32,416,10\r\n";
            key("Item", "Info" + std::to_string(i));
        }
        o << "[Tile]\r\nBLTileCount=21\r\nBGTileCount=21\r\n";
        key("Tile", "BLTileCount");
        for (int i = 0; i <= kTileMax; ++i) {
            o << "BLTile" << i << "=" << 16 * i << ",0\r\nBGTile" << i << "=" << 16 * i << ",16\r\n";
            key("Tile", "BLTile" + std::to_string(i));
        }
        key("Tile", "BGTileCount");
        for (int i = 0; i <= kTileMax; ++i) key("Tile", "BGTile" + std::to_string(i));
        o << "[Ball]\r\n";
        for (int i = 0; i <= kBallTypeMax; ++i) {
            o << "Info" << i << "=8,8,6,6,0,64,8,64,16,64,24,64\r\n";
            key("Ball", "Info" + std::to_string(i));
        }
        o << "[Bar]\r\n";
        for (int i = 0; i <= kBarTypeMax; ++i) {
            o << "Info" << i << "=64,16,64,8,0,80,0,96,64,80,64,96\r\n";
            key("Bar", "Info" + std::to_string(i));
        }
        o << "[Block]\r\nCount=101\r\n";
        key("Block", "Count");
        for (int i = 0; i <= kBlockTypeMax; ++i) {
            o << "Info" << i << "=16,16,16,16,0,112,0,128,10," << 1 + i % 3 << ",0,0\r\n";
            key("Block", "Info" + std::to_string(i));
        }
        o << "[Screen]\r\nCount=100\r\n";
        key("Screen", "Count");
        for (int s = 0; s <= kScreenMax; ++s) {
            o << Key3(s) << "=Stage " << s << "\r\n";
            key("Screen", Key3(s));
        }
        for (int s = 0; s <= kScreenMax; ++s) {
            const std::string name = "Stage " + std::to_string(s);
            o << "[" << name << "]\r\nCount=840\r\n";
            key(name, "Count");
            for (int i = 1; i <= kBlockMax; ++i) {
                o << Key3(i) << "=" << Key3((i - 1) % 30) << "," << Key3((i - 1) / 30) << "," << (i + s) % 101
                  << ",\r\n";
                key(name, Key3(i));
            }
        }
    }
    ~MaxStageFile()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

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

BENCHMARK(BM_LoadAllStages_Cached)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_SampleKeys_Uncached)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
    benchmark::Shutdown();
    return 0;
}
