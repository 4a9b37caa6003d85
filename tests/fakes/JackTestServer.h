#pragma once
// A private JACK server on the dummy driver for live MIDI tests and benches, and a receiving
// client that records what reaches its MIDI input with the frame it arrived at.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ondrelle::fakes {

/// Starts `args[0]` (a full path) with the rest as its arguments, its standard output going to
/// `stdoutPath` (made afresh) and its standard error nowhere. The child's id, or -1.
inline pid_t spawnProgram(std::vector<std::string> args, const std::string& stdoutPath = "/dev/null") {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

/// Starts `jackd --no-realtime -n <unique name> -d dummy` and points JACK_DEFAULT_SERVER at it
/// while it lives; stops it when destroyed.
class JackTestServer {
public:
    static std::string jackdPath() { return toolPath("jackd"); }

    /// The full path of a program on PATH, empty when it is not there.
    static std::string toolPath(const std::string& program) {
        const char* path = std::getenv("PATH");
        std::string p = path ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= p.size()) {
            const std::size_t end = p.find(':', start);
            const std::string dir =
                p.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::error_code ec;
            if (!dir.empty() && std::filesystem::exists(dir + "/" + program, ec)) return dir + "/" + program;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return {};
    }

    /// `synchronous`: the server waits for every client each period (jackd -S), so a client that
    /// runs late under load delays the period instead of missing it.
    explicit JackTestServer(unsigned rate = 48000, unsigned period = 256, bool synchronous = false)
        : rate_(rate)
        , period_(period) {
        const std::string jackd = jackdPath();
        if (jackd.empty()) {
            why_ = "jackd is not installed";
            return;
        }
        // Probing a server that is still starting makes libjack complain on stderr.
        jack_set_error_function(+[](const char*) {});
        jack_set_info_function(+[](const char*) {});
        // JACK allows only a few servers per machine; when others' tests hold them all, a new
        // server exits at once ("Too many servers already active"): wait for a free one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int attempt = 0; std::chrono::steady_clock::now() < deadline; ++attempt) {
            if (tryStart(jackd, synchronous) || why_ != "jackd exited at once") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(200 + 97 * (attempt % 7)));
        }
    }

    ~JackTestServer() {
        if (running_) {
            if (hadOld_)
                ::setenv("JACK_DEFAULT_SERVER", oldServer_.c_str(), 1);
            else
                ::unsetenv("JACK_DEFAULT_SERVER");
        }
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    [[nodiscard]] bool running() const { return running_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::string& whyNot() const { return why_; }
    [[nodiscard]] unsigned rate() const { return rate_; }
    [[nodiscard]] unsigned period() const { return period_; }

private:
    bool tryStart(const std::string& jackd, bool synchronous) {
        static std::atomic<int> counter{0};
        name_ = "ondrelle-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const std::string r = std::to_string(rate_), p = std::to_string(period_);
        std::vector<std::string> args{jackd, "--no-realtime", "-n", name_};
        if (synchronous) args.push_back("-S");
        for (const char* a : {"-d", "dummy", "-r"})
            args.emplace_back(a);
        args.push_back(r);
        args.emplace_back("-p");
        args.push_back(p);
        pid_ = spawnProgram(std::move(args));
        if (pid_ <= 0) {
            pid_ = -1;
            why_ = "jackd could not be started";
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                why_ = "jackd exited at once";
                return false;
            }
            jack_status_t st{};
            if (jack_client_t* probe =
                    jack_client_open("probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                     &st, name_.c_str())) {
                jack_client_close(probe);
                const char* old = std::getenv("JACK_DEFAULT_SERVER");
                hadOld_ = old != nullptr;
                if (old) oldServer_ = old;
                ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
                running_ = true;
                why_.clear();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        why_ = "jackd did not answer";
        return false;
    }

    unsigned rate_, period_;
    std::string name_;
    pid_t pid_ = -1;
    bool running_ = false;
    std::string why_;
    bool hadOld_ = false;
    std::string oldServer_;
};

/// A JACK client with one MIDI input port that records every event (bytes, absolute frame and
/// JACK's frame/time mapping of the period it came in) into storage made beforehand, so its
/// process callback never allocates.
class JackTestReceiver {
public:
    struct Event {
        jack_nframes_t frame = 0;
        std::uint16_t size = 0;
        std::uint8_t bytes[64] = {};
        // The period the event came in: its first frame, its length, and the JACK times
        // (microseconds) of its first frame and of the next period's first frame.
        jack_nframes_t periodFrame = 0;
        jack_nframes_t periodFrames = 0;
        jack_time_t periodUsecs = 0;
        jack_time_t nextUsecs = 0;
        std::size_t dataOffset = 0; ///< where all its bytes lie in the data store (see `dataOf`)
        bool dataKept = false;      ///< false when the data store had no room left
    };

    /// The JACK time (microseconds) of the event's frame, by the mapping of its own period. JACK
    /// re-estimates that mapping every period (more so on a loaded machine), so times are only
    /// compared exactly in the period they were delivered in.
    [[nodiscard]] static double timeOf(const Event& e) {
        if (e.periodFrames == 0) return static_cast<double>(e.periodUsecs);
        return static_cast<double>(e.periodUsecs) + static_cast<double>(e.frame - e.periodFrame) *
                                                        static_cast<double>(e.nextUsecs - e.periodUsecs) /
                                                        static_cast<double>(e.periodFrames);
    }
    /// The frame that JACK time `usecs` falls on by the mapping of the event's period.
    [[nodiscard]] static double frameAt(const Event& e, double usecs) {
        if (e.nextUsecs <= e.periodUsecs) return e.periodFrame;
        return static_cast<double>(e.periodFrame) + (usecs - static_cast<double>(e.periodUsecs)) *
                                                        static_cast<double>(e.periodFrames) /
                                                        static_cast<double>(e.nextUsecs - e.periodUsecs);
    }

    JackTestReceiver(const std::string& server, const std::string& client, const std::string& port,
                     std::size_t capacity = 4096, std::size_t dataCapacity = 0)
        : events_(capacity)
        , data_(dataCapacity) {
        jack_status_t st{};
        client_ =
            jack_client_open(client.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                             &st, server.c_str());
        if (!client_) return;
        in_ = jack_port_register(client_, port.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &JackTestReceiver::process, this);
        if (!in_ || jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~JackTestReceiver() {
        if (!client_) return;
        jack_deactivate(client_);
        jack_client_close(client_);
    }
    JackTestReceiver(const JackTestReceiver&) = delete;
    JackTestReceiver& operator=(const JackTestReceiver&) = delete;

    [[nodiscard]] bool ok() const { return client_ != nullptr; }
    [[nodiscard]] jack_client_t* client() const { return client_; }
    [[nodiscard]] std::string portName() const { return in_ ? jack_port_name(in_) : std::string(); }
    [[nodiscard]] std::size_t count() const { return count_.load(std::memory_order_acquire); }
    [[nodiscard]] const Event& event(std::size_t i) const { return events_[i]; }
    /// Every byte of an event, when the receiver was made with room for them (`dataCapacity`).
    [[nodiscard]] std::vector<std::uint8_t> dataOf(std::size_t i) const {
        const Event& e = events_[i];
        if (!e.dataKept) return {};
        return std::vector<std::uint8_t>(data_.begin() + static_cast<std::ptrdiff_t>(e.dataOffset),
                                         data_.begin() + static_cast<std::ptrdiff_t>(e.dataOffset + e.size));
    }
    /// Total bytes of every event received (events may be cut to 64 bytes each in `event`).
    [[nodiscard]] std::size_t totalBytes() const { return totalBytes_.load(); }
    [[nodiscard]] bool overflowed() const { return overflow_.load(); }
    [[nodiscard]] bool connectedTo(const std::string& other) const {
        return in_ && jack_port_connected_to(in_, other.c_str());
    }

    /// Waits until `n` events arrived or the time is up.
    bool waitFor(std::size_t n, std::chrono::milliseconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (count() < n) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    static int process(jack_nframes_t nframes, void* arg) {
        auto* self = static_cast<JackTestReceiver*>(arg);
        void* buf = jack_port_get_buffer(self->in_, nframes);
        const jack_nframes_t start = jack_last_frame_time(self->client_);
        jack_nframes_t periodFrame = start;
        jack_time_t periodUsecs = 0, nextUsecs = 0;
        float periodLength = 0;
        if (jack_get_cycle_times(self->client_, &periodFrame, &periodUsecs, &nextUsecs, &periodLength) != 0) {
            periodFrame = start;
            periodUsecs = jack_frames_to_time(self->client_, start);
            nextUsecs = jack_frames_to_time(self->client_, start + nframes);
        }
        const jack_nframes_t n = jack_midi_get_event_count(buf);
        std::size_t c = self->count_.load(std::memory_order_relaxed);
        for (jack_nframes_t i = 0; i < n; ++i) {
            jack_midi_event_t ev;
            if (jack_midi_event_get(&ev, buf, i) != 0) continue;
            self->totalBytes_.fetch_add(ev.size, std::memory_order_relaxed);
            if (c >= self->events_.size()) {
                self->overflow_ = true;
                continue;
            }
            Event& e = self->events_[c++];
            e.frame = start + ev.time;
            e.size = static_cast<std::uint16_t>(ev.size);
            e.periodFrame = periodFrame;
            e.periodFrames = nframes;
            e.periodUsecs = periodUsecs;
            e.nextUsecs = nextUsecs;
            std::memcpy(e.bytes, ev.buffer, std::min<std::size_t>(ev.size, sizeof e.bytes));
            e.dataKept = self->dataUsed_ + ev.size <= self->data_.size();
            if (e.dataKept) {
                e.dataOffset = self->dataUsed_;
                std::memcpy(self->data_.data() + self->dataUsed_, ev.buffer, ev.size);
                self->dataUsed_ += ev.size;
            }
        }
        self->count_.store(c, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::vector<Event> events_;
    std::vector<std::uint8_t> data_;
    std::size_t dataUsed_ = 0; ///< process thread only
    std::atomic<std::size_t> count_{0};
    std::atomic<std::size_t> totalBytes_{0};
    std::atomic<bool> overflow_{false};
};

/// A JACK client with one MIDI output port that sends one fixed message per period while it is
/// told to (`send(n)`), from its process callback.
class JackTestSender {
public:
    JackTestSender(const std::string& server, const std::string& client, std::vector<std::uint8_t> message)
        : message_(std::move(message)) {
        jack_status_t st{};
        client_ =
            jack_client_open(client.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                             &st, server.c_str());
        if (!client_) return;
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &JackTestSender::process, this);
        if (!out_ || jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~JackTestSender() {
        if (!client_) return;
        jack_deactivate(client_);
        jack_client_close(client_);
    }
    JackTestSender(const JackTestSender&) = delete;
    JackTestSender& operator=(const JackTestSender&) = delete;

    [[nodiscard]] bool ok() const { return client_ != nullptr; }
    [[nodiscard]] std::string portName() const { return out_ ? jack_port_name(out_) : std::string(); }
    void send(int n) { left_.fetch_add(n); }

private:
    static int process(jack_nframes_t nframes, void* arg) {
        auto* self = static_cast<JackTestSender*>(arg);
        void* buf = jack_port_get_buffer(self->out_, nframes);
        jack_midi_clear_buffer(buf);
        if (self->left_.load() > 0 &&
            jack_midi_event_write(buf, 0, self->message_.data(), self->message_.size()) == 0)
            self->left_.fetch_sub(1);
        return 0;
    }

    std::vector<std::uint8_t> message_;
    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::atomic<int> left_{0};
};

} // namespace ondrelle::fakes
