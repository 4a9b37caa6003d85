#pragma once
// The benchmarks report their figures as ratios against a baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace ondrelle::bench {

/// Prints the usual table, then each benchmark's median as a multiple of the baseline's median,
/// with its median time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(std::string baseline, std::string heading)
        : baseline_(std::move(baseline))
        , heading_(std::move(heading)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[r.run_name.function_name] = {r.GetAdjustedRealTime(),
                                                      benchmark::GetTimeUnitString(r.time_unit)};
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto base = medians_.find(baseline_);
        if (base == medians_.end() || base->second.first <= 0) return;
        std::printf("\n%s:\n", heading_.c_str());
        for (const auto& [name, t] : medians_)
            if (name != base->first)
                std::printf("  %-30s %9.3fx  (%.3f %s)\n", name.c_str(), t.first / base->second.first,
                            t.first, t.second.c_str());
    }

private:
    std::string baseline_;
    std::string heading_;
    std::map<std::string, std::pair<double, std::string>> medians_;
};

/// The main of a benchmark program reporting ratios to `baseline`.
inline int runWithRatios(int argc, char** argv, std::string baseline, std::string heading) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(baseline), std::move(heading));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace ondrelle::bench
