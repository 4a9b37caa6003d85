/*
 * Creates the windows and tabs for note lists, control names, imports, exports and categories, and
 * manages how long they live. A registry held by the context tracks the separate windows together
 * with the device each belongs to, and removes them when they are closed, when the device's
 * document closes or when the context goes. The options should be set through prepareListWindows()
 * before windows are made, because the owner is looked up once, as a window is registered. The
 * tabs are not registered: they are children of the areas they fill.
 */
#include "notes/ListWindows.h"

#include "categories/CategoryView.h"
#include "editors/QtTabWindow.h"
#include "importer/ImportBrowserView.h"
#include "notes/ControlNamesView.h"
#include "notes/NoteListTabView.h"
#include "notes/NoteWindowView.h"
#include "player/MidiFilePlayerView.h"
#include "sibelius/SibeliusExporterView.h"

#include "editors/MainWindowPresenter.h"
#include "editors/NoteListTabPresenter.h"
#include "editors/NoteWindowPresenter.h"
#include "formats/import/ImportBrowserPresenter.h"
#include "formats/sibelius/SibeliusExporterPresenter.h"
#include "ui/Context.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

namespace ondrelle::gui {
namespace {

/// The windows of this file that are open, with their owners. Deletes the ones still open when
/// the context goes (their presenters observe the context's notifications).
class ListWindowRegistry final : public QObject {
public:
    explicit ListWindowRegistry(Context&) {}
    ~ListWindowRegistry() override {
        category.reset();
        // Windows already closed have left a null QPointer, and deleting null does nothing.
        for (const auto& w : windows)
            delete w.window.data();
    }

    ListWindowOptions options;
    std::unique_ptr<CategoryView> category;

    /// Takes a new window: it is deleted when closed, hidden with its owner.
    void keep(QWidget* window, ODSynth* synth) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Without an ownerFor callback, or when it returns null, the window keeps the parent it
        // has.
        if (QWidget* owner = options.ownerFor ? options.ownerFor(synth) : nullptr) {
            // Qt::Window keeps it a separate window; a plain child would be drawn inside its
            // owner.
            window->setParent(owner, window->windowFlags() | Qt::Window);
            // Several windows may share an owner; Qt keeps one entry per filter object, so
            // installing it again does not double the events.
            owner->installEventFilter(this);
        }
        // Entries of closed windows are cleared out here, so the list does not grow with each
        // window opened.
        std::erase_if(windows, [](const Kept& w) { return w.window.isNull(); });
        windows.push_back({window, synth});
    }

    void closeWindowsOf(const ODSynth* synth) {
        // The windows are collected and their entries erased before any is deleted, so destructors
        // never run while the list is being walked. The QPointers also turn null if deleting one
        // window takes another with it.
        std::vector<QPointer<QWidget>> going;
        for (const auto& w : windows)
            if (w.synth == synth && w.window) going.push_back(w.window);
        std::erase_if(windows, [synth](const Kept& w) { return w.synth == synth || w.window.isNull(); });
        for (const auto& w : going)
            delete w.data();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An owner closed by the program (its document closed): its windows leave the screen now,
        // without their close handling (the document's presenters are gone); they go with it.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            for (const auto& w : windows)
                if (w.window && w.window->parent() == watched) w.window->hide();
        return QObject::eventFilter(watched, event);
    }

private:
    struct Kept {
        // Becomes null by itself when WA_DeleteOnClose deletes the window.
        QPointer<QWidget> window;
        // Serves only as a key to compare with and is never dereferenced.
        const ODSynth* synth = nullptr;
    };
    std::vector<Kept> windows;
};

/// Keeps the port object of a window alive while the window is (the tabs hold it weakly).
class PortKeeper final : public QObject {
public:
    // As a child of the window, the keeper is deleted with it and then lets go of the port.
    PortKeeper(std::shared_ptr<TabWindowPort> port, QObject* window)
        : QObject(window)
        , port_(std::move(port)) {}

private:
    std::shared_ptr<TabWindowPort> port_;
};

std::shared_ptr<TabWindowPort> portFor(QWidget* window) {
    auto port = std::make_shared<QtTabWindow>(window);
    // Not a leak: the window owns the keeper. Without it the returned pointer would be the sole
    // owner of the port here.
    new PortKeeper(port, window);
    return port;
}

} // namespace

void prepareListWindows(Context& context, ListWindowOptions options) {
    context.instance<ListWindowRegistry>().options = std::move(options);
}

bool keepNoteWindowView(Context& context, const std::shared_ptr<NoteWindowPresenter>& controller) {
    auto* window = new NoteWindowView(controller);
    context.instance<ListWindowRegistry>().keep(window, controller->synth());
    return true;
}

std::shared_ptr<TabWindowPort> newImportBrowser(Context& context, ODSynth& synth, const TableData& params,
                                                std::function<void()> closeImporter) {
    auto presenter =
        std::make_unique<ImportBrowserPresenter>(context, synth, params, std::move(closeImporter));
    // Moving the unique_ptr hands over ownership but not the object, so this reference still works
    // while the view lives.
    ImportBrowserPresenter& browser = *presenter;
    auto* window = new ImportBrowserView(std::move(presenter));
    context.instance<ListWindowRegistry>().keep(window, &synth);
    browser.windowDidLoad();
    return portFor(window);
}

std::shared_ptr<TabWindowPort> newSibeliusExporter(Context& context, ODSynth& synth,
                                                   const ODBankArray& banks) {
    auto* window = new SibeliusExporterView(
        std::make_unique<SibeliusExporterPresenter>(synth, banks, context.ui()), context.settings());
    context.instance<ListWindowRegistry>().keep(window, &synth);
    return portFor(window);
}

ListTabs installListTabs(Context& context, ODSynth& synth, MainWindowPresenter& mainWindow,
                         QWidget* noteListArea, QWidget* controllerArea) {
    auto fill = [](QWidget* area, QWidget* view) {
        // The view was created with the area as its parent, so it is among these children and has
        // to be skipped.
        for (QWidget* placeholder : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (placeholder != view) placeholder->hide();
        QLayout* layout = area->layout();
        if (!layout) layout = new QVBoxLayout(area);
        layout->addWidget(view);
    };
    ListTabs tabs;
    // A null area is allowed: its tab is not made and its pointer in the result stays null.
    if (noteListArea) {
        tabs.noteLists = new NoteListTabView(context, synth, noteListArea);
        fill(noteListArea, tabs.noteLists);
        // The main window's presenter may call this after the tab is deleted; the QPointer makes
        // that a no-op.
        mainWindow.setNoteListEntering([tab = QPointer<NoteListTabView>(tabs.noteLists)] {
            if (tab) tab->presenter().userEntering();
        });
    }
    if (controllerArea) {
        tabs.controlNames = new ControlNamesView(context, synth, controllerArea);
        fill(controllerArea, tabs.controlNames);
    }
    return tabs;
}

void closeListWindowsOf(Context& context, const ODSynth& synth) {
    // Uses find() because a context without a registry has no windows to close.
    if (auto* registry = context.find<ListWindowRegistry>()) registry->closeWindowsOf(&synth);
}

CategoryView& showCategoryWindow(Context& context) {
    auto& registry = context.instance<ListWindowRegistry>();
    if (!registry.category)
        registry.category = std::make_unique<CategoryView>(context, [&registry] {
            // The option is read at the time of the call, so options set after the window was made
            // still count.
            if (registry.options.showBankPage) registry.options.showBankPage();
        });
    registry.category->show();
    registry.category->raise();
    registry.category->activateWindow();
    return *registry.category;
}

} // namespace ondrelle::gui
