#pragma once
// The command registry of ondrelle-cli.
//
// Each command group lives in its own file (cmd_settings.cpp, cmd_midi.cpp, ...) and registers its
// commands at static-initialisation time; main.cpp never changes when a command is added:
//
//     #include "CliCommand.h"
//     namespace ondrelle::cli {
//     namespace {
//     int runCheck(CliContext& cli, const std::vector<std::string>& args) {
//         if (args.size() != 1) return cli.usageError("check needs one FILE");
//         ...
//         return 0;
//     }
//     const CliRegistrar registerCheck{{"check", "Checks a device document", "check FILE", runCheck}};
//     } // namespace
//     }
//
// By the time `run` is called the context is current, the application defaults are registered,
// the user's settings are loaded read-only and every --set override is applied.
// Exit codes: 0 success, 1 the operation failed (say why on cli.err), 2 bad usage (usageError).

#include "ui/Context.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

/// What a command works with.
struct CliContext {
    Context& context;
    std::ostream& out;
    std::ostream& err;
    std::string commandName;

    [[nodiscard]] Settings& settings() { return context.settings(); }
    /// Writes "ondrelle-cli: <command>: <message>" on err and returns the usage exit code.
    int usageError(std::string_view message);
    /// Writes "ondrelle-cli: <command>: <message>" on err and returns the failure exit code.
    int failure(std::string_view message);
};

struct CliCommand {
    std::string name;    ///< the word on the command line
    std::string summary; ///< one line for --help
    std::string usage;   ///< the synopsis after "ondrelle-cli", e.g. "convert [--format N] IN OUT"
    std::function<int(CliContext&, const std::vector<std::string>&)> run;
};

/// The registered commands. It is filled during static initialisation and read-only afterwards.
class CliRegistry {
public:
    static CliRegistry& shared();
    /// Adds the command; a second command of the same name is a programming error (aborts).
    void add(CliCommand command);
    [[nodiscard]] const CliCommand* find(std::string_view name) const;
    /// The commands sorted by name.
    [[nodiscard]] std::vector<const CliCommand*> commands() const;

private:
    std::vector<CliCommand> commands_;
};

/// Registers a command from a namespace-scope constant of a command file.
struct CliRegistrar {
    explicit CliRegistrar(CliCommand command);
};

} // namespace ondrelle::cli
