#pragma once
#include <QObject>

namespace ondrelle::gui {

/// Turns SIGINT, SIGTERM and SIGHUP into an orderly exit of the event loop, so Ctrl-C in a terminal or
/// a logout still runs the termination steps (and saves the MIDI settings). Call once, after the
/// QApplication exists; the notifier lives as a child of `parent`.
bool quitOnSignals(QObject* parent);

} // namespace ondrelle::gui
