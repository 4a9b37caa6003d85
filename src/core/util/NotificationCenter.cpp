/*
 * Keeps a list of observers and calls those matching a posted name and object before post returns.
 * A Subscription holds a weak reference to the shared state and an entry id, so it may outlive the
 * center; ending it erases the entry. Ids start at 1, which leaves 0 to mean no observation.
 * Nothing here takes a lock, so calls on one center and its subscriptions must not overlap between
 * threads.
 */
#include "util/NotificationCenter.h"

#include <algorithm>
#include <vector>

namespace ondrelle {

struct NotificationCenter::State {
    struct Entry {
        long id;
        std::string name;
        const void* object;
        std::shared_ptr<Observer> fn;
    };
    std::vector<Entry> entries;
    long nextId = 1;
};

NotificationCenter::Subscription::Subscription(Subscription&& o) noexcept
    : state_(std::move(o.state_))
    , id_(o.id_) {
    // Makes the source report itself inactive; the move has already emptied its weak reference.
    o.id_ = 0;
}

NotificationCenter::Subscription& NotificationCenter::Subscription::operator=(Subscription&& o) noexcept {
    if (this != &o) {
        // The observation held so far ends first. Without the self check, assigning a handle to
        // itself would end its own observation.
        reset();
        state_ = std::move(o.state_);
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

NotificationCenter::Subscription::~Subscription() {
    reset();
}

void NotificationCenter::Subscription::reset() {
    if (id_ == 0) return;
    if (auto s = state_.lock()) {
        auto* state = static_cast<NotificationCenter::State*>(s.get());
        std::erase_if(state->entries, [this](const auto& e) { return e.id == id_; });
    }
    id_ = 0;
    state_.reset();
}

NotificationCenter::NotificationCenter()
    : state_(std::make_shared<State>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Subscription NotificationCenter::addObserver(std::string_view name, Observer observer,
                                                                 const void* object) {
    Subscription sub;
    sub.id_ = state_->nextId++;
    sub.state_ = state_;
    state_->entries.push_back(
        {sub.id_, std::string(name), object, std::make_shared<Observer>(std::move(observer))});
    return sub;
}

void NotificationCenter::post(std::string_view name, const void* object, Value payload) {
    const Notification n{std::string(name), object, std::move(payload)};
    // Snapshot the matching observers; an observer removed during delivery is skipped.
    std::vector<std::pair<long, std::weak_ptr<Observer>>> targets;
    for (const auto& e : state_->entries)
        if (e.name == name && (!e.object || e.object == object)) targets.emplace_back(e.id, e.fn);
    // An observer may destroy the center while it runs; this reference keeps the entry list alive
    // until the loop ends.
    auto keep = state_;
    for (auto& [id, weak] : targets) {
        const bool stillThere = std::any_of(keep->entries.begin(), keep->entries.end(),
                                            [id = id](const auto& e) { return e.id == id; });
        if (!stillThere) continue;
        // The locked pointer keeps the function alive even if the observer ends its own
        // subscription during the call.
        if (auto fn = weak.lock()) (*fn)(n);
    }
}

std::size_t NotificationCenter::observerCount(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                                  [&](const auto& e) { return e.name == name; }));
}

} // namespace ondrelle
