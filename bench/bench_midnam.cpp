// MIDNAM reading and writing on generated documents of 16, 128 and 1,024 banks of 128 patches.
// Reported against baselines measured in the same run:
//   read / bare parse  reading into the model (post-processing included) against expat with
//                      empty handlers on the same bytes (goal: at most 3)
//   write / read       writing the text against reading it (goal: at most 1)
//   peak / size        the most memory held while reading the largest document, against its size
//                      (allocations and the program's own anonymous mappings)
#include "MidnamDocument.h"
#include "app/OpenDevice.h"
#include "midi/GlobalPrefs.h"
#include "midnam/MidnamReader.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Defaults.h"
#include "util/Settings.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

using namespace ondrelle;

// --- memory accounting: every allocation of the program counts ---------------------------------

namespace {
// The bench runs on one thread; plain counters keep the accounting from weighing on the reads it
// measures (expat's own allocations do not pass through here, the model's do).
std::size_t gLive = 0;
std::size_t gPeak = 0;
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted(std::size_t n) {
    void* p = std::malloc(n + kHeader);
    if (!p) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    gLive += n;
    if (gLive > gPeak) gPeak = gLive;
    return static_cast<char*>(p) + kHeader;
}
void uncounted(void* p) noexcept {
    if (!p) return;
    void* base = static_cast<char*>(p) - kHeader;
    gLive -= *static_cast<std::size_t*>(base);
    std::free(base);
}
} // namespace

void* operator new(std::size_t n) {
    return counted(n);
}
void* operator new[](std::size_t n) {
    return counted(n);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}

// Memory the program maps itself, anonymously (the patch pool's large regions), counts too:
// mmap and munmap are replaced for the whole program by these, which keep the anonymous ranges
// they made. (malloc's own mappings do not come through here; its blocks are counted above.)
namespace {
struct Range {
    char* start;
    std::size_t size;
};
std::vector<Range>& anonymous() {
    static auto* ranges = new std::vector<Range>; // never destroyed: munmap may come at exit
    return *ranges;
}
} // namespace

extern "C" void* mmap(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset) {
    void* p = reinterpret_cast<void*>(::syscall(SYS_mmap, addr, length, prot, flags, fd, offset));
    if (p != MAP_FAILED && (flags & MAP_ANONYMOUS)) {
        anonymous().push_back({static_cast<char*>(p), length});
        gLive += length;
        if (gLive > gPeak) gPeak = gLive;
    }
    return p;
}

extern "C" int munmap(void* addr, std::size_t length) {
    const int r = static_cast<int>(::syscall(SYS_munmap, addr, length));
    if (r != 0) return r;
    // The part of a recorded range given back stops counting; the range keeps the rest.
    auto& ranges = anonymous();
    char* const a = static_cast<char*>(addr);
    std::vector<Range> kept;
    for (const Range& rg : ranges) {
        char* const end = rg.start + rg.size;
        char* const lo = std::max(rg.start, a);
        char* const hi = std::min(end, a + length);
        if (lo >= hi) {
            kept.push_back(rg);
            continue;
        }
        gLive -= static_cast<std::size_t>(hi - lo);
        if (lo > rg.start) kept.push_back({rg.start, static_cast<std::size_t>(lo - rg.start)});
        if (hi < end) kept.push_back({hi, static_cast<std::size_t>(end - hi)});
    }
    ranges = std::move(kept);
    return 0;
}

namespace {

// --- documents ----------------------------------------------------------------------------------

std::string generate(int banks) {
    return ondrelle::bench::midnamDocument(banks);
}

const std::string& document(int banks) {
    static std::map<int, std::string> docs;
    auto it = docs.find(banks);
    if (it == docs.end()) it = docs.emplace(banks, generate(banks)).first;
    return it->second;
}

/// The program's context for the whole run: settings in a temporary file, alerts to stderr.
struct BenchContext {
    std::unique_ptr<Context> context;
    std::unique_ptr<Context::Scope> scope;
    BenchContext() {
        Context::Ports ports;
        ports.ui = std::make_unique<StderrUserInterface>();
        const auto file = std::filesystem::temp_directory_path() / "ondrelle-bench-settings.plist";
        context = std::make_unique<Context>(std::move(ports), file);
        scope = std::make_unique<Context::Scope>(*context);
        registerApplicationDefaults(context->settings());
        context->settings().setReadOnly(true);
    }
};

std::unique_ptr<ODSynth> readDevice(const std::string& doc) {
    auto synth = std::make_unique<ODSynth>();
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
    MidnamReader::Options o;
    (void)parseMidnamData(*synth, doc, o);
    synth->postProcessFile(true);
    return synth;
}

void XMLCALL noStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL noEnd(void*, const XML_Char*) {}
void XMLCALL noText(void*, const XML_Char*, int) {}

void BM_BareParse(benchmark::State& state) {
    const std::string& doc = document(int(state.range(0)));
    for (auto _ : state) {
        XML_Parser p = XML_ParserCreate("UTF-8");
        XML_SetElementHandler(p, noStart, noEnd);
        XML_SetCharacterDataHandler(p, noText);
        benchmark::DoNotOptimize(XML_Parse(p, doc.data(), int(doc.size()), 1));
        XML_ParserFree(p);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(doc.size()));
}

void BM_Read(benchmark::State& state) {
    const std::string& doc = document(int(state.range(0)));
    for (auto _ : state) {
        auto synth = readDevice(doc);
        benchmark::DoNotOptimize(synth.get());
        state.PauseTiming();
        synth.reset(); // taking the model down is not part of reading
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(doc.size()));
}

void BM_Write(benchmark::State& state) {
    const std::string& doc = document(int(state.range(0)));
    auto synth = readDevice(doc);
    std::size_t size = 0;
    for (auto _ : state) {
        std::string text = midnam::XMLdescription(*synth, 0, midnamWriteOptions(*synth));
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(size);
}

// Collects the median of each benchmark's repetitions for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    BenchContext bench;
    for (int banks : {16, 128, 1024}) {
        benchmark::RegisterBenchmark("BM_BareParse", BM_BareParse)->Arg(banks)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Read", BM_Read)->Arg(banks)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Write", BM_Write)->Arg(banks)->Unit(benchmark::kMillisecond);
    }
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    std::string onlyAgg = "--benchmark_report_aggregates_only=true";
    args.push_back(reps.data());
    args.push_back(onlyAgg.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());

    // Peak memory while reading the largest document, against its size: measured before the
    // benchmarks, as the first read of the program, since patch blocks freed by earlier reads are
    // kept for reuse and a later read would not count them.
    const std::string& largest = document(1024);
    const std::size_t before = gLive;
    gPeak = before;
    {
        auto synth = readDevice(largest);
        benchmark::DoNotOptimize(synth.get());
    }
    const double peak = double(gPeak - before);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRatios (medians of 5 repetitions):\n");
    for (int banks : {16, 128, 1024}) {
        const std::string a = std::to_string(banks);
        const double bare = reporter.medians["BM_BareParse/" + a];
        const double read = reporter.medians["BM_Read/" + a];
        const double write = reporter.medians["BM_Write/" + a];
        if (bare > 0 && read > 0 && write > 0)
            std::printf(
                "  %5d banks (%7d patches): read / bare parse = %.2f (goal <= 3), write / read = %.2f "
                "(goal <= 1)\n",
                banks, banks * 128, read / bare, write / read);
    }

    std::printf("  peak memory reading %zu bytes (%d patches): %.1f MB, peak / size = %.2f\n", largest.size(),
                1024 * 128, peak / 1e6, peak / double(largest.size()));
    benchmark::Shutdown();
    return 0;
}
