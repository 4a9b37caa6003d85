#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

/// Writes one diagnostic line (no levels). Goes to the installed sink; without one, to standard
/// error only when diagnostics were asked for (`setLogVerbose`, or the environment variable
/// ONDRELLE_VERBOSE set to anything but "0" or nothing), else nowhere. Errors and warnings meant
/// for the user go through the UserInterface port, never through this log.
void ODLog(std::string_view line);

/// The name of the environment variable that turns diagnostics on.
inline constexpr const char* kVerboseEnvironmentVariable = "ONDRELLE_VERBOSE";
/// Turns the diagnostic lines on standard error on or off for the process.
void setLogVerbose(bool on);
[[nodiscard]] bool logVerbose();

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
