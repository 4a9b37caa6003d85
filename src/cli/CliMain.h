#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace ondrelle::cli {

/// The whole command-line tool: global options (--help, --version, --set KEY=VALUE), then a
/// registered command and its arguments. Returns the exit code.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The --help text, written from the registry.
[[nodiscard]] std::string helpText();

} // namespace ondrelle::cli
