#pragma once
// Runs the command-line tool in process, as its main would, and keeps what it printed.
#include "CliMain.h"

#include <sstream>
#include <string>
#include <vector>

namespace ondrelle::clitest {

struct CliResult {
    int code;
    std::string out;
    std::string err;
};

inline CliResult run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}

} // namespace ondrelle::clitest
