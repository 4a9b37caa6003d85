// Reading a standard MIDI file of 1,000,000 notes, against a bare pass over the same bytes that
// decodes every event (delta times, running status, meta and sysex lengths) and nothing more; and
// building the packet list against reading. Prints the ratios of the medians at the end (of wall
// time and of the whole process's CPU time, since reading a large file uses several threads),
// and, when Python's mido is installed, reading and the packet list against mido reading a tune
// of 100,000 notes. --reading_threads=N caps the threads reading may use.
#include "midi/MIDIFilePlayer.h"
#include "midi/ODMIDIFile.h"
#include "midi/smf/SMFReader.h"
#include "midi/smf/Threads.h"
#include "ui/Clock.h"
#include "util/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ondrelle;

namespace {

// Generates one large tune in memory and times a minimal decoder, two readers and the packet list
// builder on it. tuneBytes makes the bytes on first use, before a timed loop starts, and returns
// the same string afterwards, so the benchmarks work on equal input. MedianReporter gathers their
// median CPU times by function name, and main prints ratios between them. The note count must stay
// divisible by four, the number of note tracks, for the check in BM_ReadSMF to hold.
constexpr int kNotes = 1'000'000;

// The 7-bit groups are collected lowest first and written in reverse: 480 is buffered as 60 83 and
// comes out as 83 60. Five bytes are enough for 32 bits.
void varLen(std::string& out, std::uint32_t v) {
    char buf[5];
    int n = 0;
    buf[n++] = char(v & 0x7F);
    while (v >>= 7)
        buf[n++] = char(0x80 | (v & 0x7F));
    while (n)
        out.push_back(buf[--n]);
}

void be(std::string& out, std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

/// Format 1: a tempo track, then four tracks of chords and runs on four channels, with running
/// status, occasional controllers and tempo changes, as a sequencer would write them.
std::string makeTune(int notes) {
    {
        std::mt19937 rng(7);
        std::string file = "MThd";
        be(file, 6, 4);
        be(file, 1, 2);
        be(file, 5, 2);
        be(file, 480, 2);
        auto chunk = [&](const std::string& body) {
            file += "MTrk";
            be(file, std::uint32_t(body.size()), 4);
            file += body;
        };
        std::string tempo;
        for (int i = 0; i < 200; ++i) {
            varLen(tempo, i == 0 ? 0 : 9600);
            tempo += "\xFF\x51\x03";
            const std::uint32_t t = 400000 + std::uint32_t(rng() % 200000);
            tempo += char(t >> 16);
            tempo += char(t >> 8);
            tempo += char(t);
        }
        tempo += std::string("\x00\xFF\x2F\x00", 4);
        chunk(tempo);
        for (int tr = 0; tr < 4; ++tr) {
            std::string body;
            varLen(body, 0);
            body += "\xFF\x03\x05Track";
            const char on = char(0x90 | tr);
            int last = 0;
            for (int n = 0; n < notes / 4; ++n) {
                const int note = 36 + int(rng() % 60);
                varLen(body, n % 3 == 0 ? std::uint32_t(rng() % 240) : 0);
                if (last != on) body += on;
                body += char(note);
                body += char(1 + rng() % 127);
                varLen(body, 60 + std::uint32_t(rng() % 400));
                body += char(note); // running status: note-on with velocity 0
                body += char(0);
                last = on;
                if (n % 1000 == 0) {
                    varLen(body, 0);
                    body += char(0xB0 | tr);
                    body += "\x07\x64";
                    last = 0xB0 | tr;
                }
            }
            body += std::string("\x00\xFF\x2F\x00", 4);
            chunk(body);
        }
        return file;
    }
}

const std::string& tuneBytes() {
    static const std::string bytes = makeTune(kNotes);
    return bytes;
}

// Takes four bytes at most and stops at end, so a truncated number yields what was read so far. It
// moves p past the number: 83 60 gives 3 * 128 + 96 = 480.
std::uint32_t readVarLen(const unsigned char*& p, const unsigned char* end) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && p < end; ++i) {
        const unsigned char b = *p++;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) break;
    }
    return v;
}

/// The least any reader has to do: walk the chunks and events, decoding delta times and lengths.
std::uint64_t barePass(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    // Skips the header chunk, 8 bytes of tag and length plus 6 of data, so the input must have at
    // least 14 bytes.
    p += 14;
    std::uint64_t sum = 0;
    while (end - p >= 8) {
        const std::uint32_t len = (std::uint32_t(p[4]) << 24) | (p[5] << 16) | (p[6] << 8) | p[7];
        p += 8;
        const unsigned char* ce = len > std::size_t(end - p) ? end : p + len;
        unsigned char running = 0;
        while (p < ce) {
            sum += readVarLen(p, ce);
            if (p >= ce) break;
            // A byte below 0x80 is data, not status: the last channel status applies and p stays
            // on the byte.
            unsigned char s = *p;
            if (s & 0x80)
                ++p;
            else
                s = running;
            if (s < 0xF0) {
                running = s;
                // Program change (Cx) and channel pressure (Dx) carry one data byte, the other
                // channel messages two.
                p += (s & 0xE0) == 0xC0 ? 1 : 2;
            } else if (s == 0xFF) {
                ++p;
                // The call moves p past the length first; then the returned length is added, which
                // skips the event's data.
                p += readVarLen(p, ce);
            } else {
                p += readVarLen(p, ce);
            }
        }
        // An event cut short can leave p beyond the chunk, so the next chunk starts from the known
        // end.
        p = ce;
    }
    return sum;
}

void BM_BarePass(benchmark::State& state) {
    const std::string& b = tuneBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(barePass(b));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(b.size()));
}

void BM_ReadSMF(benchmark::State& state) {
    const std::string& b = tuneBytes();
    for (auto _ : state) {
        smf::ReadResult r = smf::read(b);
        // The note count catches a read that ends early, which would otherwise pass as a fast one.
        if (!r.ok() || r.sequence->noteCount() != std::size_t(kNotes)) state.SkipWithError("bad read");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(b.size()));
}

void BM_ReadODMIDIFile(benchmark::State& state) {
    const std::string& b = tuneBytes();
    for (auto _ : state) {
        ODMIDIFile f;
        if (!f.parseSMFBytes(b)) state.SkipWithError("bad read");
        benchmark::DoNotOptimize(f.data().data());
    }
}

void BM_PacketList(benchmark::State& state) {
    ODMIDIFile f;
    // Read once outside the loop, so the time covers the list alone and can be added to the read
    // time in main.
    if (!f.parseSMFBytes(tuneBytes())) state.SkipWithError("bad read");
    for (auto _ : state) {
        f.toggleTrack(0); // each choice of tracks builds its list afresh
        benchmark::DoNotOptimize(f.midiPacketList().data());
    }
}

/// What the player does with a new choice of tracks before scheduling: the packets are read
/// from the records as they are scheduled, so it only starts a reader and looks for the first.
void BM_PlayerPackets(benchmark::State& state) {
    ODMIDIFile f;
    if (!f.parseSMFBytes(tuneBytes())) state.SkipWithError("bad read");
    for (auto _ : state) {
        f.toggleTrack(0);
        ODMIDIFile::Packet first;
        if (!f.packets().next(first)) state.SkipWithError("no packets");
        benchmark::DoNotOptimize(first);
    }
}

/// What adding a file and playing it costs: reading it and building its first packet list.
void BM_ReadAndPacketList(benchmark::State& state) {
    const std::string& b = tuneBytes();
    for (auto _ : state) {
        ODMIDIFile f;
        if (!f.parseSMFBytes(b)) state.SkipWithError("bad read");
        benchmark::DoNotOptimize(f.midiPacketList().data());
    }
}

/// The same as the player does it: reading, then the first packet of the reader.
void BM_ReadAndPlayerPackets(benchmark::State& state) {
    const std::string& b = tuneBytes();
    for (auto _ : state) {
        ODMIDIFile f;
        if (!f.parseSMFBytes(b)) state.SkipWithError("bad read");
        ODMIDIFile::Packet first;
        if (!f.packets().next(first)) state.SkipWithError("no packets");
        benchmark::DoNotOptimize(first);
    }
}

/// Scheduling the whole tune without a port (every time is worked out, nothing is sent), from a
/// packet list built beforehand (arg 0) or from the records as playback reads them (arg 1).
void BM_Schedule(benchmark::State& state) {
    ODMIDIFile f;
    if (!f.parseSMFBytes(tuneBytes())) state.SkipWithError("bad read");
    const auto& list = f.midiPacketList();
    const SteadyClock clock;
    const MIDIFilePlayer::PlaybackOptions options;
    for (auto _ : state) {
        const auto last = state.range(0) == 0
                              ? MIDIFilePlayer::scheduleTune(list, nullptr, options, clock)
                              : MIDIFilePlayer::scheduleTune(f.packets(), nullptr, options, clock);
        benchmark::DoNotOptimize(last);
    }
}

// Reading large files uses several threads: every benchmark reports its wall time ("Time") and
// the CPU time of the whole process ("CPU", every thread's work), so that both can be compared
// with the bare pass, which runs on one thread.
void timed(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(7)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_BarePass)->Apply(timed);
BENCHMARK(BM_ReadSMF)->Apply(timed);
BENCHMARK(BM_ReadODMIDIFile)->Apply(timed);
BENCHMARK(BM_PacketList)->Apply(timed);
BENCHMARK(BM_PlayerPackets)->Apply(timed);
BENCHMARK(BM_ReadAndPacketList)->Apply(timed);
BENCHMARK(BM_ReadAndPlayerPackets)->Apply(timed);
BENCHMARK(BM_Schedule)->Arg(0)->Arg(1)->Apply(timed);

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// CPU seconds (median of seven) of reading the 100,000-note tune and building its packet list.
double ownSeconds(const std::string& bytes) {
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        const std::clock_t start = std::clock();
        ODMIDIFile f;
        if (!f.parseSMFBytes(bytes)) return 0;
        benchmark::DoNotOptimize(f.midiPacketList().data());
        runs.push_back(double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    return medianOf(runs);
}

/// CPU seconds (median of five) of mido reading the file, or nothing without Python's mido.
std::optional<double> midoSeconds(const std::filesystem::path& path) {
    const std::string script = "import sys, time, mido\n"
                               "runs = []\n"
                               "for _ in range(5):\n"
                               "    t = time.process_time(); mido.MidiFile(sys.argv[1]); "
                               "runs.append(time.process_time() - t)\n"
                               "print(sorted(runs)[2])\n";
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        const std::string command =
            std::string(python) + " -c '" + script + "' '" + path.string() + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) continue;
        char line[64] = {};
        const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
        const int status = pclose(pipe);
        if (got && status == 0) return std::atof(line);
    }
    return std::nullopt;
}

void compareWithMido() {
    const std::string bytes = makeTune(100'000);
    const auto path = std::filesystem::temp_directory_path() /
                      ("ondrelle-bench-smf-" + std::to_string(::getpid()) + ".mid");
    std::ofstream(path, std::ios::binary) << bytes;
    const double own = ownSeconds(bytes);
    const auto mido = midoSeconds(path);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!mido || own <= 0) {
        std::printf("mido / (records + packet list), 100,000 notes: not measured (no python3 with mido)\n");
        return;
    }
    std::printf(
        "mido / (records + first packet list), 100,000 notes: %.0f (goal >= 100; %.1f ms against %.0f ms)\n",
        *mido / own, own * 1e3, *mido * 1e3);
}

/// Keeps the median wall time and process CPU time of every benchmark for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;     // process CPU time: the work of every thread
    std::map<std::string, double> wallMedians; // what the user waits
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") {
                const std::string name =
                    r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
                medians[name] = r.GetAdjustedCPUTime();
                wallMedians[name] = r.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    setLogSink([](std::string_view) {});
    // --reading_threads=N caps the threads reading may use (as on a machine of N cores).
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("--reading_threads=")) continue;
        smf::setReadingThreads({unsigned(std::atoi(argv[i] + 18)), smf::ReadingThreads::kDefaultMinBytes});
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        break;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& m = reporter.medians;
    auto& w = reporter.wallMedians;
    const unsigned threads = smf::readingThreadsFor(tuneBytes().size());
    std::printf("\nfile: %zu bytes, %d notes; reading it uses %u thread%s (%u cores), the bare pass one\n",
                tuneBytes().size(), kNotes, threads, threads == 1 ? "" : "s",
                std::thread::hardware_concurrency());
    if (w.count("BM_BarePass") && w.count("BM_ReadODMIDIFile") && w.count("BM_PlayerPackets"))
        std::printf(
            "records + the player's packets (read from the records) / bare, wall time: %.2f (goal <= 2; "
            "%.2f ms against %.2f ms)\n",
            (w["BM_ReadODMIDIFile"] + w["BM_PlayerPackets"]) / w["BM_BarePass"],
            w["BM_ReadODMIDIFile"] + w["BM_PlayerPackets"], w["BM_BarePass"]);
    if (m.count("BM_BarePass") && m.count("BM_ReadODMIDIFile") && m.count("BM_PlayerPackets"))
        std::printf("records + the player's packets / bare, process CPU time (all threads' work): %.2f "
                    "(%.2f ms against %.2f ms)\n",
                    (m["BM_ReadODMIDIFile"] + m["BM_PlayerPackets"]) / m["BM_BarePass"],
                    m["BM_ReadODMIDIFile"] + m["BM_PlayerPackets"], m["BM_BarePass"]);
    std::printf("the ratios below are of process CPU time:\n");
    if (m.count("BM_BarePass") && m.count("BM_ReadSMF"))
        std::printf("reading / bare pass:             %.2f (goal <= 3)\n",
                    m["BM_ReadSMF"] / m["BM_BarePass"]);
    if (m.count("BM_BarePass") && m.count("BM_ReadODMIDIFile"))
        std::printf("records (read + merge) / bare:   %.2f\n", m["BM_ReadODMIDIFile"] / m["BM_BarePass"]);
    if (m.count("BM_BarePass") && m.count("BM_ReadODMIDIFile") && m.count("BM_PacketList"))
        std::printf("records + packet list built in full / bare:    %.2f\n",
                    (m["BM_ReadODMIDIFile"] + m["BM_PacketList"]) / m["BM_BarePass"]);
    if (m.count("BM_ReadSMF") && m.count("BM_ReadODMIDIFile") && m.count("BM_PacketList"))
        std::printf("records + packet list / reading: %.2f\n",
                    (m["BM_ReadODMIDIFile"] + m["BM_PacketList"]) / m["BM_ReadSMF"]);
    if (m.count("BM_ReadSMF") && m.count("BM_PacketList"))
        std::printf("packet list / reading:           %.2f\n", m["BM_PacketList"] / m["BM_ReadSMF"]);
    if (m.count("BM_BarePass") && m.count("BM_ReadAndPacketList"))
        std::printf(
            "records + first packet list / bare (one object, as adding a file and playing it): %.2f\n",
            m["BM_ReadAndPacketList"] / m["BM_BarePass"]);
    if (m.count("BM_BarePass") && m.count("BM_ReadAndPlayerPackets"))
        std::printf("records + first packets / bare (one object, as the player reads them): %.2f\n",
                    m["BM_ReadAndPlayerPackets"] / m["BM_BarePass"]);
    if (m.count("BM_Schedule/0") && m.count("BM_Schedule/1"))
        std::printf(
            "scheduling from the records / from a list built beforehand: %.2f (%.1f ms against %.1f ms)\n",
            m["BM_Schedule/1"] / m["BM_Schedule/0"], m["BM_Schedule/1"], m["BM_Schedule/0"]);
    compareWithMido();
    benchmark::Shutdown();
    return 0;
}
