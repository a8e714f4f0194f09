#pragma once
// Keeps the seconds per iteration of every benchmark run, so that a program can print the
// ratio of two runs measured in the same process.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace qx {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    // Seconds per iteration of the run whose name starts with prefix, or -1.
    double Find(const std::string& prefix) const
    {
        for (const auto& [name, s] : seconds)
            if (name.rfind(prefix, 0) == 0) return s;
        return -1;
    }
};

}  // namespace qx
