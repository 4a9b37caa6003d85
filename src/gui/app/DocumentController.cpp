/*
 * Ties the shared menus and the main windows to the presenter that opens, saves and closes the
 * documents. Commands act on the document frontDocument picks and go through the presenter, which
 * was given this object at construction; the window methods here show, retitle and close the
 * matching windows. The list windows_ pairs documents with windows in the order they were opened,
 * and front_ remembers the main window last shown or activated. After a change to either,
 * updateActions must run, since it derives the enabled commands and the start window's visibility
 * from them.
 */
#include "app/DocumentController.h"

#include "ApplicationView.h"
#include "QtStrings.h"
#include "app/DatabaseNoticeBar.h"
#include "app/MainWindowView.h"
#include "app/PreviewView.h"
#include "devicedb/QtDeviceDBWindows.h"
#include "editors/PatchListWindows.h"
#include "notes/ListWindows.h"

#include "app/ArdourInstall.h"
#include "app/ODDeviceDocument.h"
#include "app/SequencerExport.h"
#include "devicedb/SetupWizardPresenter.h"
#include "editors/PreviewPresenter.h"
#include "midi/GlobalPrefs.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "ui/UserInterface.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/Settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace ondrelle::gui {

namespace {

// Opens the file for reading as the test, which also covers permissions. The error code overload
// turns a missing or unreachable path into false instead of an exception.
bool readable(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    return bool(in);
}

} // namespace

// --- set-up ----------------------------------------------------------------------------------

DocumentController::DocumentController(Context& context, ApplicationView& appWindow, QObject* parent)
    : QObject(parent)
    , context_(context)
    , appWindow_(appWindow)
    , presenter_(context, *this) {
    presenter_.setOpenMiddevFile([this](const std::string& path) { openMiddevFile(context_, path); });

    QMenu* file = appWindow_.fileMenu();
    recentMenu_ = new QMenu(tr("Open Recent"), file);
    recentMenu_->setObjectName(QStringLiteral("recentMenu"));
    file->insertMenu(appWindow_.closeAction(), recentMenu_);
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] { rebuildRecentMenu(); });
    saveAs_ = new QAction(tr("Save As..."), file);
    // Application-wide, like the other File commands: patch list and note windows have no menu bar.
    saveAs_->setObjectName(QStringLiteral("saveAsAction"));
    saveAs_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    saveAs_->setShortcutContext(Qt::ApplicationShortcut);
    revert_ = new QAction(tr("Revert to Saved..."), file);
    // Qt inserts an action before a given one, so the place after Save is found through Save's
    // successor. Both new items go before that same successor and so keep their order: Save, Quit
    // becomes Save, Save As, Revert, Quit. When Save is last or not found, the null pointer makes
    // Qt append them.
    const QList<QAction*> actions = file->actions();
    const auto afterSave = std::find(actions.begin(), actions.end(), appWindow_.saveAction());
    QAction* before =
        afterSave != actions.end() && afterSave + 1 != actions.end() ? *(afterSave + 1) : nullptr;
    file->insertAction(before, saveAs_);
    file->insertAction(before, revert_);

    // Must follow the insertion of Revert, which this call looks up in the File menu to find its
    // own place.
    installExportMenu();

    connect(appWindow_.newAction(), &QAction::triggered, this, [this] { newDocument(); });
    connect(appWindow_.openAction(), &QAction::triggered, this, [this] { openDocument(); });
    connect(appWindow_.closeAction(), &QAction::triggered, this, [this] {
        // In a patch list, note or other window, Close closes that window; in a main window,
        // the document.
        QWidget* active = QApplication::activeWindow();
        // Only a plain window is closed here. A dialog has another window type, so it falls
        // through to the front document, as does the case of no active window.
        if (active && active != &appWindow_ && !qobject_cast<MainWindowView*>(active) &&
            active->windowType() == Qt::Window) {
            active->close();
            return;
        }
        if (auto* d = frontDocument()) closeDocument(*d);
    });
    connect(appWindow_.saveAction(), &QAction::triggered, this, [this] {
        if (auto* d = frontDocument()) saveDocument(*d);
    });
    connect(saveAs_, &QAction::triggered, this, [this] {
        if (auto* d = frontDocument()) saveDocumentAs(*d);
    });
    connect(revert_, &QAction::triggered, this, [this] {
        if (auto* d = frontDocument()) revertDocument(*d);
    });
    // The Window menu lists the open documents after its own commands.
    connect(appWindow_.windowMenu(), &QMenu::aboutToShow, this, [this] { rebuildWindowMenu(); });
    connect(&appWindow_, &ApplicationView::recentFileActivated, this,
            [this](const QString& path) { openFile(path.toStdString()); });
    appWindow_.newAction()->setEnabled(true);
    appWindow_.openAction()->setEnabled(true);
    // Fills the list once now, because this also hands the recent files to the start window, which
    // shows no menu opening to wait for.
    rebuildRecentMenu();
    addInstallForArdour();
    // Comes last, as it uses saveAs_ and revert_, which have to exist by then.
    updateActions();
}

DocumentController::~DocumentController() {
    // The windows go while their documents are still there.
    for (auto& [doc, w] : windows_) {
        if (w) {
            // Deleted at once rather than with deleteLater: a deferred deletion would run only
            // after this object's members, the presenter among them, are gone.
            w->teardown();
            delete w.data();
        }
    }
    windows_.clear();
    preview_.reset();
}

// Made on the first call and then kept, so a session that never asks for the preview builds none.
// The reference holds until the destructor resets it.
PreviewView& DocumentController::previewWindow() {
    if (!preview_)
        preview_ = std::make_unique<PreviewView>(context_.instance<PreviewPresenter>(), context_.settings());
    return *preview_;
}

void DocumentController::installExportMenu() {
    QMenu* file = appWindow_.fileMenu();
    exportMenu_ = new QMenu(tr("Export"), file);
    exportMenu_->setObjectName(QStringLiteral("exportMenu"));
    for (const auto& format : formats::sequencerFormats()) {
        QAction* a = exportMenu_->addAction(q(std::string(format.title) + "..."));
        a->setObjectName(q(std::string("export-") + format.id));
        // The lambda keeps a copy of the id and looks the format up again when triggered, so it
        // does not depend on the loop's variable. An id that is no longer found does nothing.
        const std::string id = format.id;
        connect(a, &QAction::triggered, this, [this, id] {
            const auto* f = formats::sequencerFormatById(id);
            if (auto* d = frontDocument(); d && f) (void)exportDocument(*d, *f);
            updateActions();
        });
    }
    // After Revert to Saved; enabled while a document is in front.
    const QList<QAction*> actions = file->actions();
    // Same technique as for Save As: insert before whatever follows Revert, or append when nothing
    // does.
    const auto afterRevert = std::find(actions.begin(), actions.end(), revert_);
    QAction* before =
        afterRevert != actions.end() && afterRevert + 1 != actions.end() ? *(afterRevert + 1) : nullptr;
    file->insertMenu(before, exportMenu_);
    // updateActions does not touch this submenu, so its state is worked out whenever the File menu
    // opens; until then it stays disabled.
    connect(file, &QMenu::aboutToShow, this, [this] { exportMenu_->setEnabled(frontDocument() != nullptr); });
    exportMenu_->setEnabled(false);
}

// --- commands --------------------------------------------------------------------------------

void DocumentController::newDocument() {
    (void)presenter_.newDocument();
    updateActions();
}

void DocumentController::openDocument() {
    (void)presenter_.openDocument(frontDocument());
    updateActions();
}

std::vector<ODDeviceDocument*> DocumentController::openFiles(const std::vector<std::string>& paths) {
    auto opened = presenter_.openFiles(paths);
    updateActions();
    return opened;
}

ODDeviceDocument* DocumentController::openFile(const std::string& path) {
    ODDeviceDocument* d = presenter_.openFile(path);
    updateActions();
    return d;
}

bool DocumentController::closeDocument(ODDeviceDocument& document) {
    // Nothing after this call touches the document, which may be gone by then.
    const bool closed = presenter_.closeDocument(document);
    updateActions();
    return closed;
}

bool DocumentController::saveDocument(ODDeviceDocument& document) {
    return presenter_.saveDocument(document);
}

bool DocumentController::saveDocumentAs(ODDeviceDocument& document) {
    return presenter_.saveDocumentAs(document);
}

void DocumentController::revertDocument(ODDeviceDocument& document) {
    presenter_.revertDocument(document);
    updateActions();
}

bool DocumentController::closeAll() {
    const bool all = presenter_.closeAll(frontDocument());
    updateActions();
    return all;
}

void DocumentController::quit() {
    // A false answer from closeAll leaves the program running with the documents that are still
    // open.
    if (closeAll()) QApplication::quit();
}

// --- windows ---------------------------------------------------------------------------------

MainWindowView* DocumentController::windowOf(const ODDeviceDocument& document) const {
    // Compares addresses only, so the document is not accessed. The result is null both for an
    // unknown document and for an entry whose window no longer exists.
    for (const auto& [doc, w] : windows_)
        if (doc == &document) return w.data();
    return nullptr;
}

std::vector<ODDeviceDocument*> DocumentController::documents() const {
    return presenter_.documents();
}

// Tries three sources in turn: the active main window, the main window last in front, then the
// newest document with a window. With A opened before B, front_ on A's window and a note window
// active, the first finds nothing and the second answers A, although B is newer.
ODDeviceDocument* DocumentController::frontDocument() const {
    const auto open = documents();
    // A document can leave the presenter's list before its entry leaves windows_, as during
    // closing, so candidates from windows_ are checked against the open ones.
    const auto isOpen = [&open](ODDeviceDocument* d) {
        return std::find(open.begin(), open.end(), d) != open.end();
    };
    if (auto* active = qobject_cast<MainWindowView*>(QApplication::activeWindow()))
        for (const auto& [doc, w] : windows_)
            if (w == active && isOpen(doc)) return doc;
    // Without the test of front_ itself, a null front_ would match an entry whose window is gone.
    for (const auto& [doc, w] : windows_)
        if (front_ && w == front_ && isOpen(doc)) return doc;
    // The newest open document.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (it->second && isOpen(it->first)) return it->first;
    // Reached when no document is open, or none has a window yet; callers must handle null.
    return nullptr;
}

QWidget* DocumentController::frontWindow() const {
    if (auto* d = frontDocument()) return windowOf(*d);
    // The start window stands in when no document is in front; it may be hidden at that moment.
    return &appWindow_;
}

void DocumentController::showDocumentWindow(ODDeviceDocument& document) {
    // The main window is built on a reference to the device, so a document without one gets no
    // window.
    if (!document.synth()) return;
    MainWindowView* w = windowOf(document);
    // Building and connecting happen only the first time. Later calls reuse the window and just
    // refresh and raise it, so signals are not connected twice.
    if (!w) {
        w = new MainWindowView(context_, *document.synth());
        w->setObjectName(QStringLiteral("MainWindow"));
        // The main windows share the start window's menus: a menu bar does not take ownership of a
        // menu added this way, so the menus outlast a closed window, and an action enabled once is
        // enabled in all of them.
        for (QMenu* m : {appWindow_.fileMenu(), appWindow_.editMenu(), appWindow_.viewMenu(),
                         appWindow_.windowMenu(), appWindow_.helpMenu()})
            w->menuBar()->addMenu(m);
        w->setShowPreferences(showPreferences_);
        // Has to precede updateTitle, which finds the window through this list. Appending also
        // keeps the newest last, as frontDocument expects.
        windows_.emplace_back(&document, w);
        ODDeviceDocument* doc = &document;
        // The captured pointer is first looked up among the open documents and only then
        // dereferenced, so a close request that arrives after the document has gone is ignored.
        connect(w, &MainWindowView::closeRequested, this, [this, doc] {
            const auto open = documents();
            if (std::find(open.begin(), open.end(), doc) != open.end()) closeDocument(*doc);
        });
        connect(w, &MainWindowView::activated, this, [this, w] { windowActivated(w); });
        DatabaseNoticeBar* bar = w->databaseNotice();
        connect(bar, &DatabaseNoticeBar::addRequested, this, [doc] { doc->locateInDeviceDatabase(); });
        connect(bar, &DatabaseNoticeBar::notNowRequested, this, [doc] { doc->dismissDatabaseNotice(false); });
        connect(bar, &DatabaseNoticeBar::dontAskRequested, this, [doc] { doc->dismissDatabaseNotice(true); });
    }
    updateTitle(document);
    w->setDatabaseNoticeShown(document.databaseNoticeShown());
    // Set without waiting for the activated signal, so that frontDocument can already fall back on
    // this window while no main window is active.
    front_ = w;
    w->show();
    w->raise();
    w->activateWindow();
    updateActions();
}

void DocumentController::documentChanged(ODDeviceDocument& document) {
    updateTitle(document);
    if (MainWindowView* w = windowOf(document)) w->setDatabaseNoticeShown(document.databaseNoticeShown());
    updateActions();
}

void DocumentController::updateTitle(ODDeviceDocument& document) {
    MainWindowView* w = windowOf(document);
    if (!w) return;
    w->setDocumentTitle(q(DocumentsPresenter::titleOf(document)), document.isDocumentEdited());
}

void DocumentController::windowActivated(MainWindowView* window) {
    // front_ keeps this value when a note window, patch list or dialog becomes active later, which
    // is how menu commands used there still find their document.
    front_ = window;
    updateActions();
}

void DocumentController::closeDocumentWindows(ODDeviceDocument& document) {
    // Editors and finders hold their device by reference: they close before it goes.
    if (document.synth()) {
        closePatchListWindowsOf(context_, *document.synth());
        closeListWindowsOf(context_, *document.synth());
    }
    const auto it =
        std::find_if(windows_.begin(), windows_.end(), [&](const auto& e) { return e.first == &document; });
    if (it == windows_.end()) return;
    // Shown before the last main window closes, so that the application is not left without a
    // visible window, which Qt by default takes as the cue to quit. This relies on the closing
    // document having already left the presenter's list.
    if (documents().empty() && startShown_) appWindow_.show();
    if (MainWindowView* w = it->second) {
        // The presenters go now, before the document releases its device.
        w->teardown();
        w->closeWithoutAsking();
        // This can run inside a signal of the window itself, such as its close request, so the
        // deletion waits for the event loop.
        w->deleteLater();
    }
    // Erased before updateActions, so the window awaiting deletion is no candidate any more. Even
    // if front_ still points at it, frontDocument compares front_ only with the entries left.
    windows_.erase(it);
    updateActions();
}

void DocumentController::addInstallForArdour() {
    // The Export submenu is made by installExportMenu, which runs first.
    QMenu* exportMenu = exportMenu_;
    exportMenu->addSeparator();
    auto* install = exportMenu->addAction(tr("Install for Ardour…"));
    install->setObjectName(QStringLiteral("installForArdourAction"));
    // The action is the receiver, so the connection ends with it.
    connect(exportMenu, &QMenu::aboutToShow, install,
            [this, install] { install->setEnabled(frontDocument()); });
    connect(install, &QAction::triggered, this, [this] {
        ODDeviceDocument* d = frontDocument();
        // Checked again on use: the enabled state dates from when the submenu opened, and it does
        // not tell whether the document has a device.
        if (!d || !d->synth()) return;
        runInstallForArdour(*d->synth(), context_.ui(), xdg::configHome());
        updateActions();
    });
}

void DocumentController::updateActions() {
    ODDeviceDocument* front = frontDocument();
    appWindow_.closeAction()->setEnabled(front != nullptr);
    appWindow_.saveAction()->setEnabled(front != nullptr);
    saveAs_->setEnabled(front != nullptr);
    // Revert needs a file to go back to. A document never saved has an empty name and leaves it
    // off; so does one whose file has since been deleted, from the next update on.
    revert_->setEnabled(front && !front->fileName().empty() && readable(front->fileName()));
    // The start window stands for the application while no document is open.
    if (documents().empty() && !appWindow_.isVisible() && startShown_) appWindow_.show();
    // Hiding does not depend on startShown_; that flag only decides whether the start window may
    // appear when no document is open.
    if (!documents().empty() && appWindow_.isVisible()) appWindow_.hide();
    if (documents().empty())
        appWindow_.setStatusText(tr("No device document is open."));
    else
        appWindow_.setStatusText(tr("%n device document(s) open.", nullptr, int(documents().size())));
}

void DocumentController::rebuildWindowMenu() {
    QMenu* menu = appWindow_.windowMenu();
    // Only items marked with this property are removed, so the menu's own commands stay. The loop
    // runs over a copy of the action list, which the removals do not disturb.
    for (QAction* a : menu->actions())
        if (a->property("odDocumentItem").toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    const ODDeviceDocument* front = frontDocument();
    bool first = true;
    for (ODDeviceDocument* d : documents()) {
        MainWindowView* w = windowOf(*d);
        if (!w) continue;
        if (first) {
            QAction* separator = menu->addSeparator();
            // Separators carry the mark too, or one more would be left behind at every opening of
            // the menu.
            separator->setProperty("odDocumentItem", true);
            first = false;
        }
        QString title = w->windowTitle();
        // The title still holds Qt's placeholder for the modified mark, which a menu would show
        // literally. "Piano[*]" becomes "Piano*" for an edited document and "Piano" otherwise.
        title.replace(QStringLiteral("[*]"), d->isDocumentEdited() ? QStringLiteral("*") : QString());
        QAction* a = menu->addAction(title);
        a->setProperty("odDocumentItem", true);
        a->setCheckable(true);
        a->setChecked(d == front);
        // The item lives until the menu is next rebuilt and its window may be destroyed before
        // that; the guarded pointer then reads null and the item does nothing.
        QPointer<MainWindowView> target = w;
        connect(a, &QAction::triggered, this, [target] {
            if (!target) return;
            target->show();
            target->raise();
            target->activateWindow();
        });
    }
    // Then the other open windows: patch lists, note lists, the finder, the player.
    first = true;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Leaves out hidden windows, dialogs and other window types, the start window, the main
        // windows already listed above, and windows without a title to show.
        if (!top->isVisible() || top->windowType() != Qt::Window || top == &appWindow_ ||
            qobject_cast<MainWindowView*>(top) || top->windowTitle().isEmpty())
            continue;
        if (first) {
            QAction* separator = menu->addSeparator();
            separator->setProperty("odDocumentItem", true);
            first = false;
        }
        QString title = top->windowTitle();
        // These windows have no document to ask here, so the mark follows the window's own
        // modified flag.
        title.replace(QStringLiteral("[*]"), top->isWindowModified() ? QStringLiteral("*") : QString());
        QAction* a = menu->addAction(title);
        a->setProperty("odDocumentItem", true);
        a->setCheckable(true);
        a->setChecked(top == QApplication::activeWindow());
        QPointer<QWidget> target = top;
        connect(a, &QAction::triggered, this, [target] {
            if (!target) return;
            target->raise();
            target->activateWindow();
        });
    }
}

// --- recent documents ------------------------------------------------------------------------

QStringList DocumentController::recentDocuments() const {
    QStringList out;
    for (const auto& path : presenter_.recentDocuments())
        out << q(path);
    return out;
}

void DocumentController::clearRecentDocuments() {
    presenter_.clearRecentDocuments();
}

void DocumentController::rebuildRecentMenu() {
    recentMenu_->clear();
    const QStringList files = recentDocuments();
    // The start window gets the same list, so both offer the same files.
    appWindow_.setRecentFiles(files);
    for (const QString& f : files) {
        // Only the file name is shown, so "/music/Stage.midnam" reads "Stage.midnam". Files of the
        // same name in different folders differ only in the full path kept in the tips.
        QAction* a = recentMenu_->addAction(QFileInfo(f).fileName());
        a->setToolTip(f);
        a->setStatusTip(f);
        connect(a, &QAction::triggered, this, [this, f] { openFile(f.toStdString()); });
    }
    if (!files.isEmpty()) recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(tr("Clear Menu"));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [this] { clearRecentDocuments(); });
}

} // namespace ondrelle::gui
