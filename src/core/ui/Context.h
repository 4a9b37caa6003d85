#pragma once
#include "ui/Clock.h"
#include "ui/EventLoop.h"
#include "ui/UserInterface.h"
#include "util/NotificationCenter.h"
#include "util/Settings.h"

#include <cassert>
#include <memory>
#include <typeindex>
#include <vector>

namespace ondrelle {

class WindowPorts;

/// Owns the process-wide instances: the settings store, the notification centre, the ports to the
/// user, the event loop and the clock, and every subsystem's single instance (`RMIDI`,
/// `GlobalPrefs`, the device database, ...), created on first use and destroyed in reverse order.
/// The programs make one at start-up; each test makes its own and drops it.
class Context {
public:
    struct Ports {
        std::unique_ptr<UserInterface> ui;
        std::unique_ptr<EventLoop> eventLoop; ///< when empty, a QueueEventLoop on the clock
        std::unique_ptr<Clock> clock;         ///< when empty, the steady clock
    };

    Context(Ports ports, std::filesystem::path settingsFile);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    /// The current context (the one a `Context::Scope` made current). Misuse when none is.
    static Context& current();
    static bool hasCurrent();

    /// Makes a context current while it lives (nests).
    class Scope {
    public:
        explicit Scope(Context& c);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Context* previous_;
    };

    Settings& settings() { return settings_; }
    NotificationCenter& notifications() { return notifications_; }
    UserInterface& ui() { return *ui_; }
    /// Puts another user interface in the place of the current one and hands the old one back
    /// (a scoped wrapper that collects alerts puts it back when it ends).
    std::unique_ptr<UserInterface> exchangeUi(std::unique_ptr<UserInterface> ui);
    EventLoop& eventLoop() { return *eventLoop_; }
    const Clock& clock() const { return *clock_; }
    /// The windows core opens, as the front end makes them; null until one is installed (the
    /// command-line tool has none).
    WindowPorts* windowPorts() { return windowPorts_.get(); }
    /// Installs the front end's window ports (null: none), in the place of the ones before.
    void setWindowPorts(std::unique_ptr<WindowPorts> ports);

    /// The context's single instance of T, made with `T(Context&)` on first use.
    template <class T> T& instance() {
        if (T* existing = find<T>()) return *existing;
        auto holder = std::make_unique<Holder<T>>(*this);
        T& ref = holder->object;
        instances_.push_back({std::type_index(typeid(T)), std::move(holder)});
        return ref;
    }
    /// The instance of T when it was made, else nullptr.
    template <class T> T* find() {
        // The same type's name is one string in the program: comparing its address first spares
        // the string comparisons a type_index makes with every other entry (this runs per edit).
        const char* name = typeid(T).name();
        for (auto& e : instances_)
            if (e.type.name() == name) return &static_cast<Holder<T>*>(e.holder.get())->object;
        for (auto& e : instances_)
            if (e.type == std::type_index(typeid(T))) return &static_cast<Holder<T>*>(e.holder.get())->object;
        return nullptr;
    }
    /// Destroys the instance of T when there is one (a later `instance` makes a fresh one).
    template <class T> void destroy() {
        for (auto it = instances_.begin(); it != instances_.end(); ++it)
            if (it->type == std::type_index(typeid(T))) {
                auto holder = std::move(it->holder);
                instances_.erase(it);
                return;
            }
    }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T> struct Holder final : HolderBase {
        explicit Holder(Context& c)
            : object(c) {}
        T object;
    };
    struct Entry {
        std::type_index type;
        std::unique_ptr<HolderBase> holder;
    };

    std::unique_ptr<Clock> clock_;
    std::unique_ptr<EventLoop> eventLoop_;
    std::unique_ptr<UserInterface> ui_;
    Settings settings_;
    NotificationCenter notifications_;
    std::vector<Entry> instances_;
    std::unique_ptr<WindowPorts> windowPorts_;
};

/// Default location of the user's settings file: $XDG_CONFIG_HOME/Ondrelle/Ondrelle.plist.
[[nodiscard]] std::filesystem::path defaultSettingsFile();

} // namespace ondrelle
