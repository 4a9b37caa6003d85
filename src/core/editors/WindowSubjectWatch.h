#pragma once
#include <functional>
#include <memory>

namespace ondrelle {

class EventLoop;

/// Closes an editor window whose subject (a patch list, a note list) has left its document, by
/// undo, redo or a deletion elsewhere. The window's presenter calls `check` whenever a change may
/// have taken the subject out; on the next turn of the event loop, once the change is complete,
/// `inDocument` is asked and, when it answers false, `close` closes the window the way the user
/// closes it. Several checks in one turn ask once; after `windowClosed` nothing is asked.
class WindowSubjectWatch {
public:
    WindowSubjectWatch(EventLoop& loop, std::function<bool()> inDocument, std::function<void()> close);
    WindowSubjectWatch(const WindowSubjectWatch&) = delete;
    WindowSubjectWatch& operator=(const WindowSubjectWatch&) = delete;

    void check();
    /// The window closed: a pending check does nothing.
    void windowClosed() { closed_ = true; }

private:
    void run();

    EventLoop& loop_;
    std::function<bool()> inDocument_;
    std::function<void()> close_;
    bool pending_ = false;
    bool closed_ = false;
    /// Posted checks look at this to know the watch is still there.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ondrelle
