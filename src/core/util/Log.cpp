/*
 * Sends diagnostic lines to one process-wide sink, or to standard error when there is none. ODLogf
 * formats its text and hands it to ODLog, which calls the sink while holding the sink mutex, so a
 * sink must not log or replace the sink itself. LogCapture swaps in a collecting sink and puts the
 * previous one back when destroyed, so nested captures must end in reverse order.
 */
#include "util/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace ondrelle {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

bool verboseFromEnvironment() {
    const char* v = std::getenv(kVerboseEnvironmentVariable);
    return v && *v && std::string_view(v) != "0";
}

std::atomic<bool>& verbose() {
    // The environment is read once, at the first use; setLogVerbose then overwrites the value held
    // here.
    static std::atomic<bool> on{verboseFromEnvironment()};
    return on;
}

bool hasSink() {
    std::lock_guard lock(sinkMutex());
    return bool(currentSink());
}

} // namespace

void ODLog(std::string_view line) {
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        currentSink()(line);
        return;
    }
    if (!verbose()) return;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

void setLogVerbose(bool on) {
    verbose() = on;
}

bool logVerbose() {
    return verbose();
}

void ODLogf(const char* format, ...) {
    if (!verbose() && !hasSink()) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // Formatting consumes an argument list, so the measuring pass gets a copy and the writing pass
    // the original. For "n=%d" with 42, n is 4: the terminator is not counted.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    ODLog(text);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    LogSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture()
    : state_(std::make_shared<State>()) {
    // The sink shares ownership of the state and does not refer to this object.
    auto state = state_;
    previous_ = setLogSink([state](std::string_view line) {
        std::lock_guard lock(state->mutex);
        state->lines.emplace_back(line);
    });
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(std::string_view line) const {
    std::lock_guard lock(state_->mutex);
    return std::find(state_->lines.begin(), state_->lines.end(), line) != state_->lines.end();
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

} // namespace ondrelle
