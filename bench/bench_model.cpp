// Model operations editors run on large devices: 1,024 banks of 128 patches (131,072 patches).
// Each is reported as a ratio to copying every bank's patch array once, measured in the same run
// (medians of the repetitions).
#include "BenchRatios.h"
#include "LargeDevice.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace ondrelle;

namespace {

// Times whole-device operations, such as refreshing the banks, asking for patch dictionaries and
// searching by name, on one large generated device, plus the cost of filling a fresh patch list.
// The device lives in a World that the first call of world() builds; the benchmarks make that call
// before their timed loops, so building it is not measured. They share it, so the state one run
// leaves is what the next one starts with.
constexpr int kBanks = 1024;
constexpr int kPatches = 128;

// The members depend on their order: the log capture is in place before the context is built, the
// scope needs the context, and the device is destroyed first, while context and scope still exist.
struct World {
    World()
        : context({}, std::filesystem::temp_directory_path() / "ondrelle-bench-model.plist")
        , scope(context) {
        context.settings().setReadOnly(true);
        context.settings().setOverride("OD_midiBackend", Value("virtual"));
        synth = std::make_unique<ODSynth>();
        bench::fillLargeDevice(*synth, kBanks, kPatches);
        synth->setStartingUp(false);
    }
    LogCapture quiet; // the model's diagnostic lines are not part of the measurement
    Context context;
    Context::Scope scope;
    std::unique_ptr<ODSynth> synth;
};

World& world() {
    static World w;
    return w;
}

void BM_Baseline_CopyPatchArrays(benchmark::State& state) {
    auto& s = *world().synth;
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& bank : s.allBanks()) {
            // The named type forces a real copy, which auto& would not; passing its data to
            // DoNotOptimize keeps the compiler from dropping the work.
            ODPatchArray copy = bank->patches();
            n += copy.size();
            benchmark::DoNotOptimize(copy.data());
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_UpdateAllBanks(benchmark::State& state) {
    auto& s = *world().synth;
    for (auto _ : state) {
        s.updateAllBanks();
        benchmark::DoNotOptimize(s.allBanks().data());
    }
}

void BM_PatchDictionary(benchmark::State& state) {
    auto& s = *world().synth;
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& bank : s.allBanks())
            n += bank->patchDictionary().size();
        benchmark::DoNotOptimize(n);
    }
}

void BM_FindAllPatchesContaining(benchmark::State& state) {
    auto& s = *world().synth;
    for (auto _ : state) {
        auto found = s.findAllPatchesContaining("piano");
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_PatchesContaining(benchmark::State& state) {
    auto& s = *world().synth;
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& bank : s.allBanks())
            n += bank->patchesContaining("STRINGS 1").size();
        benchmark::DoNotOptimize(n);
    }
}

// Appending n patches one by one: the duplicate-key check must keep this linear.
void BM_AddPatchAppend(benchmark::State& state) {
    // The device is not used here; the call puts the shared context and its scope in place before
    // patches, lists and banks are created.
    world();
    const auto n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        ODPatchArray patches;
        patches.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            auto p = ODPatch::create();
            p->setBankSelect(ODBankSelect(std::uint8_t(i >> 15), std::uint8_t((i >> 7) & 127)));
            p->setPatchNum(i & 127);
            patches.push_back(std::move(p));
        }
        auto list = ODPatchList::create();
        auto owner = ODBank::create(); // with an owner every append recomputes the bank select state
        owner->setPatchList(list);
        state.ResumeTiming();
        for (const auto& p : patches)
            list->addPatch(p);
        benchmark::DoNotOptimize(list->count());
        state.PauseTiming();
        // Released by hand while the clock is stopped: left to the end of the loop body, these
        // would be destroyed after ResumeTiming and their teardown counted as appending.
        owner.reset();
        list.reset();
        patches.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

BENCHMARK(BM_Baseline_CopyPatchArrays)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_UpdateAllBanks)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_PatchDictionary)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_FindAllPatchesContaining)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_PatchesContaining)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
// Sizes double from 16,384 to 131,072, which gives four points. With oN given, the library fits a
// straight line to them instead of choosing a curve itself, so growth faster than linear shows as
// a larger RMS error.
BENCHMARK(BM_AddPatchAppend)
    ->RangeMultiplier(2)
    ->Range(16384, 131072)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    // The baseline is found by this string, so it must match the name of the registered function.
    return ondrelle::bench::runWithRatios(argc, argv, "BM_Baseline_CopyPatchArrays",
                                          "Ratios to copying every bank's patch array once (medians, " +
                                              std::to_string(kBanks) + " banks x " +
                                              std::to_string(kPatches) + " patches)");
}
