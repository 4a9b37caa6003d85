// The patch list editor's commands on a list of 16,384 patches (128 banks' worth), each reported
// as a ratio to copying the list's patch array once, measured in the same run (medians).
#include "BenchRatios.h"
#include "editors/AddPatchSheetPresenter.h"
#include "editors/PatchListEditorPresenter.h"
#include "editors/RenumberSheetPresenter.h"
#include "midi/GlobalPrefs.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

using namespace ondrelle;

namespace {

constexpr int kPatches = 16384;
constexpr int kPasted = 1000;

/// Confirms every sheet as it stands; the renumber sheet renumbers all patches, from 0 and from 1
/// in turn, so every run changes every patch.
class ConfirmingUI final : public UserInterface {
public:
    void alert1(const std::string&, const std::string&) override {}
    bool alert(const std::string&, const std::string&) override { return true; }
    int choose(const std::string&, const std::string&, const std::vector<std::string>&) override { return 0; }
    std::optional<PanelResult> openPanel(const PanelOptions&) override { return std::nullopt; }
    std::optional<PanelResult> savePanel(const PanelOptions&) override { return std::nullopt; }
    std::optional<PanelResult> folderPanel(const PanelOptions&) override { return std::nullopt; }
    // The sheet is answered inside the call, so the cost of a command that opens one falls into
    // the timed loop. A sheet of another kind is left untouched and still reported as confirmed.
    bool runSheet(SheetPresenter& sheet) override {
        if (auto* a = dynamic_cast<AddPatchSheetPresenter*>(&sheet)) a->ok();
        if (auto* r = dynamic_cast<RenumberSheetPresenter*>(&sheet)) {
            r->setChoiceRow(0);
            r->setPatchStartText(flip_ ? "1" : "0");
            r->setAscii(flip_ ? "A0002" : "A0001");
            flip_ = !flip_;
            r->ok();
        }
        return true;
    }

private:
    bool flip_ = false;
};

Context::Ports ports() {
    Context::Ports p;
    p.ui = std::make_unique<ConfirmingUI>();
    return p;
}

// One device and one editor, shared by the benchmarks. Members are destroyed in reverse order, so
// the editor and the synth go before the scope and the context they were built under; keep the
// declarations in this order.
struct World {
    World()
        : context(ports(), std::filesystem::temp_directory_path() / "ondrelle-bench-editors.plist")
        , scope(context) {
        context.settings().setReadOnly(true);
        context.settings().setOverride("OD_midiBackend", Value("virtual"));
        context.settings().setOverride("OD_midiOn", Value(false));
        context.settings().setOverride("OD_pasteDelim", Value(std::int64_t(0)));
        synth = std::make_unique<ODSynth>();
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        auto set = std::make_shared<ODChannelSet>(ODIndexSet{1});
        set->setName("All");
        synth->addChannelNameSet(set);
        static const char* kinds[] = {"Grand Piano", "Strings", "Brass", "Organ",
                                      "Pad",         "Bass",    "Lead",  "Drums"};
        bank = ODBank::create();
        bank->setName("Big");
        list = ODPatchList::create();
        list->setName("Big");
        bank->setPatchList(list);
        set->addBank(bank);
        synth->addPatchList(list);
        // The fixed seed draws the same numbers in each run. Adding, removing or reordering a draw
        // changes the list that the sorts work on, and figures from before and after are then not
        // comparable.
        std::mt19937 rng(7);
        for (int i = 0; i < kPatches; ++i) {
            auto p = ODPatch::create();
            // 8 kinds times 1,000 numbers give at most 8,000 names for 16,384 patches, so some
            // names must repeat and the name sort meets equal keys.
            p->setName(std::string(kinds[rng() % 8]) + " " + std::to_string(rng() % 1000));
            p->setBankSelect(ODBankSelect(std::uint8_t(rng() % 128), std::uint8_t(rng() % 128)));
            p->setPatchNum(int(rng() % 128));
            p->setDisplayID(std::to_string(i));
            original.push_back(p);
        }
        list->setPatches(original);
        synth->updateAllBanks();
        synth->setStartingUp(false);
        editor = std::make_shared<PatchListEditorPresenter>(context, list, 0);
        editor->windowDidLoad();
        for (int i = 0; i < kPasted; ++i)
            pasteText += "Pasted name " + std::to_string(i) + "\n";
        PatchListEditorPresenter::View view;
        view.pasteboardText = [this] { return std::optional<std::string>(pasteText); };
        editor->setView(std::move(view));
    }
    /// Puts the list back in its first order (outside the timing).
    void restore() { list->setPatches(original); }

    LogCapture quiet; // diagnostic lines are not part of the measurement
    Context context;
    Context::Scope scope;
    std::unique_ptr<ODSynth> synth;
    ODBankPtr bank;
    ODPatchListPtr list;
    // These are handles to the patches, not copies of their values: restore() brings back the
    // order and the number of patches but does not undo an edit to a patch itself, such as a new
    // patch number.
    ODPatchArray original;
    std::shared_ptr<PatchListEditorPresenter> editor;
    std::string pasteText;
};

// Built on the first call and then shared, so the state one benchmark leaves is what the next one
// finds. The benchmarks call it before their loop, which keeps the set-up out of the timing.
World& world() {
    static World w;
    return w;
}

void BM_Baseline_CopyPatchArray(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        // The copy is freed at the end of each iteration, so the baseline covers both copying and
        // freeing.
        ODPatchArray copy = w.list->patches();
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_BuildRows(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        w.editor->patchlistHasChanged();
        benchmark::DoNotOptimize(w.editor->rows().data());
    }
}

// Without the restore, the second iteration would sort a list that the first had already put in
// order. Reading the rows after the click is timed too.
void sortBy(benchmark::State& state, const char* column, bool modifier) {
    auto& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.restore();
        state.ResumeTiming();
        w.editor->headerClicked(column, modifier);
        benchmark::DoNotOptimize(w.editor->rows().data());
    }
}
void BM_SortName(benchmark::State& s) {
    sortBy(s, "name", false);
}
void BM_SortNameAlt(benchmark::State& s) {
    sortBy(s, "name", true);
}
void BM_SortPatchNum(benchmark::State& s) {
    sortBy(s, "patchNum", false);
}
void BM_SortPatchNumAlt(benchmark::State& s) {
    sortBy(s, "patchNum", true);
}
void BM_SortDisplayID(benchmark::State& s) {
    sortBy(s, "displayID", false);
}
void BM_SortBs0(benchmark::State& s) {
    sortBy(s, "bs0", false);
}
void BM_SortBs32(benchmark::State& s) {
    sortBy(s, "bs32", false);
}

void BM_Find(benchmark::State& state) {
    auto& w = world();
    w.editor->setFindText("piano 9");
    // The cast is unchecked and holds only while the context's loop is a QueueEventLoop. Draining
    // it runs what findPatches() left queued before the selection is read, inside the timing.
    auto& loop = static_cast<QueueEventLoop&>(w.context.eventLoop());
    for (auto _ : state) {
        w.editor->findPatches();
        loop.drain();
        benchmark::DoNotOptimize(w.editor->selectedRows().data());
    }
}

// No restore is needed: ConfirmingUI switches the start number at each renumber sheet, so an
// iteration does not ask for the numbering the last one left.
void BM_RenumberAll(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        w.editor->renum();
        benchmark::DoNotOptimize(w.editor->rows().data());
    }
}

void BM_Paste1000Names(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.restore();
        state.ResumeTiming();
        w.editor->paste();
        benchmark::DoNotOptimize(w.editor->rows().data());
    }
    // The last paste comes after the last restore in the loop, so this one keeps its result from
    // the next repetition or benchmark.
    w.restore();
}

// RatioReporter divides the times as reported, each in its benchmark's own unit, so the baseline
// and the others must share one unit. Repetitions must stay above one, as the library computes a
// median only from repeated runs.
#define OD_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly()
OD_BENCH(BM_Baseline_CopyPatchArray);
OD_BENCH(BM_BuildRows);
OD_BENCH(BM_SortName);
OD_BENCH(BM_SortNameAlt);
OD_BENCH(BM_SortPatchNum);
OD_BENCH(BM_SortPatchNumAlt);
OD_BENCH(BM_SortDisplayID);
OD_BENCH(BM_SortBs0);
OD_BENCH(BM_SortBs32);
OD_BENCH(BM_Find);
OD_BENCH(BM_RenumberAll);
OD_BENCH(BM_Paste1000Names);

} // namespace

// The baseline name must match the function's name exactly; otherwise the reporter finds no median
// for it and prints no ratios.
int main(int argc, char** argv) {
    return ondrelle::bench::runWithRatios(argc, argv, "BM_Baseline_CopyPatchArray",
                                          "Ratios to copying the patch array once (medians, " +
                                              std::to_string(kPatches) + " patches)");
}
