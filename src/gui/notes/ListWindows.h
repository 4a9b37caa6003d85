#pragma once
#include <functional>
#include <memory>

class QWidget;

namespace ondrelle {
class Context;
class ODMainWindow;
class ODSynth;
class ODTabWindowFactory;
} // namespace ondrelle

namespace ondrelle::gui {

class CategoryWindow;
class ControlNamesView;
class NoteListTab;

/// Fills a main window's note list page and control name area: their placeholders are hidden, a
/// NoteListTab and a ControlNamesView on the device go in (children of the areas, so they go with
/// the window's central widget), and entering the note list tab refreshes it.
struct ListTabs {
    NoteListTab* noteLists = nullptr;
    ControlNamesView* controlNames = nullptr;
};
ListTabs installListTabs(Context& context, ODSynth& synth, ODMainWindow& mainWindow, QWidget* noteListArea,
                         QWidget* controllerArea);

struct ListWindowOptions {
    /// The window a device's windows belong to (its main window), or null: they are top-level
    /// windows then. A window with an owner is hidden when its owner is closed and goes with it.
    std::function<QWidget*(ODSynth*)> ownerFor;
    /// Brings the bank page of the device in front to view (after a category added banks).
    std::function<void()> showBankPage;
};

/// Installs the Qt windows of the note lists, the audition player and the tab windows:
/// - the note window factory of the model (NoteWindowPort): a NoteWindowView per note name list;
/// - the audition player window (MIDIFilePlayerWindowPort): a PlayerWindow;
/// and answers the tab window factory that makes the import browser and the sound set exporter
/// (the middev editor and the duplicates window are not made here: null), for the editors' ports
/// directly or for a factory that makes the other two and hands these on.
/// Windows still open when the context goes are deleted before it.
[[nodiscard]] std::unique_ptr<ODTabWindowFactory> installListWindows(Context& context,
                                                                     ListWindowOptions options = {});

/// The device's document closes: its note windows, import browsers and sound set exporters go
/// now, before the device (they hold it by reference), without their close handling.
void closeListWindowsOf(Context& context, const ODSynth& synth);

/// Shows the bank category editor (made on first use, kept until the context goes).
CategoryWindow& showCategoryWindow(Context& context);

} // namespace ondrelle::gui
