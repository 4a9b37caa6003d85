#pragma once
#include <QApplication>

namespace ondrelle::gui {

/// The modifier of "option" clicks and drags (sort by bank select first, share patches instead of
/// copying them): Alt, or Ctrl for the many window managers that take Alt with the mouse.
[[nodiscard]] inline bool optionHeld(Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers()) {
    return modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::ControlModifier);
}

} // namespace ondrelle::gui
