// Reading the generated 1,024-bank MIDNAM document (131,072 patches) as a whole process:
// `ondrelle-cli info` against expat's own checker `xmlwf` on the same file, in the same run
// (goal: at most 1.5x), and the reader's peak memory against the file's size (goal: at most 3x).
// Times are wall-clock per process, from spawn to exit; memory is the child's peak resident set.
#include "BenchRatios.h"
#include "MidnamDocument.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string generate(int banks) {
    return ondrelle::bench::midnamDocument(banks);
}

struct Document {
    fs::path dir = fs::temp_directory_path() / ("ondrelle-bench-process-" + std::to_string(::getpid()));
    fs::path file = dir / "Bench Gen.midnam";
    std::uintmax_t size = 0;
    Document() {
        fs::create_directories(dir);
        std::ofstream(file, std::ios::binary) << generate(1024);
        size = fs::file_size(file);
    }
    ~Document() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Document& document() {
    static Document d;
    return d;
}

/// Runs the program to its end with its output to /dev/null; false when it cannot run or fails.
/// A forked child (not a vfork'd one, which would report this program's peak) starts from this
/// program's current resident set, a few megabytes, and exec leaves only its own.
bool runOnce(const std::vector<std::string>& argv, double& seconds, long& peakKB) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakKB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Every process's wall time and peak, by program, for the summary after the table.
struct Samples {
    std::vector<double> seconds;
    std::vector<long> peakKB;
};
std::map<std::string, Samples>& samples() {
    static std::map<std::string, Samples> s;
    return s;
}

void runProcess(benchmark::State& state, const std::vector<std::string>& argv, const std::string& label) {
    long peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        long kb = 0;
        if (!runOnce(argv, seconds, kb)) {
            state.SkipWithError(("could not run " + argv[0]).c_str());
            return;
        }
        state.SetIterationTime(seconds);
        peak = std::max(peak, kb);
        samples()[label].seconds.push_back(seconds);
        samples()[label].peakKB.push_back(kb);
    }
    state.counters["peak_MB"] = double(peak) / 1024.0;
    state.counters["peak_per_size"] = double(peak) * 1024.0 / double(document().size);
}

void BM_Xmlwf(benchmark::State& state) {
    runProcess(state, {"xmlwf", document().file.string()}, "xmlwf");
}

void BM_CliInfo(benchmark::State& state) {
    runProcess(state, {OD_CLI_PATH, "info", document().file.string()}, "ondrelle-cli info");
}

BENCHMARK(BM_Xmlwf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7);
BENCHMARK(BM_CliInfo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7);

template <class T> T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? T() : v[v.size() / 2];
}

/// Medians and ranges of every process run, and the two ratios of the goals, all from this run.
void printSummary() {
    const auto& all = samples();
    const auto base = all.find("xmlwf");
    const auto cli = all.find("ondrelle-cli info");
    if (base == all.end() || cli == all.end() || base->second.seconds.empty() || cli->second.seconds.empty())
        return;
    const double size = double(document().size);
    std::printf("\nEvery process of this run (median, range):\n");
    for (const auto* s : {&*base, &*cli}) {
        const auto& [t, kb] = s->second;
        std::printf("  %-18s wall %7.1f ms (%.1f-%.1f), peak %6.1f MB (%.1f-%.1f) = %.2fx the file\n",
                    s->first.c_str(), median(t) * 1e3, *std::min_element(t.begin(), t.end()) * 1e3,
                    *std::max_element(t.begin(), t.end()) * 1e3, double(median(kb)) / 1024.0,
                    double(*std::min_element(kb.begin(), kb.end())) / 1024.0,
                    double(*std::max_element(kb.begin(), kb.end())) / 1024.0,
                    double(median(kb)) * 1024.0 / size);
    }
    std::printf("  wall, ondrelle-cli info / xmlwf: %.2fx (goal <= 1.5)\n",
                median(cli->second.seconds) / median(base->second.seconds));
    // On a shared machine the load changes between the two benchmarks; runs taken in turns see the
    // same load, so the ratio of each pair is the steadier figure.
    std::vector<double> pairs;
    for (int i = 0; i < 15; ++i) {
        double xml = 0, info = 0;
        long kb = 0;
        if (!runOnce({"xmlwf", document().file.string()}, xml, kb) ||
            !runOnce({OD_CLI_PATH, "info", document().file.string()}, info, kb) || xml <= 0)
            break;
        pairs.push_back(info / xml);
    }
    if (!pairs.empty())
        std::printf("  wall, the same taken in turns (%zu pairs): %.2fx (%.2f-%.2f)\n", pairs.size(),
                    median(pairs), *std::min_element(pairs.begin(), pairs.end()),
                    *std::max_element(pairs.begin(), pairs.end()));
    std::printf("  peak, ondrelle-cli info / file size: %.2fx (goal <= 3)\n",
                double(median(cli->second.peakKB)) * 1024.0 / size);
}

} // namespace

int main(int argc, char** argv) {
    std::printf("document: %s, %ju bytes\n", document().file.c_str(), document().size);
    const int rc = ondrelle::bench::runWithRatios(
        argc, argv, "BM_Xmlwf", "ondrelle-cli info against xmlwf (goal <= 1.5x; peak_per_size goal <= 3)");
    printSummary();
    return rc;
}
