// The undo history on the 1,024-bank document: how much memory 200 edits keep (as a share of
// the document's own memory, counted by this program's allocator), and how long taking them
// all back and doing them again takes, as a ratio to making the edits.
#include "BenchRatios.h"
#include "LargeDevice.h"
#include "editors/BankTabPresenter.h"
#include "editors/PatchListEditorPresenter.h"
#include "midi/GlobalPrefs.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Log.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

// Every allocation of the program is counted, so the figures are the memory really held.
namespace {
std::atomic<long long> gLive{0};
} // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    gLive += static_cast<long long>(malloc_usable_size(p));
    return p;
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
// The pair is malloc and free throughout; the compiler cannot see that across the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (!p) return;
    gLive -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
#pragma GCC diagnostic pop
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}

using namespace ondrelle;

namespace {

constexpr int kBanks = 1024;
constexpr int kPatches = 128;
constexpr int kEdits = 200;

struct World {
    World()
        : context({}, std::filesystem::temp_directory_path() / "ondrelle-bench-undo.plist")
        , scope(context) {
        context.settings().setReadOnly(true);
        context.settings().setOverride("OD_midiBackend", Value("virtual"));
        context.settings().setOverride("OD_midiOn", Value(false));
        const long long before = gLive;
        synth = std::make_unique<ODSynth>();
        bench::fillLargeDevice(*synth, kBanks, kPatches);
        synth->setStartingUp(false);
        documentBytes = gLive - before;
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        bankTab = std::make_unique<BankTabPresenter>(context, *synth);
        bankTab->layoutLoaded();
    }
    ~World() {
        bankTab.reset();
        Context::current().instance<GlobalPrefs>().setActiveSynth(nullptr);
    }

    /// The edits a session of work makes, each through the presenter the user would use:
    /// renames and program numbers typed into patch list windows, patches deleted and sorted,
    /// banks renamed, moved and deleted in the bank tab.
    void makeEdits() {
        ++run; // new names each run: an earlier run's edits may still be in the document
        for (int i = 0; i < kEdits; ++i) {
            const auto& banks = synth->allBanks();
            const ODBankPtr bank = banks[std::size_t(i * 37) % banks.size()];
            const std::string tag = std::to_string(run) + "." + std::to_string(i);
            switch (i % 10) {
            case 0:
            case 1:
            case 2:
            case 3: {
                PatchListEditorPresenter e(context, bank->patchList(), 0);
                e.setCellText(i % kPatches, "name", "Renamed patch " + tag);
                break;
            }
            case 4:
            case 5: {
                PatchListEditorPresenter e(context, bank->patchList(), 0);
                e.setCellText(i % kPatches, "patchNum", std::to_string((i * 7) % 128));
                break;
            }
            case 6: {
                PatchListEditorPresenter e(context, bank->patchList(), 0);
                e.selectionDidChange({i % 100, i % 100 + 1});
                e.deletePatch();
                break;
            }
            case 7: {
                bankTab->selectRows({int(std::size_t(i * 37) % banks.size())});
                bankTab->renameBank("Renamed bank " + tag);
                break;
            }
            case 8: {
                PatchListEditorPresenter e(context, bank->patchList(), 0);
                e.headerClicked("name", false);
                break;
            }
            default: {
                bankTab->selectRows({int(std::size_t(i * 53) % banks.size())});
                bankTab->deleteBank();
                break;
            }
            }
        }
    }

    LogCapture quiet;
    Context context;
    Context::Scope scope;
    std::unique_ptr<ODSynth> synth;
    std::unique_ptr<BankTabPresenter> bankTab;
    long long documentBytes = 0;
    int run = 0;
};

World& world() {
    static World w;
    return w;
}

void reportMemory() {
    auto& w = world();
    auto& history = w.synth->undoHistory();
    history.clear();
    w.makeEdits();
    const long long withHistory = gLive;
    const std::size_t steps = history.count();
    const std::size_t estimate = history.bytes();
    history.clear(); // what only the history held (deleted banks among it) goes with it
    const long long held = withHistory - gLive;
    std::printf("Undo history of %d edits (%zu commands) on %d banks x %d patches:\n", kEdits, steps, kBanks,
                kPatches);
    std::printf("  document        %10lld bytes\n", w.documentBytes);
    std::printf("  history         %10lld bytes, with the deleted banks it keeps (its own estimate %zu)\n",
                held, estimate);
    std::printf("  history/document %9.2f%%  (limit 10%%)\n\n",
                100.0 * double(held) / double(w.documentBytes));
}

// Making the 200 edits (the baseline), and taking all of them back and doing them again.
void BM_Baseline_MakeEdits(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        w.makeEdits();
        state.PauseTiming();
        while (w.synth->undoHistory().undo()) {
        }
        w.synth->undoHistory().clear();
        state.ResumeTiming();
    }
}

void BM_UndoAndRedoAll(benchmark::State& state) {
    auto& w = world();
    auto& history = w.synth->undoHistory();
    history.clear();
    w.makeEdits();
    for (auto _ : state) {
        while (history.undo()) {
        }
        while (history.redo()) {
        }
    }
    while (history.undo()) {
    }
    history.clear();
}

BENCHMARK(BM_Baseline_MakeEdits)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_UndoAndRedoAll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    reportMemory();
    return ondrelle::bench::runWithRatios(argc, argv, "BM_Baseline_MakeEdits",
                                          "Ratios to making the " + std::to_string(kEdits) +
                                              " edits (medians)");
}
