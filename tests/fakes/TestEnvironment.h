#pragma once
#include "FakeClock.h"
#include "ScriptedUserInterface.h"
#include "ui/Context.h"
#include "ui/EventLoop.h"

#include <filesystem>
#include <memory>
#include <string>

namespace ondrelle::fakes {

/// A temporary home for one test: HOME and the XDG folders point into a fresh folder that is
/// removed afterwards, so no test touches the real home folder.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

/// A fresh context for one test: temporary home, scripted user interface, fake clock and a
/// queue event loop on it, made current while it lives. Registers the application's defaults
/// unless told not to.
class TestContext {
public:
    explicit TestContext(bool registerDefaults = true);
    ~TestContext();

    Context& context() { return *context_; }
    Settings& settings() { return context_->settings(); }
    NotificationCenter& notifications() { return context_->notifications(); }
    ScriptedUserInterface& ui() { return *ui_; }
    FakeClock& clock() { return *clock_; }
    QueueEventLoop& loop() { return *loop_; }
    [[nodiscard]] const std::filesystem::path& home() const { return home_.path(); }

private:
    TempHome home_;
    ScriptedUserInterface* ui_;
    FakeClock* clock_;
    QueueEventLoop* loop_;
    std::unique_ptr<Context> context_;
    std::unique_ptr<Context::Scope> scope_;
};

} // namespace ondrelle::fakes
