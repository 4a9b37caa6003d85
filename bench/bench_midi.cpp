// Scheduling 100,000 timestamped packets through the virtual and JACK backends.
//
// Reported per backend (medians over the repetitions):
//   items_per_second   packets handed to the backend per second
//   send_vs_build      time to send the packets / time to build the same packet lists (baseline,
//                      measured in the same run)
// and for JACK on the dummy driver (48 kHz, 256-frame periods, synchronous mode; set
// OD_BENCH_JACK_ASYNC=1 for the server's default asynchronous mode):
//   late_periods       largest lateness of a delivered event past its timestamp, in periods
//                      (goal: at most 1)
//   written            fraction of the packets the backend wrote into its port's buffers
//   delivered          fraction of the packets that reached the receiving client
#include "../tests/fakes/JackTestServer.h"
#include "midi/RMIDI.h"
#include "midi/jack/JackMIDIBackend.h"
#include "midi/virtual/VirtualMIDIStudio.h"
#include "ui/Context.h"
#include "util/Defaults.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

using namespace ondrelle;

namespace {

constexpr std::size_t kPackets = 100'000;
constexpr std::uint64_t kSpacingNs = 10'000; // 100 packets per millisecond: the lot spans 1 s
// The first packet is due well after building and sending the lot have ended, so lateness
// measures the backend's scheduling, not the bench's own sending.
constexpr std::uint64_t kLeadNs = 200'000'000;

std::unique_ptr<Context> makeContext(const char* backend) {
    Context::Ports ports;
    auto c = std::make_unique<Context>(
        std::move(ports), std::filesystem::temp_directory_path() /
                              ("ondrelle-bench-" + std::to_string(::getpid())) / "settings.plist");
    c->settings().setReadOnly(true);
    registerApplicationDefaults(c->settings());
    c->settings().setOverride("OD_midiBackend", Value(backend));
    return c;
}

/// The packet lists to send: one note-on each, stamped kSpacingNs apart from `start`.
std::vector<RMIDIPacketList> buildLists(std::uint64_t start) {
    std::vector<RMIDIPacketList> lists(kPackets);
    for (std::size_t i = 0; i < kPackets; ++i) {
        const std::uint8_t b[3] = {0x90, static_cast<std::uint8_t>(i & 0x7F),
                                   static_cast<std::uint8_t>((i >> 7) & 0x7F)};
        lists[i].add(start + i * kSpacingNs, b);
    }
    return lists;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_VirtualSchedule(benchmark::State& state) {
    auto ctx = makeContext("virtual");
    Context::Scope scope(*ctx);
    auto& studio = ctx->instance<VirtualMIDIStudio>();
    const std::string key = studio.addDestination("Bench");
    RMIDI& midi = RMIDI::sharedInstance();
    auto dest = midi.destinations().at(0);
    dest->useOutPort("synth");
    double sendTotal = 0, buildTotal = 0;
    for (auto _ : state) {
        const auto b0 = std::chrono::steady_clock::now();
        auto lists = buildLists(ctx->clock().nowNanos() + kLeadNs);
        const auto b1 = std::chrono::steady_clock::now();
        for (const auto& l : lists)
            benchmark::DoNotOptimize(midi.backend().send(dest->port(), key, l));
        const auto b2 = std::chrono::steady_clock::now();
        state.SetIterationTime(seconds(b2 - b1));
        buildTotal += seconds(b1 - b0);
        sendTotal += seconds(b2 - b1);
        state.PauseTiming();
        studio.flush(key);
        studio.clearDeliveries();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPackets));
    state.counters["send_vs_build"] = sendTotal / buildTotal;
}

fakes::JackTestServer* gServer = nullptr;

void BM_JackSchedule(benchmark::State& state) {
    if (!gServer || !gServer->running()) {
        state.SkipWithError("no JACK server (jackd missing or not starting)");
        return;
    }
    auto ctx = makeContext("jack");
    Context::Scope scope(*ctx);
    fakes::JackTestReceiver receiver(gServer->name(), "BenchSynth", "in", kPackets + 16);
    JackMIDIConfig cfg;
    cfg.ringBytes = std::size_t{8} << 20;
    cfg.pendingSlots = kPackets + 1024;
    std::string why;
    auto backend = openJackMIDIBackend(*ctx, "RMIDIBench", cfg, &why);
    if (!backend || !receiver.ok()) {
        state.SkipWithError(("JACK client: " + why).c_str());
        return;
    }
    const RMIDIPortHandle port = backend->createOutputPort("synth");
    const std::string key = receiver.portName();
    backend->connectDestination(port, key);
    double sendTotal = 0, buildTotal = 0, latePeriods = 0, delivered = 0, written = 0;
    std::size_t before = 0;
    for (auto _ : state) {
        const auto b0 = std::chrono::steady_clock::now();
        auto lists = buildLists(ctx->clock().nowNanos() + kLeadNs);
        const auto b1 = std::chrono::steady_clock::now();
        for (const auto& l : lists)
            benchmark::DoNotOptimize(backend->send(port, key, l));
        const auto b2 = std::chrono::steady_clock::now();
        state.SetIterationTime(seconds(b2 - b1));
        buildTotal += seconds(b1 - b0);
        sendTotal += seconds(b2 - b1);
        state.PauseTiming();
        receiver.waitFor(before + kPackets, std::chrono::seconds(5));
        const JackMIDIStats s = backend->stats();
        latePeriods =
            std::max(latePeriods, static_cast<double>(s.maxLatenessFrames) / std::max(1u, s.periodFrames));
        delivered += static_cast<double>(receiver.count() - before) / kPackets;
        written += static_cast<double>(s.delivered) / kPackets;
        before = receiver.count();
        backend->resetStats();
        state.ResumeTiming();
    }
    backend->deletePort(port);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPackets));
    state.counters["send_vs_build"] = sendTotal / buildTotal;
    state.counters["late_periods"] = latePeriods;
    state.counters["delivered"] = delivered / static_cast<double>(state.iterations());
    state.counters["written"] = written / static_cast<double>(state.iterations());
}

// One iteration is 100,000 packets; JACK's receiver holds one lot per repetition.
BENCHMARK(BM_VirtualSchedule)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JackSchedule)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    // Synchronous by default: a non-realtime server on a loaded machine otherwise skips late
    // clients' periods (their events are lost or late whatever the client does).
    fakes::JackTestServer server(48000, 256, std::getenv("OD_BENCH_JACK_ASYNC") == nullptr);
    gServer = &server;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gServer = nullptr;
    return 0;
}
