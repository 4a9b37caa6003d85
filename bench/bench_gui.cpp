// The desktop program offscreen, on the generated 1,024-bank MIDNAM document (131,072 patches):
//   open / read   opening it to a painted main window on its bank tab, against reading the same
//                 file into a device (goal: at most 1.5x)
//   frames        the longest frame (a scroll step or a sort by a header click, with its paint) on
//                 the bank tab of 1,024 rows and in a patch list window of 16,384 patches
//                 (goal: none over 16 ms); reported as ms, and against the reading as well
#include "BenchRatios.h"
#include "GuiShell.h"
#include "MidnamDocument.h"
#include "ScriptedUserInterface.h"
#include "TestEnvironment.h"
#include "app/DocumentController.h"
#include "app/MainWindowView.h"
#include "app/ODDeviceDocument.h"
#include "app/OpenDevice.h"
#include "editors/BankTabView.h"
#include "editors/MainWindowPresenter.h"
#include "editors/PatchListEditorPresenter.h"
#include "editors/PatchListWindows.h"
#include "midi/GlobalPrefs.h"
#include "model/ODBank.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"
#include "util/Log.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace ondrelle;
using namespace ondrelle::gui;

namespace {

// Builds one offscreen application on first use, writes a generated device file into its temporary
// home, and lets four benchmarks measure against it. The reading benchmark loads that file without
// a window; the other three open it through the document controller, paint it and close it again.
// Both frame benchmarks pass a table to the same sweep, which returns its slowest step in seconds.
// The benchmarks report manual time, so what counts is the value handed to SetIterationTime, not
// the length of the loop body.
std::string generate(int banks) {
    return ondrelle::bench::midnamDocument(banks);
}

/// The application in a throwaway home, without the MIDI service, answering every question.
struct App {
    // Declared before the shell so that it is destroyed after it: the settings file and the
    // document both lie below this directory.
    fakes::TempHome home;
    std::unique_ptr<GuiShell> shell;
    std::filesystem::path file;
    App() {
        setLogSink([](std::string_view) {});
        GuiShell::Options o;
        o.deviceDatabaseWindows = false;
        o.settingsFile = home.path() / ".config/Ondrelle/Ondrelle.plist";
        o.ports.ui = std::make_unique<fakes::ScriptedUserInterface>();
        o.hooks = {};
        shell = std::make_unique<GuiShell>(std::move(o));
        // Set before start, so the backend choice is already in place when the shell comes up.
        shell->context().settings().setOverride("OD_midiBackend", Value("virtual"));
        shell->start();
        file = home.path() / "Bench Gen.midnam";
        (void)writeFileAtomically(file, generate(1024));
    }
    ~App() {
        shell->terminate();
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    DocumentController& docs() { return shell->documents(); }
};

// A function-local static: nothing is built until a benchmark asks for it, by which time main has
// made the QApplication that widgets need.
App& app() {
    static App a;
    return a;
}

/// Opens the document on its bank tab and paints the window; the time it took.
double openPainted(ODDeviceDocument*& doc) {
    QElapsedTimer t;
    t.start();
    doc = app().docs().openFile(app().file.string());
    if (!doc) return -1;
    MainWindowView* w = app().docs().windowOf(*doc);
    w->tabView()->setCurrentIndex(MainWindowPresenter::kBankTab);
    // Queued events are handled first; repaint then paints at once instead of posting an update,
    // so the paint falls inside the timed span.
    QApplication::processEvents();
    w->repaint();
    return double(t.nsecsElapsed()) / 1e9;
}

void closeDocument(ODDeviceDocument* doc) {
    if (doc) (void)app().docs().closeDocument(*doc);
    // No event loop runs here, and processEvents alone leaves objects waiting on deleteLater
    // alive, so their deletion events are sent explicitly. Otherwise such objects would pile up
    // over the repetitions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

/// The longest frame of a sweep down the table in page steps, then of two sorts by the header.
double longestFrame(QTableView* table, int sortColumn) {
    double longest = 0;
    // Times one change together with its synchronous repaint and keeps the maximum, so a single
    // slow step is not averaged away.
    const auto frame = [&](const auto& change) {
        QElapsedTimer t;
        t.start();
        change();
        table->viewport()->repaint();
        longest = std::max(longest, double(t.nsecsElapsed()) / 1e9);
    };
    QScrollBar* bar = table->verticalScrollBar();
    // Steps in the scroll bar's own units: with a range of 0 to 1000 and a page of 30 it visits 0,
    // 30, up to 990. The lower bound of 1 keeps the loop from running forever on a page step of 0.
    for (int v = bar->minimum(); v <= bar->maximum(); v += std::max(1, bar->pageStep()))
        frame([&] { bar->setValue(v); });
    // The jump from the bottom back to the top counts as a frame too, and the sorts then start
    // from the first row.
    frame([&] { bar->setValue(bar->minimum()); });
    QHeaderView* header = table->horizontalHeader();
    for (int i = 0; i < 2; ++i)
        frame([&] {
            // Clicks 5 pixels inside the section's left edge; the viewport position already allows
            // for horizontal scrolling.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(sortColumn) + 5, 5));
        });
    return longest;
}

void BM_ReadDevice(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The device lives to the end of the iteration, after the time is taken, so its
        // destruction is not counted.
        auto opened = openDeviceFile(Context::current(), app().file);
        if (!opened.synth) state.SkipWithError("could not read");
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

void BM_OpenPaintedWindow(benchmark::State& state) {
    for (auto _ : state) {
        ODDeviceDocument* doc = nullptr;
        const double s = openPainted(doc);
        if (s < 0) state.SkipWithError("could not open");
        // SkipWithError does not leave the loop body, so the -1 of a failed open still arrives
        // here and is raised to a tiny positive time. closeDocument accepts the null document.
        state.SetIterationTime(std::max(s, 1e-9));
        closeDocument(doc);
    }
}

// The window is opened once, outside the loop, so the reported figure is the longest frame alone.
void BM_BankTabLongestFrame(benchmark::State& state) {
    ODDeviceDocument* doc = nullptr;
    if (openPainted(doc) < 0) {
        state.SkipWithError("could not open");
        return;
    }
    BankTabView* tab = app().docs().windowOf(*doc)->bankTab();
    for (auto _ : state)
        state.SetIterationTime(longestFrame(tab->table(), 3));
    state.counters["rows"] = tab->table()->model()->rowCount();
    closeDocument(doc);
}

void BM_PatchListLongestFrame(benchmark::State& state) {
    ODDeviceDocument* doc = nullptr;
    if (openPainted(doc) < 0) {
        state.SkipWithError("could not open");
        return;
    }
    ODSynth& synth = *doc->synth();
    ODPatchListPtr list = synth.allBanks().front()->patchList();
    ODPatchArray patches;
    for (int i = 0; i < 16384; ++i) {
        auto p = ODPatch::create();
        // 7919 is odd and so shares no factor with 16384: the names are all different but out of
        // order (0, 7919, 15838, 7373 and so on), which gives a sort real work.
        p->setName("Sound " + std::to_string((i * 7919) % 16384));
        // Numbers wrap at 128, so each value from 0 to 127 occurs 128 times in the list.
        p->setPatchNum(i % 128);
        patches.push_back(p);
    }
    list->setPatches(patches);
    Context::current().instance<GlobalPrefs>().setActiveSynth(&synth);
    list->showWindowForBankChannel(list->anyOwner(), 0);
    // The window is found again by the list it edits, among the open editors.
    PatchListEditorView* window = nullptr;
    for (auto* w : app().shell->context().instance<PatchListWindows>().editors())
        if (w->editor().patchList() == list) window = w;
    if (!window) {
        state.SkipWithError("no patch list window");
        closeDocument(doc);
        return;
    }
    // Shown and settled before the loop, so the events of first showing it stay out of the frames.
    window->show();
    QApplication::processEvents();
    for (auto _ : state)
        state.SetIterationTime(longestFrame(window->table(), 4));
    state.counters["rows"] = window->model()->rowCount();
    closeDocument(doc);
}

// One iteration per repetition makes each of the five samples one complete read.
BENCHMARK(BM_ReadDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_OpenPaintedWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_BankTabLongestFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_PatchListLongestFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which chooses its platform plugin when constructed. A
    // platform already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication qapp(argc, argv);
    // The baseline is looked up by name, so this string must match the registered reading
    // benchmark.
    const int rc = ondrelle::bench::runWithRatios(
        argc, argv, "BM_ReadDevice",
        "Against reading the device (open goal <= 1.5x; the frames' goal: their ms at most 16)");
    return rc;
}
