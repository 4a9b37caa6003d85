/*
 * Keeps the process-wide list of commands and gives command code one form of error line with its
 * matching exit code. Registrar objects fill the list during static initialisation; runCli later
 * looks a command up by name, and helpText lists them all.
 */
#include "CliCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace ondrelle::cli {

int CliContext::usageError(std::string_view message) {
    err << "ondrelle-cli: " << commandName << ": " << message << "\n";
    return kExitUsage;
}

int CliContext::failure(std::string_view message) {
    err << "ondrelle-cli: " << commandName << ": " << message << "\n";
    return kExitFailure;
}

CliRegistry& CliRegistry::shared() {
    // Function-local so registrars in other files may run first.
    static CliRegistry registry;
    return registry;
}

void CliRegistry::add(CliCommand command) {
    if (find(command.name)) {
        std::fprintf(stderr, "ondrelle-cli: command %s registered twice\n", command.name.c_str());
        std::abort();
    }
    commands_.push_back(std::move(command));
}

const CliCommand* CliRegistry::find(std::string_view name) const {
    // The pointer refers to an element of commands_, so a later add may reallocate the vector and
    // leave it dangling. The pointers from commands() have the same limit.
    for (const auto& c : commands_)
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<const CliCommand*> CliRegistry::commands() const {
    std::vector<const CliCommand*> out;
    for (const auto& c : commands_)
        out.push_back(&c);
    std::sort(out.begin(), out.end(),
              [](const CliCommand* a, const CliCommand* b) { return a->name < b->name; });
    return out;
}

CliRegistrar::CliRegistrar(CliCommand command) {
    CliRegistry::shared().add(std::move(command));
}

} // namespace ondrelle::cli
