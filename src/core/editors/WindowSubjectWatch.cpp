/*
 * Puts off the question whether an editor's subject is still in its document to a task on the
 * event loop, with one task pending at a time.
 */
#include "editors/WindowSubjectWatch.h"

#include "ui/EventLoop.h"

namespace ondrelle {

WindowSubjectWatch::WindowSubjectWatch(EventLoop& loop, std::function<bool()> inDocument,
                                       std::function<void()> close)
    : loop_(loop)
    , inDocument_(std::move(inDocument))
    , close_(std::move(close)) {}

void WindowSubjectWatch::check() {
    if (closed_ || pending_) return;
    pending_ = true;
    loop_.post([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (!alive.expired()) run();
    });
}

void WindowSubjectWatch::run() {
    pending_ = false;
    if (closed_ || inDocument_()) return;
    // Set before close_ runs, so a check made from inside it posts nothing.
    closed_ = true;
    close_();
}

} // namespace ondrelle
