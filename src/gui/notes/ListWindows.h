#pragma once
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace ondrelle {
class Context;
class MainWindowPresenter;
class ODSynth;
class NoteWindowPresenter;
class ODBank;
class TabWindowPort;
class TableData;
} // namespace ondrelle

namespace ondrelle::gui {

class CategoryView;
class ControlNamesView;
class NoteListTabView;

/// Fills a main window's note list page and control name area: their placeholders are hidden, a
/// NoteListTabView and a ControlNamesView on the device go in (children of the areas, so they go with
/// the window's central widget), and entering the note list tab refreshes it.
struct ListTabs {
    NoteListTabView* noteLists = nullptr;
    ControlNamesView* controlNames = nullptr;
};
ListTabs installListTabs(Context& context, ODSynth& synth, MainWindowPresenter& mainWindow,
                         QWidget* noteListArea, QWidget* controllerArea);

struct ListWindowOptions {
    /// The window a device's windows belong to (its main window), or null: they are top-level
    /// windows then. A window with an owner is hidden when its owner is closed and goes with it.
    std::function<QWidget*(ODSynth*)> ownerFor;
    /// Brings the bank page of the device in front to view (after a category added banks).
    std::function<void()> showBankPage;
};

/// Gives the windows of this file their options (the window ports do this when they are
/// installed). Windows still open when the context goes are deleted before it.
void prepareListWindows(Context& context, ListWindowOptions options = {});
/// Gives a note window presenter its NoteWindowView, kept until it closes; true (a window was
/// made).
bool keepNoteWindowView(Context& context, const std::shared_ptr<NoteWindowPresenter>& controller);
/// The import browser and the sound set exporter of a device, kept until they close.
[[nodiscard]] std::shared_ptr<TabWindowPort> newImportBrowser(Context& context, ODSynth& synth,
                                                              const TableData& params,
                                                              std::function<void()> closeImporter);
[[nodiscard]] std::shared_ptr<TabWindowPort>
newSibeliusExporter(Context& context, ODSynth& synth, const std::vector<std::shared_ptr<ODBank>>& banks);

/// The device's document closes: its note windows, import browsers and sound set exporters go
/// now, before the device (they hold it by reference), without their close handling.
void closeListWindowsOf(Context& context, const ODSynth& synth);

/// Shows the bank category editor (made on first use, kept until the context goes).
CategoryView& showCategoryWindow(Context& context);

} // namespace ondrelle::gui
