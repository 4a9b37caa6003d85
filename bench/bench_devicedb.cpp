// Building the device database from a MIDI Devices folder of 2,000 middev files with 20 entries
// each (40,000 entries): scanForMiddevFiles (listing, writing the cache file, then createDB
// reading and indexing every file) against a plain recursive listing of the folder plus reading
// every file's bytes once, measured in the same run. Goal: at most 2 times the baseline.
// Also one insertion and one replacement in a file of 20 entries against reading and writing that
// file once (an edit reads and writes its file once).
#include "devicedb/ODDeviceDB.h"
#include "ui/Context.h"
#include "util/FileUtil.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <random>
#include <unistd.h>

using namespace ondrelle;
namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 2000;
constexpr int kEntries = 20;
constexpr int kFolders = 50; // files spread over vendor-like subfolders

ODMiddevEntry entryFor(const std::string& mfg, const std::string& model) {
    ODMiddevEntry e;
    e.midiDeviceType().manufacturer = mfg;
    e.midiDeviceType().model = model;
    e.enquiryResponse() = {"00 20 1F", "26 01", "00 00"};
    e.deviceID() = {"1", "16", "1", "1"};
    e.receives().maxChannels = "16";
    e.transmits().maxChannels = "1";
    e.receives().flags = 56;
    e.transmits().flags = 56;
    return e;
}

std::string fileText(const std::string& mfg) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE MIDIDeviceTypes PUBLIC \"-//MIDI "
                    "Manufacturers Association//DTD MIDIDeviceTypes 0.3//EN\" "
                    "\"http://www.midi.org/dtds/"
                    "MIDIDeviceTypes.dtd\">\n\n<MIDIDeviceTypes>\n\t<Author>Bench</Author>\n\n";
    for (int m = 0; m < kEntries; ++m) {
        if (m) s += "\n\n";
        char model[32];
        std::snprintf(model, sizeof model, "Model %02d", m);
        s += "\t" + entryFor(mfg, model).xmlDescriptionWithBreak("\n");
    }
    return s + "\n\n</MIDIDeviceTypes>";
}

/// The folder, the settings and a context, made once for the whole run.
struct World {
    fs::path root;
    fs::path devices;
    std::unique_ptr<Context> context;
    std::unique_ptr<Context::Scope> scope;

    World() {
        root = fs::temp_directory_path() / ("ondrelle-bench-devicedb-" + std::to_string(::getpid()));
        devices = root / "MIDI Devices";
        for (int f = 0; f < kFiles; ++f) {
            char mfg[32], folder[32];
            std::snprintf(mfg, sizeof mfg, "Maker %04d", f);
            std::snprintf(folder, sizeof folder, "Group %02d", f % kFolders);
            fs::create_directories(devices / folder);
            std::ofstream(devices / folder / (std::string(mfg) + ".middev"), std::ios::binary)
                << fileText(mfg);
        }
        Context::Ports ports;
        ports.ui = std::make_unique<StderrUserInterface>();
        context = std::make_unique<Context>(std::move(ports), root / "settings.plist");
        scope = std::make_unique<Context::Scope>(*context);
        Settings& s = context->settings();
        s.setString("OD_cache", (root / "cache").string());
        s.setObject("OD_defaultMiddevFolders",
                    Value(Value::Array{Value(devices.string()), Value((devices / "MOTU").string()),
                                       Value((devices / "Digidesign").string())}));
    }
    ~World() {
        scope.reset();
        context.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

World& world() {
    static World w;
    return w;
}

/// Drops the database of the last iteration outside the timing. Its tens of thousands of freed
/// blocks are consolidated here too (glibc would otherwise do it inside the next timed
/// allocation), so each iteration starts like a program start.
void dropDatabase(World& w) {
    w.context->destroy<ODDeviceDB>();
    malloc_trim(0);
}

void BM_Baseline_ListAndReadEveryFile(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& e : fs::recursive_directory_iterator(w.devices))
            if (e.is_regular_file() && e.path().extension() == ".middev")
                bytes += readFileBytes(e.path())->size();
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_ScanForMiddevFilesAndCreateDB(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        // As at start-up: a new database (dropping the last one is not part of the work).
        state.PauseTiming();
        dropDatabase(w);
        state.ResumeTiming();
        ODDeviceDB& db = w.context->instance<ODDeviceDB>();
        db.scanForMiddevFiles(); // lists, writes the cache file, then createDB
        benchmark::DoNotOptimize(db.deviceExists("Maker 0001Model 01"));
    }
    if (!w.context->instance<ODDeviceDB>().deviceExists("Maker 1999Model 19"))
        state.SkipWithError("database incomplete");
}

/// createDB alone, from the cache file the scan wrote (the application's update command).
void BM_CreateDBFromCache(benchmark::State& state) {
    World& w = world();
    w.context->instance<ODDeviceDB>().scanForMiddevFiles();
    for (auto _ : state) {
        state.PauseTiming();
        dropDatabase(w);
        ODDeviceDB& db = w.context->instance<ODDeviceDB>();
        (void)db.middevPath(); // the screen flags of a scan
        state.ResumeTiming();
        db.createDB();
        benchmark::DoNotOptimize(db.deviceExists("Maker 0001Model 01"));
    }
}

void BM_Baseline_ReadAndWriteOneFile(benchmark::State& state) {
    World& w = world();
    const fs::path p = w.devices / "Group 07" / "Maker 0007.middev";
    for (auto _ : state) {
        auto bytes = readFileBytes(p);
        benchmark::DoNotOptimize(writeFileAtomically(p, *bytes));
    }
}

void BM_InsertThenDeleteOneEntry(benchmark::State& state) {
    World& w = world();
    auto file = ODDeviceFile::deviceFileAtPath(w.devices / "Group 07" / "Maker 0007.middev");
    const ODMiddevEntry e = entryFor("Maker 0007", "Model 05a");
    for (auto _ : state) {
        if (!file->insertEntryForKey(e, e.key()) || !file->deleteEntryforKey(e.key()))
            state.SkipWithError("edit failed");
    }
    // Two edits per iteration.
    state.counters["edits"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReplaceOneEntry(benchmark::State& state) {
    World& w = world();
    auto file = ODDeviceFile::deviceFileAtPath(w.devices / "Group 08" / "Maker 0008.middev");
    ODMiddevEntry e = entryFor("Maker 0008", "Model 05");
    int n = 0;
    for (auto _ : state) {
        e.receives().maxChannels = std::to_string(n++ % 17);
        if (!file->updateEntryForKey(e, e.key())) state.SkipWithError("edit failed");
    }
}

BENCHMARK(BM_Baseline_ListAndReadEveryFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_ScanForMiddevFilesAndCreateDB)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_CreateDBFromCache)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Baseline_ReadAndWriteOneFile)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_ReplaceOneEntry)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_InsertThenDeleteOneEntry)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

/// Prints the usual table, then the ratios of the medians to their baselines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char* what, const char* base, double per) {
            auto a = medians_.find(what), b = medians_.find(base);
            if (a == medians_.end() || b == medians_.end() || b->second.first <= 0 || b->second.second <= 0)
                return;
            std::printf("  %-34s %7.2fx real, %7.2fx CPU  of %s\n", what,
                        a->second.first / per / b->second.first, a->second.second / per / b->second.second,
                        base);
        };
        std::printf("\nRatios of medians (%d files x %d entries):\n", kFiles, kEntries);
        ratio("BM_ScanForMiddevFilesAndCreateDB", "BM_Baseline_ListAndReadEveryFile", 1);
        ratio("BM_CreateDBFromCache", "BM_Baseline_ListAndReadEveryFile", 1);
        ratio("BM_ReplaceOneEntry", "BM_Baseline_ReadAndWriteOneFile", 1);
        ratio("BM_InsertThenDeleteOneEntry", "BM_Baseline_ReadAndWriteOneFile", 2); // per edit
        std::printf("Goal: scan + createDB at most 2x the listing and reading baseline.\n");
    }

private:
    std::map<std::string, std::pair<double, double>> medians_; ///< (real, CPU)
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
