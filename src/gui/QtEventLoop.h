#pragma once
#include "ui/EventLoop.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <map>

namespace ondrelle::gui {

/// The event loop port on Qt's: posted tasks and timers run in the main thread's QEventLoop.
class QtEventLoop final : public EventLoop {
public:
    QtEventLoop();
    ~QtEventLoop() override;

    void post(Task task) override;
    TimerId repeatingTimer(double seconds, Task task) override;
    void cancelTimer(TimerId id) override;

private:
    QObject owner_; ///< context and parent of every posted call and timer; gone with the loop
    std::map<TimerId, QPointer<QTimer>> timers_;
    TimerId nextId_ = 1;
};

} // namespace ondrelle::gui
