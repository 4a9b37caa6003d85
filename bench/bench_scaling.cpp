// Every reader should take time in proportion to its input. Each format is read at three sizes,
// 1x, 4x and 16x, and the table gives each step's time ratio (goal: at most 4.5 for a 4x input):
//   MIDNAM    generated documents of 64, 256 and 1,024 banks of 128 patches (post-processing included)
//   Cubase    one script's body (512 groups, 6,144 patches) repeated 1, 4 and 16 times
//   FreeMIDI  the texts written from the 64-, 256- and 1,024-bank devices
//   SMF       tunes of 62,500, 250,000 and 1,000,000 notes, into audition records
//   Middev    scanning a MIDI Devices folder of 125, 500 and 2,000 middev files of 20 entries and
//             building the device database from them
#include "MidnamDocument.h"
#include "devicedb/ODDeviceDB.h"
#include "formats/cubase/ODCubaseModule.h"
#include "formats/freemidi/FileReader.h"
#include "formats/freemidi/FreeMIDI.h"
#include "midi/GlobalPrefs.h"
#include "midi/ODMIDIFile.h"
#include "midi/smf/Threads.h"
#include "midnam/MidnamReader.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Defaults.h"
#include "util/Log.h"
#include "util/Settings.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ondrelle;

namespace {

// Times five readers on inputs that grow fourfold from step to step and prints how the time grows
// with them. A step number is both the benchmark's argument and the size factor of the generators,
// which build a text once per step, keep it in a static map and are called before the timed loops.
// The device database instead scans a folder of files written for the run. main registers the
// formats at the steps, and ScalingReporter collects the medians and prints the table at the end.
constexpr int kSteps[] = {1, 4, 16};

std::string midnamText(int banks) {
    return ondrelle::bench::midnamDocument(banks);
}

// Context for the whole run, made first in main. The scope is declared after the context it refers
// to, so it is destroyed before it.
struct BenchContext {
    std::unique_ptr<Context> context;
    std::unique_ptr<Context::Scope> scope;
    BenchContext() {
        Context::Ports ports;
        ports.ui = std::make_unique<StderrUserInterface>();
        context = std::make_unique<Context>(std::move(ports), std::filesystem::temp_directory_path() /
                                                                  "ondrelle-bench-scaling-settings.plist");
        scope = std::make_unique<Context::Scope>(*context);
        registerApplicationDefaults(context->settings());
        context->settings().setReadOnly(true);
        setLogSink([](std::string_view) {});
    }
};

std::unique_ptr<ODSynth> newDevice() {
    auto synth = std::make_unique<ODSynth>();
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
    return synth;
}

std::unique_ptr<ODSynth> readMidnam(const std::string& text) {
    auto synth = newDevice();
    (void)parseMidnamData(*synth, text, MidnamReader::Options{});
    synth->postProcessFile(true);
    return synth;
}

// An empty string marks a step not generated yet. The returned reference stays valid when other
// steps are added, since a std::map does not move its elements.
const std::string& midnam(int step) {
    static std::map<int, std::string> texts;
    auto& t = texts[step];
    if (t.empty()) t = midnamText(64 * step);
    return t;
}

/// A script's body: eight modes of 64 groups of 12 patches (the groups of a script are often
/// small), the first patch of every fourth group a drum kit of 16 named keys. Merged scripts repeat such
/// bodies, so their mode, group and kit names recur.
std::string cubaseBody() {
    std::string s;
    for (int m = 0; m < 8; ++m) {
        s += "\r[mode] Mode " + std::to_string(m) + "\r";
        for (int g = 0; g < 64; ++g) {
            s += "\r[g1] Group " + std::to_string(g) + "\r\r";
            for (int p = 0; p < 12; ++p) {
                // The bracketed numbers start again in each mode; the name carries all three
                // counters. Mode 2, group 5, patch 3 gives [p2, 3, 5, 0] Patch 2-5-3.
                s += "[p2, " + std::to_string(p) + ", " + std::to_string(g) + ", 0] Patch " +
                     std::to_string(m) + "-" + std::to_string(g) + "-" + std::to_string(p) + "\r";
                // Groups 0, 4, 8 and so on up to 60 get a kit on patch 0: 16 per mode, 128 in a
                // body, 2,048 key lines.
                if (p != 0 || g % 4 != 0) continue;
                s += "\r";
                for (int k = 36; k < 52; ++k)
                    s += "[k " + std::to_string(k) + "] Key " + std::to_string(k) + "\r";
                s += "\r";
            }
        }
    }
    return s;
}

const std::string& cubase(int step) {
    static std::map<int, std::string> texts;
    auto& t = texts[step];
    if (t.empty()) {
        t = "[cubase parse file]\r\r[parser version 0001]\r\r[device manufacturer] Bench\r[device name] Gen\r"
            "[script name] Bench Gen\r[script version] 1.00\r\r[define patchnames]\r";
        const std::string body = cubaseBody();
        // The header and the end mark stay single and the body alone repeats, so step 16 holds 16
        // * 6,144 = 98,304 patches.
        for (int i = 0; i < step; ++i)
            t += body;
        t += "\r[end]";
    }
    return t;
}

const std::string& freeMIDI(int step) {
    static std::map<int, std::string> texts;
    auto& t = texts[step];
    if (t.empty()) t = formats::freemidi::freeMIDIdescription(*readMidnam(midnam(step)));
    return t;
}

void be(std::string& out, std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}
// Cuts the value into 7-bit groups from the lowest up, then writes them in reverse so the highest
// comes first; the bytes before the last carry the top bit. 200 is buffered as 48 81 and written
// as 81 48. Zero still gives one byte.
void varLen(std::string& out, std::uint32_t v) {
    char buf[5];
    int n = 0;
    buf[n++] = char(v & 0x7F);
    while (v >>= 7)
        buf[n++] = char(0x80 | (v & 0x7F));
    while (n)
        out.push_back(buf[--n]);
}

const std::string& smfBytes(int step) {
    static std::map<int, std::string> files;
    auto& file = files[step];
    if (!file.empty()) return file;
    std::mt19937 rng(7);
    file = "MThd";
    be(file, 6, 4);
    be(file, 1, 2);
    be(file, 5, 2);
    be(file, 480, 2);
    // The length precedes the data, so a body must be complete before it is passed here.
    const auto chunk = [&](const std::string& body) {
        file += "MTrk";
        be(file, std::uint32_t(body.size()), 4);
        file += body;
    };
    std::string tempo;
    for (int i = 0; i < 50 * step; ++i) {
        varLen(tempo, i == 0 ? 0 : 9600);
        tempo += "\xFF\x51\x03";
        const std::uint32_t t = 400000 + std::uint32_t(rng() % 200000);
        tempo += char(t >> 16);
        tempo += char(t >> 8);
        tempo += char(t);
    }
    // The length is given because the end-of-track event is preceded by a zero delta time, and a
    // plain C string would stop at that zero.
    chunk(tempo + std::string("\x00\xFF\x2F\x00", 4));
    for (int tr = 0; tr < 4; ++tr) {
        std::string body;
        for (int n = 0; n < 15625 * step; ++n) {
            const int note = 36 + int(rng() % 60);
            varLen(body, n % 3 == 0 ? std::uint32_t(rng() % 240) : 0);
            body += char(0x90 | tr);
            body += char(note);
            // From 1 to 127: a note-on with velocity 0 counts as a note-off, which is how the note
            // is ended below.
            body += char(1 + rng() % 127);
            varLen(body, 60 + std::uint32_t(rng() % 400));
            body += char(0x90 | tr);
            body += char(note);
            body += char(0);
        }
        chunk(body + std::string("\x00\xFF\x2F\x00", 4));
    }
    return file;
}

void BM_MIDNAM(benchmark::State& state) {
    const std::string& text = midnam(int(state.range(0)));
    for (auto _ : state) {
        auto synth = readMidnam(text);
        benchmark::DoNotOptimize(synth.get());
        // Freeing the device is kept out of the time, so the ratio describes reading alone.
        state.PauseTiming();
        synth.reset();
        state.ResumeTiming();
    }
}

void BM_Cubase(benchmark::State& state) {
    const std::string& text = cubase(int(state.range(0)));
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

void BM_FreeMIDI(benchmark::State& state) {
    const std::string& text = freeMIDI(int(state.range(0)));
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

void BM_SMF(benchmark::State& state) {
    const std::string& bytes = smfBytes(int(state.range(0)));
    for (auto _ : state) {
        ODMIDIFile f;
        if (!f.parseSMFBytes(bytes)) state.SkipWithError("bad read");
        benchmark::DoNotOptimize(f.data().data());
    }
}

/// The same read by one thread: how the reading itself grows. The default above switches to
/// several threads from a size on, which adds work while it shortens the wait.
void BM_SMFOneThread(benchmark::State& state) {
    const smf::ReadingThreads before = smf::readingThreads();
    smf::setReadingThreads({1, before.minBytes});
    BM_SMF(state);
    smf::setReadingThreads(before);
}

/// A MIDI Devices folder of 125 files per step (20 entries each) in 50 vendor-like folders,
/// with its own context, as at start-up.
struct MiddevWorld {
    std::filesystem::path root;
    std::unique_ptr<Context> context;
    explicit MiddevWorld(int step) {
        namespace fs = std::filesystem;
        root = fs::temp_directory_path() /
               ("ondrelle-bench-scaling-" + std::to_string(::getpid()) + "-" + std::to_string(step));
        const fs::path devices = root / "MIDI Devices";
        for (int f = 0; f < 125 * step; ++f) {
            char mfg[32], folder[32];
            std::snprintf(mfg, sizeof mfg, "Maker %04d", f);
            // Files are dealt out over 50 folders in turn: at step 1 the first 25 hold three and
            // the rest two, at step 16 each holds 40.
            std::snprintf(folder, sizeof folder, "Group %02d", f % 50);
            fs::create_directories(devices / folder);
            std::string text =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MIDIDeviceTypes>\n\t<Author>Bench</Author>\n";
            for (int m = 0; m < 20; ++m) {
                ODMiddevEntry e;
                e.midiDeviceType().manufacturer = mfg;
                e.midiDeviceType().model = "Model " + std::to_string(m);
                e.receives().maxChannels = "16";
                e.transmits().maxChannels = "1";
                text += "\n\t" + e.xmlDescriptionWithBreak("\n");
            }
            std::ofstream(devices / folder / (std::string(mfg) + ".middev"), std::ios::binary)
                << text + "\n</MIDIDeviceTypes>";
        }
        Context::Ports ports;
        ports.ui = std::make_unique<StderrUserInterface>();
        context = std::make_unique<Context>(std::move(ports), root / "settings.plist");
        Settings& settings = context->settings();
        // The cache lies under root, as the settings file does, so removing root clears both and a
        // later world of the same step starts without them.
        settings.setString("OD_cache", (root / "cache").string());
        settings.setObject("OD_defaultMiddevFolders", Value(Value::Array{Value(devices.string())}));
    }
    ~MiddevWorld() {
        // The context goes first, since it may still use files below root.
        context.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void BM_Middev(benchmark::State& state) {
    MiddevWorld w(int(state.range(0)));
    Context::Scope scope(*w.context);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second pass would find the database already filled. instance() below
        // makes a new one, and that is timed.
        w.context->destroy<ODDeviceDB>();
        // Gives free heap memory back to the system, so a pass does not gain from pages the one
        // before left behind.
        malloc_trim(0);
        state.ResumeTiming();
        ODDeviceDB& db = w.context->instance<ODDeviceDB>();
        db.scanForMiddevFiles();
        benchmark::DoNotOptimize(db.deviceExists("Maker 0001Model 1"));
    }
    // The key is manufacturer and model run together. File 1 and entry 1 exist at each step, so a
    // miss means the scan was incomplete, and its short time must not count.
    if (!w.context->instance<ODDeviceDB>().deviceExists("Maker 0001Model 1"))
        state.SkipWithError("database incomplete");
}

/// Keeps the medians by format and size, then prints the table of steps.
class ScalingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                const std::string& name = r.run_name.function_name;
                medians_[name.substr(3)][std::stoi(r.run_name.args)] = r.GetAdjustedCPUTime();
                if (name == "BM_SMF")
                    medians_["SMF wall"][std::stoi(r.run_name.args)] = r.GetAdjustedRealTime();
            }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\nTime by input size (medians, CPU; SMF: the whole process's, read by as many threads as a\n"
            "user's reading takes, from 1 MB on; \"SMF wall\" its wall time; \"SMFOneThread\" one thread),\n"
            "each step against the one before (goal <= 4.5):\n");
        std::printf("  %-13s %12s %12s %12s %10s %10s\n", "format", "1x ms", "4x ms", "16x ms", "4x/1x",
                    "16x/4x");
        for (const auto& [format, t] : medians_) {
            if (t.size() != 3) continue;
            const double a = t.at(1), b = t.at(4), c = t.at(16);
            std::printf("  %-13s %12.3f %12.3f %12.3f %9.2fx %9.2fx\n", format.c_str(), a, b, c, b / a,
                        c / b);
        }
    }

private:
    std::map<std::string, std::map<int, double>> medians_;
};

} // namespace

int main(int argc, char** argv) {
    // Every size reuses the memory its last read freed. Left alone, glibc hands blocks above its
    // mmap threshold (which grows with use up to 32 MB) back to the kernel after each read, so the
    // largest inputs alone would pay fresh page faults on every iteration, and whether a size does
    // depends on which benchmarks ran before it: the table would measure the kernel, not the readers.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    BenchContext bench;
    for (auto [name, fn] : std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"BM_MIDNAM", BM_MIDNAM},
             {"BM_Cubase", BM_Cubase},
             {"BM_FreeMIDI", BM_FreeMIDI},
             {"BM_SMF", BM_SMF},
             {"BM_SMFOneThread", BM_SMFOneThread},
             {"BM_Middev", BM_Middev}})
        for (int step : kSteps) {
            auto* b = benchmark::RegisterBenchmark(name, fn)->Arg(step)->Unit(benchmark::kMillisecond);
            // Large tunes are read by several threads: the CPU time is the whole process's (every
            // thread's work), and the wall time is reported beside it.
            if (fn == BM_SMF) b->MeasureProcessCPUTime()->UseRealTime();
        }
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    std::string onlyAgg = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, onlyAgg.data());
    args.insert(args.begin() + 1, reps.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    ScalingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
