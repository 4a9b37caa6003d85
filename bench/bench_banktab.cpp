// The bank tab of a 1,024-bank device (128 patches each): building its rows after a change, and
// reading every cell of the built rows, each reported as a ratio to copying every bank's patch
// array once, measured in the same run (medians of the repetitions).
#include "BenchRatios.h"
#include "editors/BankTabPresenter.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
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

constexpr int kBanks = 1024;
constexpr int kPatches = 128;

struct World {
    World()
        : context({}, std::filesystem::temp_directory_path() / "ondrelle-bench-banktab.plist")
        , scope(context) {
        context.settings().setReadOnly(true);
        context.settings().setOverride("OD_midiBackend", Value("virtual"));
        synth = std::make_unique<ODSynth>();
        auto mode = std::make_shared<ODMode>();
        mode->setName("Mode");
        synth->addObjectToModes(mode);
        // Four sets, so the channel column has something to look up.
        std::vector<ODChannelSetPtr> sets;
        for (int s = 0; s < 4; ++s) {
            auto set = std::make_shared<ODChannelSet>();
            set->setChannels(std::to_string(s * 4 + 1) + "-" + std::to_string(s * 4 + 4));
            set->setName("Set " + std::to_string(s));
            set->setMode(mode);
            mode->addChannelsFromSet(set);
            synth->addChannelNameSet(set);
            sets.push_back(set);
        }
        for (int b = 0; b < kBanks; ++b) {
            auto bank = ODBank::create();
            bank->setName("Bank " + std::to_string(b));
            bank->setBankSelect(ODBankSelect(std::uint8_t(b / 128), std::uint8_t(b % 128)));
            auto list = ODPatchList::create();
            list->setName(bank->name());
            bank->setPatchList(list);
            ODPatchArray patches;
            patches.reserve(kPatches);
            for (int p = 0; p < kPatches; ++p) {
                auto patch = ODPatch::create();
                patch->setName("Patch " + std::to_string(p));
                // Every eighth bank is a collection.
                patch->setBankSelect(b % 8 == 0 ? ODBankSelect(std::uint8_t(p % 3), 0)
                                                : ODBankSelect(std::uint8_t(b / 128), std::uint8_t(b % 128)));
                patch->setPatchNum(p);
                patches.push_back(patch);
            }
            list->setPatches(patches);
            sets[std::size_t(b % 4)]->addBank(bank);
            synth->addPatchList(list);
        }
        synth->updateAllBanks();
        synth->setStartingUp(false);
        tab = std::make_unique<BankTabPresenter>(context, *synth);
        tab->layoutLoaded();
    }
    LogCapture quiet;
    Context context;
    Context::Scope scope;
    std::unique_ptr<ODSynth> synth;
    std::unique_ptr<BankTabPresenter> tab;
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
            ODPatchArray copy = bank->patches();
            n += copy.size();
            benchmark::DoNotOptimize(copy.data());
        }
        benchmark::DoNotOptimize(n);
    }
}

// A change of the banks ("BanksUpdate"), then the view reads the rows: one full build.
void BM_BankTabRowsAfterChange(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        w.context.notifications().post("BanksUpdate", w.synth.get());
        benchmark::DoNotOptimize(w.tab->rows().data());
    }
}

// Every cell of every row read as the table draws them, without a change in between.
void BM_BankTabReadAllCells(benchmark::State& state) {
    auto& w = world();
    (void)w.tab->rows();
    for (auto _ : state) {
        std::size_t n = 0;
        for (int r = 0; r < w.tab->numberOfRows(); ++r)
            for (auto column : BankTabPresenter::kColumns)
                n += w.tab->cellText(r, column).size();
        benchmark::DoNotOptimize(n);
    }
}

BENCHMARK(BM_Baseline_CopyPatchArrays)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_BankTabRowsAfterChange)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_BankTabReadAllCells)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return ondrelle::bench::runWithRatios(argc, argv, "BM_Baseline_CopyPatchArrays",
                                          "Ratios to copying every bank's patch array once (medians, " +
                                              std::to_string(kBanks) + " banks x " +
                                              std::to_string(kPatches) + " patches)");
}
