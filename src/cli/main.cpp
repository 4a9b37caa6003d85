/*
 * Passes the arguments after the program name to runCli and returns its exit status.
 */
#include "CliDeviceArgs.h"
#include "CliMain.h"

#include <iostream>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    ondrelle::cli::setProcessEndsAfterCommand(true);
    return ondrelle::cli::runCli(args, std::cout, std::cerr);
}
