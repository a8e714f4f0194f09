// The configuration dialog's stage-file list over 16 large stage files (1.45 MB each, the
// largest the model can hold): the process's memory after listing against before, with the
// game's own stage file and settings file already read, as when the dialog opens.

#include "common/Func.h"
#include "common/Profile.h"
#include "game/play/Config.h"

#include "bench/MaxStageFile.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace qx {
namespace {

constexpr int kFiles = 16;

const bench::MaxStageFile& Folder()
{
    static const bench::MaxStageFile f = [] {
        bench::MaxStageFile m("list");
        for (int i = 1; i < kFiles; ++i)
            bench::fs::copy_file(m.path, m.folder / ("SET" + std::to_string(i) + ".DAT"));
        return m;
    }();
    return f;
}

// Resident memory of this process in bytes.
double ResidentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double before = 0, after = 0;

void BM_ListStageFiles(benchmark::State& state)
{
    const bench::MaxStageFile& f = Folder();
    for (auto _ : state) {
        const std::vector<StageFileEntry> files = ListStageFiles(f.folder.string());
        if (files.size() != kFiles) state.SkipWithError("not every file was listed");
        benchmark::DoNotOptimize(files.data());
    }
}

BENCHMARK(BM_ListStageFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace qx

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // What the game holds when the dialog opens: its stage file and settings read.
    const qx::bench::MaxStageFile& f = qx::Folder();
    const std::string ini = (f.folder / "Quarx.ini").string();
    qx::WriteProfileString("Setting", "Speed", "2", ini);
    qx::ReadProfileString("Setting", "File", "", ini);
    for (const auto& [section, key] : f.keys) qx::ReadProfileString(section, key, "", f.path);
    qx::before = qx::ResidentBytes();
    qx::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    qx::after = qx::ResidentBytes();
    std::printf("\nresident memory before listing: %.1f MB\n", qx::before / 1e6);
    std::printf("resident memory after listing %d files of %.2f MB three times: %.1f MB\n", qx::kFiles,
                static_cast<double>(qx::bench::fs::file_size(f.path)) / 1e6, qx::after / 1e6);
    std::printf("ratio after/before: %.3fx (target <= 1.10x)\n", qx::after / qx::before);
    std::printf("profile cache: %zu files, %.1f MB parsed (%.2f x the stage file)\n",
                qx::ProfileCacheUsage().Files, static_cast<double>(qx::ProfileCacheUsage().Bytes) / 1e6,
                static_cast<double>(qx::ProfileCacheUsage().Bytes) /
                    static_cast<double>(qx::bench::fs::file_size(f.path)));
    benchmark::Shutdown();
    return 0;
}
