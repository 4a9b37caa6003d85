// Converting the generated 1,024-bank MIDNAM document (131,072 patches) to each other text
// format, against reading it into the model, measured in the same run (goal: each ratio <= 1).
// Reading the written Cubase and FreeMIDI texts back is reported against the same baseline.
#include "MidnamDocument.h"
#include "formats/cubase/ODCubaseModule.h"
#include "formats/freemidi/FileReader.h"
#include "formats/freemidi/FreeMIDI.h"
#include "formats/sibelius/SibeliusExporterPresenter.h"
#include "midi/GlobalPrefs.h"
#include "midnam/MidnamReader.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Defaults.h"
#include "util/Log.h"
#include "util/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ondrelle;

namespace {

// Banks 0 to 1,023 use MSB 0 to 7 with LSB 0 to 127 each: the last one gives 1023 / 128 = 7 and
// 1023 % 128 = 127.
constexpr int kBanks = 1024;

std::string generate(int banks) {
    // With 1 as entityEvery, p % 1 is 0 for each patch, so every patch name holds an entity for
    // the reader to decode.
    return ondrelle::bench::midnamDocument(banks, 1);
}

const std::string& document() {
    static const std::string doc = generate(kBanks);
    return doc;
}

// main makes this before running anything, since the benchmarks reach the context through
// Context::current(). The scope is declared after the context, so it ends first.
struct BenchContext {
    std::unique_ptr<Context> context;
    std::unique_ptr<Context::Scope> scope;
    BenchContext() {
        Context::Ports ports;
        ports.ui = std::make_unique<StderrUserInterface>();
        context = std::make_unique<Context>(std::move(ports), std::filesystem::temp_directory_path() /
                                                                  "ondrelle-bench-formats-settings.plist");
        scope = std::make_unique<Context::Scope>(*context);
        registerApplicationDefaults(context->settings());
        context->settings().setReadOnly(true);
        context->settings().setOverride("OD_midiBackend", Value("virtual"));
        // The model's diagnostic lines would dominate the timings.
        setLogSink([](std::string_view) {});
    }
};

// GlobalPrefs gets a plain pointer to the device; ownership goes to the caller.
std::unique_ptr<ODSynth> newDevice() {
    auto synth = std::make_unique<ODSynth>();
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
    return synth;
}

std::unique_ptr<ODSynth> readDevice() {
    auto synth = newDevice();
    (void)parseMidnamData(*synth, document(), MidnamReader::Options{});
    synth->postProcessFile(true);
    return synth;
}

ODSynth& sharedDevice() {
    static std::unique_ptr<ODSynth> synth = readDevice();
    // Set again at each call, because the read benchmarks make devices of their own active in
    // between and then destroy them.
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
    return *synth;
}

void BM_ReadMidnam(benchmark::State& state) {
    for (auto _ : state) {
        auto synth = readDevice();
        benchmark::DoNotOptimize(synth.get());
        state.PauseTiming();
        // Destroying the device here, with the clock stopped, keeps it out of the figure; left to
        // the end of the loop body it would be timed.
        synth.reset();
        state.ResumeTiming();
    }
}

// The shared device is fetched before the loop, so only writing the text and freeing it are timed.
// The bytes counter holds the size of the last text written.
template <class Write> void writeLoop(benchmark::State& state, Write write) {
    ODSynth& synth = sharedDevice();
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = write(synth);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(size);
}

void BM_WriteCubase(benchmark::State& state) {
    writeLoop(state, [](ODSynth& s) { return ODCubaseModule::cubaseFileString(s); });
}
void BM_WriteFreeMIDI(benchmark::State& state) {
    writeLoop(state, [](ODSynth& s) { return formats::freemidi::freeMIDIdescription(s); });
}
void BM_WriteSibelius(benchmark::State& state) {
    writeLoop(state, [](ODSynth& s) {
        return SibeliusExporterPresenter(s, s.allBanks(), Context::current().ui()).exportText({});
    });
}

// The text is written once, before the loop, so the figure covers making an empty device, reading
// the text into it and updating its banks.
void BM_ReadCubase(benchmark::State& state) {
    const std::string text = ODCubaseModule::cubaseFileString(sharedDevice());
    for (auto _ : state) {
        auto synth = newDevice();
        (void)ODCubaseModule::readTextForSynth(text, *synth);
        synth->updateAllBanks();
        benchmark::DoNotOptimize(synth.get());
        state.PauseTiming();
        synth.reset();
        state.ResumeTiming();
    }
}
void BM_ReadFreeMIDI(benchmark::State& state) {
    const std::string text = formats::freemidi::freeMIDIdescription(sharedDevice());
    for (auto _ : state) {
        auto synth = newDevice();
        auto reader = FileReader::withBytes(text);
        (void)formats::freemidi::readFreeMIDI(*synth, *reader);
        benchmark::DoNotOptimize(synth.get());
        state.PauseTiming();
        synth.reset();
        state.ResumeTiming();
    }
}

// Keeps the medians after the run so that main can work out the ratios. It stores bare times
// without their unit, which works because main registers each benchmark in milliseconds.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    BenchContext bench;
    for (auto [name, fn] : std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"BM_ReadMidnam", BM_ReadMidnam},
             {"BM_WriteCubase", BM_WriteCubase},
             {"BM_WriteFreeMIDI", BM_WriteFreeMIDI},
             {"BM_WriteSibelius", BM_WriteSibelius},
             {"BM_ReadCubase", BM_ReadCubase},
             {"BM_ReadFreeMIDI", BM_ReadFreeMIDI}})
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
    // The two flags go behind the user's arguments, so they win over the same flags given earlier;
    // without repetitions there would be no median to look up. args points into the buffers of
    // reps and onlyAgg, so both strings must stay alive and unchanged while it is in use.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    std::string onlyAgg = "--benchmark_report_aggregates_only=true";
    args.push_back(reps.data());
    args.push_back(onlyAgg.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // operator[] gives 0 for a benchmark that a filter left out, and the read > 0 test below then
    // skips the ratios instead of dividing by zero.
    const double read = reporter.medians["BM_ReadMidnam"];
    std::printf("\nRatios against reading the %d-bank MIDNAM document (medians of 5 repetitions):\n", kBanks);
    // A write of 80 ms against a read of 100 ms prints 0.80. name + 3 drops the "BM_", and the
    // goal is shown only for the writers.
    for (const char* name :
         {"BM_WriteCubase", "BM_WriteFreeMIDI", "BM_WriteSibelius", "BM_ReadCubase", "BM_ReadFreeMIDI"})
        if (read > 0 && reporter.medians.count(name))
            std::printf("  %-17s / read = %.2f%s\n", name + 3, reporter.medians[name] / read,
                        std::string(name).rfind("BM_Write", 0) == 0 ? " (goal <= 1)" : "");
    benchmark::Shutdown();
    return 0;
}
