#include "QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ondrelle::gui {
namespace {
// The signal handler may only write to a descriptor; the event loop reads the other end.
int gSignalFds[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(gSignalFds[0], &byte, 1);
}
} // namespace

bool quitOnSignals(QObject* parent) {
    if (gSignalFds[0] >= 0) return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalFds) != 0) return false;
    auto* notifier = new QSocketNotifier(gSignalFds[1], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buf[16];
        while (::read(gSignalFds[1], buf, sizeof buf) > 0) {
        }
        // exit, not quit: quit asks every window to close, and a document window leaves the
        // decision to its document, which would keep the process running.
        QCoreApplication::exit(0);
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    return true;
}

} // namespace ondrelle::gui
