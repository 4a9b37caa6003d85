/*
 * Gives each test a private home folder and a Context with fake ports. The environment is
 * redirected first, because home_ is the first member of TestContext, so the settings path and all
 * later lookups already see the temporary folder. On the way out the scope goes first, then the
 * context, and home_ last, which puts the variables back and deletes the folder.
 */
#include "TestEnvironment.h"

#include "util/Defaults.h"

#include <cstdlib>
#include <random>
#include <unistd.h>

namespace ondrelle::fakes {

TempHome::TempHome() {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() /
            ("ondrelle-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(root_);
    const std::pair<const char*, std::string> vars[] = {
        {"HOME", root_.string()},
        {"XDG_CONFIG_HOME", (root_ / ".config").string()},
        {"XDG_DATA_HOME", (root_ / ".local/share").string()},
        {"XDG_CACHE_HOME", (root_ / ".cache").string()},
        {"XDG_DOCUMENTS_DIR", (root_ / "Documents").string()},
    };
    for (const auto& [name, value] : vars) {
        const char* old = std::getenv(name);
        // The flag keeps "was unset" apart from "was empty", so the destructor can unset a
        // variable instead of leaving it empty.
        saved_.push_back({name, old != nullptr, old ? old : ""});
        ::setenv(name, value.c_str(), 1);
    }
}

TempHome::~TempHome() {
    for (const auto& s : saved_) {
        if (s.had)
            ::setenv(s.name.c_str(), s.value.c_str(), 1);
        else
            ::unsetenv(s.name.c_str());
    }
    std::error_code ec;
    // With the error code a failed removal is reported in ec and does not throw out of the
    // destructor.
    std::filesystem::remove_all(root_, ec);
}

TestContext::TestContext(bool registerDefaults) {
    auto ui = std::make_unique<ScriptedUserInterface>();
    auto clock = std::make_unique<FakeClock>();
    auto loop = std::make_unique<QueueEventLoop>(*clock);
    // Raw pointers are taken before the moves below empty the unique_ptrs; they are good only
    // while the context lives.
    ui_ = ui.get();
    clock_ = clock.get();
    loop_ = loop.get();
    Context::Ports ports;
    ports.ui = std::move(ui);
    ports.clock = std::move(clock);
    ports.eventLoop = std::move(loop);
    context_ = std::make_unique<Context>(std::move(ports), home_.path() / ".config/Ondrelle/Ondrelle.plist");
    scope_ = std::make_unique<Context::Scope>(*context_);
    if (registerDefaults) registerApplicationDefaults(context_->settings());
}

TestContext::~TestContext() {
    scope_.reset();
    context_.reset();
}

} // namespace ondrelle::fakes
