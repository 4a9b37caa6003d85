// The import browser's scan of a folder of real MIDNAM files (the corpus, about 450 files),
// reported against a bare expat parse of the same files measured in the same run (both read the
// files from disk):
//   scan / bare parse   the scan with its progress reports (goal: a few times at most)
// The folder is $OD_CORPUS_DIR/midnam, by default the shared corpus beside the checkout.
#include "formats/import/ImportBrowserPresenter.h"
#include "midi/GlobalPrefs.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Defaults.h"
#include "util/FileUtil.h"
#include "util/Settings.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ondrelle;
namespace fs = std::filesystem;

namespace {

// Compares the import browser's folder scan with an expat pass that reads the corpus files and
// discards their contents. main ends early, with success, when the folder lists no files;
// otherwise it sets up a context that must stay alive through the run, because the scan works
// through Context::current(). A console reporter notes each median as it prints, and main then
// looks the two up by their registered names and divides them.
fs::path corpusDir() {
    if (const char* env = std::getenv("OD_CORPUS_DIR")) return env;
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "shared" / "corpus";
}

// A missing or unreadable folder gives an empty list instead of an exception, because the error
// code overloads are used. Subfolders are not entered, and the extension must match in lower case.
// Sorting fixes the order, which directory iteration leaves unspecified.
std::vector<fs::path> midnamFiles() {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(corpusDir() / "midnam", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".midnam") out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

struct BenchContext {
    std::unique_ptr<Context> context;
    // Declared after the context it refers to, so it is destroyed first.
    std::unique_ptr<Context::Scope> scope;
    BenchContext() {
        Context::Ports ports;
        ports.ui = std::make_unique<StderrUserInterface>();
        const auto file = fs::temp_directory_path() / "ondrelle-bench-import-settings.plist";
        context = std::make_unique<Context>(std::move(ports), file);
        scope = std::make_unique<Context::Scope>(*context);
        registerApplicationDefaults(context->settings());
        context->settings().setReadOnly(true);
        context->settings().setOverride("OD_saveFormat", Value(0));
        // The one patch folder is the corpus itself, the parent of the midnam folder that
        // midnamFiles lists.
        context->settings().setOverride("OD_defaultPatchFolders",
                                        Value(Value::Array{Value(corpusDir().string())}));
        context->settings().setOverride("OD_midiBackend", Value("virtual"));
    }
};

// Empty handlers still make expat split the text and call back for each element and text run, so
// the baseline includes that cost.
void XMLCALL noStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL noEnd(void*, const XML_Char*) {}
void XMLCALL noText(void*, const XML_Char*, int) {}

void BM_BareParse(benchmark::State& state) {
    const auto files = midnamFiles();
    for (auto _ : state) {
        for (const auto& f : files) {
            // The read stays inside the timed loop because the scan also reads from disk. A file
            // that cannot be read is skipped, though the files counter still includes it.
            const auto bytes = readFileBytes(f);
            if (!bytes) continue;
            // An expat parser handles one document, so each file gets a fresh one. The encoding
            // given here overrides the one the file declares.
            XML_Parser p = XML_ParserCreate("UTF-8");
            XML_SetElementHandler(p, noStart, noEnd);
            XML_SetCharacterDataHandler(p, noText);
            // The final 1 marks the buffer as the whole document. The status is not examined: a
            // malformed file simply ends its parse at the first error.
            benchmark::DoNotOptimize(XML_Parse(p, bytes->data(), int(bytes->size()), 1));
            XML_ParserFree(p);
        }
    }
    state.counters["files"] = double(files.size());
}

void BM_Scan(benchmark::State& state) {
    // Declared before the browser, which is given a reference to it, and so outlives it.
    ODSynth synth;
    Context::current().instance<GlobalPrefs>().setActiveSynth(&synth);
    TableData params = TableData::cols({"manufacturer", "model", "caller"});
    params.addRow();
    params.setObjectForField(Value("midnam"), "manufacturer");
    params.setObjectForField(Value("Proteus 2000"), "model");
    ImportBrowserPresenter browser(Context::current(), synth, params, {});
    int reports = 0;
    ImportBrowserPresenter::View view;
    // Counts the calls by reference, so the counter must outlive the browser's use of the view.
    // The view is set before the first scan.
    view.progress = [&](double, const std::string&) { ++reports; };
    browser.setView(view);
    for (auto _ : state) {
        browser.setMidnamTable();
        benchmark::DoNotOptimize(browser.midnamFiles().data());
    }
    state.counters["found"] = double(browser.midnamFiles().size());
    // Averaged per scan: 900 reports over 2 iterations give 450.
    state.counters["progress"] = double(reports) / double(state.iterations());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Only the median aggregate is kept, under the bare function name; single runs and other
        // aggregates are just printed.
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (midnamFiles().empty()) {
        std::printf("no MIDNAM files in %s: nothing to measure\n", (corpusDir() / "midnam").c_str());
        return 0;
    }
    BenchContext bench;
    benchmark::RegisterBenchmark("BM_BareParse", BM_BareParse)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Scan", BM_Scan)->Unit(benchmark::kMillisecond);
    // The arguments are copied so that two flags can be added. They point into the strings below,
    // which must therefore live until Initialize has parsed them. Without repetitions there would
    // be no median to collect.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    std::string onlyAgg = "--benchmark_report_aggregates_only=true";
    args.push_back(reps.data());
    args.push_back(onlyAgg.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a filter has no entry, and the lookup yields 0; the check below then
    // omits the ratio instead of dividing by it. Medians of 120 ms and 40 ms would print 3.00.
    const double bare = reporter.medians["BM_BareParse"];
    const double scan = reporter.medians["BM_Scan"];
    if (bare > 0 && scan > 0)
        std::printf("\nRatio (medians of 5 repetitions): scan / bare parse = %.2f over %zu files\n",
                    scan / bare, midnamFiles().size());
    benchmark::Shutdown();
    return 0;
}
