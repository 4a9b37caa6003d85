#pragma once
#include "util/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ondrelle {

/// One posted notification. `object` is an identity that observers compare with themselves or
/// their device; `payload` an optional value (a dictionary, a number).
struct Notification {
    std::string name;
    const void* object = nullptr;
    Value payload;
};

/// Delivers notifications synchronously, in registration order, to the observers of a name.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    /// An observation; it ends when the handle is destroyed or `reset`.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept;
        Subscription& operator=(Subscription&&) noexcept;
        ~Subscription();
        void reset();
        [[nodiscard]] bool active() const { return id_ != 0; }

    private:
        friend class NotificationCenter;
        std::weak_ptr<void> state_;
        long id_ = 0;
    };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    /// Observes `name`; with `object` set, only notifications posted with that object.
    [[nodiscard]] Subscription addObserver(std::string_view name, Observer observer,
                                           const void* object = nullptr);
    void post(std::string_view name, const void* object = nullptr, Value payload = {});

    [[nodiscard]] std::size_t observerCount(std::string_view name) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace ondrelle
