#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

/// Writes one diagnostic line (no levels). Goes to the installed sink, standard error by default.
void ODLog(std::string_view line);

/// printf-style convenience for the diagnostic lines the behaviour gives as format strings.
void ODLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(std::string_view)>;

/// Replaces the process's log sink; an empty sink restores standard error. Returns the old one.
LogSink setLogSink(LogSink sink);

/// Collects the log lines written while it lives (tests check behaviour by its exact lines).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<std::string> lines() const;
    [[nodiscard]] bool contains(std::string_view line) const;
    void clear();

private:
    struct State;
    std::shared_ptr<State> state_;
    LogSink previous_;
};

} // namespace ondrelle
