#include "app/DocumentController.h"

#include "ApplicationWindow.h"
#include "app/MainWindowView.h"
#include "app/PreviewWindow.h"
#include "devicedb/QtDeviceDBWindows.h"
#include "editors/PatchListWindows.h"
#include "notes/ListWindows.h"

#include "app/ArdourInstall.h"
#include "app/ODDeviceDocument.h"
#include "app/ODDocumentPorts.h"
#include "devicedb/ODSetupWizard.h"
#include "editors/ODPreview.h"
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

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Two names of one file are the same document.
std::string canonical(const std::string& path) {
    std::error_code ec;
    auto c = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : c.string();
}

bool readable(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    return bool(in);
}

} // namespace

// --- ports -----------------------------------------------------------------------------------

class DocumentController::WindowFactory final : public ODDocumentWindowFactory {
public:
    explicit WindowFactory(DocumentController& c)
        : c_(c) {}
    void showSetupAssistant(ODDeviceDocument& document, const std::string& title) override {
        ODLog("Showing " + title);
        ODSetupWizard wizard(c_.context_);
        c_.runAssistant(document, wizard);
    }
    void showMiddevLocater(ODDeviceDocument& document, const std::string& manufacturer,
                           const std::string& model, const std::string& title) override {
        ODLog("Showing " + title);
        ODSetupWizard wizard(c_.context_, ODSetupWizard::kCheckNames, manufacturer, model);
        c_.runAssistant(document, wizard);
    }
    void showMainWindow(ODDeviceDocument& document) override { c_.showMainWindow(document); }
    // The assistant closes itself when its run ends; no other window stands for the application.
    void closeMainWindow() override {}
    void documentClosed(ODDeviceDocument& document) override { c_.documentClosed(document); }

private:
    DocumentController& c_;
};

class DocumentController::Opener final : public ODDocumentOpener {
public:
    explicit Opener(DocumentController& c)
        : c_(c) {}
    void revertWithFileName(ODDeviceDocument& document, const std::string& path) override {
        c_.revertWithFileName(document, path);
    }

private:
    DocumentController& c_;
};

class DocumentController::WizardCaller final : public ODSetupWizardCaller {
public:
    explicit WizardCaller(ODDeviceDocument& d)
        : document_(d) {}
    void setNewSynthData(const Value& result) override {
        answered = true;
        document_.setNewSynthData(&result);
    }
    bool answered = false;

private:
    ODDeviceDocument& document_;
};

/// Closed documents are dropped once no command of theirs is running any more.
class DocumentController::CommandScope {
public:
    explicit CommandScope(DocumentController& c)
        : c_(c) {
        ++c_.depth_;
    }
    ~CommandScope() {
        if (--c_.depth_ == 0) {
            c_.reap();
            c_.updateActions();
        }
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    DocumentController& c_;
};

// --- set-up ----------------------------------------------------------------------------------

DocumentController::DocumentController(Context& context, ApplicationWindow& appWindow, QObject* parent)
    : QObject(parent)
    , context_(context)
    , appWindow_(appWindow) {
    auto& ports = context_.instance<ODDocumentPorts>();
    ports.setWindowFactory(std::make_unique<WindowFactory>(*this));
    ports.setOpener(std::make_unique<Opener>(*this));

    QMenu* file = appWindow_.fileMenu();
    recentMenu_ = new QMenu(tr("Open Recent"), file);
    recentMenu_->setObjectName(QStringLiteral("recentMenu"));
    file->insertMenu(appWindow_.closeAction(), recentMenu_);
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] { rebuildRecentMenu(); });
    saveAs_ = new QAction(tr("Save As..."), file);
    saveAs_->setShortcut(QKeySequence::SaveAs);
    revert_ = new QAction(tr("Revert to Saved"), file);
    const QList<QAction*> actions = file->actions();
    const auto afterSave = std::find(actions.begin(), actions.end(), appWindow_.saveAction());
    QAction* before =
        afterSave != actions.end() && afterSave + 1 != actions.end() ? *(afterSave + 1) : nullptr;
    file->insertAction(before, saveAs_);
    file->insertAction(before, revert_);

    connect(appWindow_.newAction(), &QAction::triggered, this, [this] { newDocument(); });
    connect(appWindow_.openAction(), &QAction::triggered, this, [this] { openDocument(); });
    connect(appWindow_.closeAction(), &QAction::triggered, this, [this] {
        if (auto* d = frontDocument()) closeDocument(*d);
    });
    const auto save = [this] {
        if (auto* d = frontDocument()) saveDocument(*d);
    };
    connect(appWindow_.saveAction(), &QAction::triggered, this, save);
    connect(saveAs_, &QAction::triggered, this, save);
    connect(revert_, &QAction::triggered, this, [this] {
        if (auto* d = frontDocument()) revertDocument(*d);
    });
    // The Window menu lists the open documents after its own commands.
    connect(appWindow_.windowMenu(), &QMenu::aboutToShow, this, [this] { rebuildWindowMenu(); });
    appWindow_.newAction()->setEnabled(true);
    appWindow_.openAction()->setEnabled(true);
    rebuildRecentMenu();
    addInstallForArdour();
    updateActions();
}

DocumentController::~DocumentController() {
    // The documents go while the context is still there; the ports must not outlive us.
    for (auto& e : entries_) {
        if (e.window) {
            e.window->teardown();
            delete e.window.data();
        }
    }
    entries_.clear();
    preview_.reset();
    if (auto* ports = context_.find<ODDocumentPorts>()) {
        ports->setWindowFactory(nullptr);
        ports->setOpener(nullptr);
    }
}

PreviewWindow& DocumentController::previewWindow() {
    if (!preview_)
        preview_ = std::make_unique<PreviewWindow>(context_.instance<ODPreview>(), context_.settings());
    return *preview_;
}

// --- opening ---------------------------------------------------------------------------------

void DocumentController::newDocument() {
    CommandScope scope(*this);
    auto& ports = context_.instance<ODDocumentPorts>();
    // A new document, not a file being read: the setup assistant comes first.
    ports.readingFile = false;
    entries_.push_back({std::make_unique<ODDeviceDocument>(), {}});
    ODDeviceDocument& document = *entries_.back().document;
    document.makeWindowControllers();
    // The assistant ended without a device: the new document has nothing to show.
    if (!document.synth() && !document.closed()) document.close();
}

void DocumentController::openDocument() {
    PanelOptions options;
    options.title = "Open";
    options.multiple = true;
    const auto folders = context_.settings().arrayForKey("OD_defaultPatchFolders");
    const auto format = context_.settings().integerForKey("OD_saveFormat");
    if (format >= 0 && std::size_t(format) < folders.size())
        options.directory = folders[std::size_t(format)].toString();
    if (auto* d = frontDocument(); d && !d->fileName().empty())
        options.directory = std::filesystem::path(d->fileName()).parent_path().string();
    auto result = context_.ui().openPanel(options);
    if (!result) return;
    openFiles(result->paths);
}

std::vector<ODDeviceDocument*> DocumentController::openFiles(const std::vector<std::string>& paths) {
    CommandScope scope(*this);
    std::vector<ODDeviceDocument*> opened;
    for (const auto& p : paths)
        if (auto* d = openFile(p)) opened.push_back(d);
    return opened;
}

ODDeviceDocument* DocumentController::openFile(const std::string& path) {
    CommandScope scope(*this);
    // A device type file given to the program opens in the middev editor, not as a document.
    if (std::filesystem::path(path).extension() == ".middev") {
        openMiddevFile(context_, path);
        return nullptr;
    }
    const std::string key = canonical(path);
    for (auto& e : entries_)
        if (!e.document->closed() && !e.document->fileName().empty() &&
            canonical(e.document->fileName()) == key) {
            if (e.window) {
                e.window->show();
                e.window->raise();
                e.window->activateWindow();
            }
            return e.document.get();
        }
    if (!readable(path)) {
        context_.ui().alert1("The document \"" + std::filesystem::path(path).filename().string() +
                                 "\" could not be opened.",
                             "The file " + path + " does not exist or cannot be read.");
        return nullptr;
    }
    entries_.push_back({ODDeviceDocument::initWithContentsOfFileOfType(path, ""), {}});
    ODDeviceDocument& document = *entries_.back().document;
    if (!document.readerSucceeded())
        ODLog("Read " + path + " as " + document.readerUsed() + " only in part: " + document.readerError());
    addRecentDocument(key);
    document.makeWindowControllers();
    if (document.closed()) return nullptr;
    if (!windowOf(document)) {
        // The assistant was cancelled: the file stays as it is on disk.
        document.close();
        return nullptr;
    }
    return &document;
}

void DocumentController::runAssistant(ODDeviceDocument& document, ODSetupWizard& wizard) {
    WizardCaller caller(document);
    wizard.setCaller(&caller);
    (void)context_.ui().runSheet(wizard);
    wizard.setCaller(nullptr);
    if (caller.answered || wizard.closed()) return;
    // No view showed the assistant (this front end has none registered): a file opens in its main
    // window as it is, without a middev entry; a new document cannot be made.
    if (document.synth()) {
        ODLog("No setup assistant to check the names: opening the main window");
        auto& ports = context_.instance<ODDocumentPorts>();
        showMainWindow(document);
        ports.readingFile = false;
        ports.useWizard = false;
        document.synth()->setStartingUp(false);
    } else {
        context_.ui().alert1("The New Device Setup Assistant is not available",
                             "Open an existing device file instead, or convert one with ondrelle-cli.");
    }
}

// --- windows ---------------------------------------------------------------------------------

DocumentController::Entry* DocumentController::entryOf(const ODDeviceDocument& document) {
    for (auto& e : entries_)
        if (e.document.get() == &document) return &e;
    return nullptr;
}

const DocumentController::Entry* DocumentController::entryOf(const ODDeviceDocument& document) const {
    for (const auto& e : entries_)
        if (e.document.get() == &document) return &e;
    return nullptr;
}

MainWindowView* DocumentController::windowOf(const ODDeviceDocument& document) const {
    const Entry* e = entryOf(document);
    return e ? e->window.data() : nullptr;
}

std::vector<ODDeviceDocument*> DocumentController::documents() const {
    std::vector<ODDeviceDocument*> out;
    for (const auto& e : entries_)
        if (!e.document->closed()) out.push_back(e.document.get());
    return out;
}

ODDeviceDocument* DocumentController::frontDocument() const {
    if (auto* active = qobject_cast<MainWindowView*>(QApplication::activeWindow()))
        for (const auto& e : entries_)
            if (e.window == active && !e.document->closed()) return e.document.get();
    for (const auto& e : entries_)
        if (front_ && e.window == front_ && !e.document->closed()) return e.document.get();
    // The newest open document.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (!it->document->closed() && it->window) return it->document.get();
    return nullptr;
}

QWidget* DocumentController::frontWindow() const {
    if (auto* d = frontDocument()) return windowOf(*d);
    return &appWindow_;
}

void DocumentController::showMainWindow(ODDeviceDocument& document) {
    Entry* e = entryOf(document);
    if (!e || !document.synth()) return;
    if (!e->window) {
        auto* w = new MainWindowView(context_, *document.synth());
        w->setObjectName(QStringLiteral("MainWindow"));
        for (QMenu* m :
             {appWindow_.fileMenu(), appWindow_.editMenu(), appWindow_.windowMenu(), appWindow_.helpMenu()})
            w->menuBar()->addMenu(m);
        w->setShowPreferences(showPreferences_);
        e->window = w;
        ODDeviceDocument* doc = &document;
        connect(w, &MainWindowView::closeRequested, this, [this, doc] {
            if (entryOf(*doc)) closeDocument(*doc);
        });
        connect(w, &MainWindowView::activated, this, [this, w] { windowActivated(w); });
        document.setEditedObserver([this, doc](bool) { updateTitle(*doc); });
    }
    updateTitle(document);
    front_ = e->window;
    e->window->show();
    e->window->raise();
    e->window->activateWindow();
    GlobalPrefs::sharedInstance().setActiveSynth(document.synth());
    updateActions();
}

void DocumentController::updateTitle(ODDeviceDocument& document) {
    MainWindowView* w = windowOf(document);
    if (!w) return;
    QString name;
    if (!document.fileName().empty())
        name = QFileInfo(q(document.fileName())).fileName();
    else if (auto* s = document.synth())
        name = q(s->model());
    if (name.isEmpty()) name = tr("Untitled");
    w->setDocumentTitle(name, document.isDocumentEdited());
}

void DocumentController::windowActivated(MainWindowView* window) {
    front_ = window;
    updateActions();
}

void DocumentController::documentClosed(ODDeviceDocument& document) {
    Entry* e = entryOf(document);
    if (!e) return;
    document.setEditedObserver({});
    // Editors and finders hold their device by reference: they close before it goes.
    if (document.synth()) {
        closePatchListWindowsOf(context_, *document.synth());
        closeListWindowsOf(context_, *document.synth());
    }
    if (MainWindowView* w = e->window) {
        // The presenters go now, before the document releases its device.
        w->teardown();
        w->closeWithoutAsking();
        w->deleteLater();
        e->window = nullptr;
    }
}

void DocumentController::reap() {
    std::erase_if(entries_, [](const Entry& e) { return e.document->closed(); });
}

// --- closing, saving, reverting --------------------------------------------------------------

bool DocumentController::closeDocument(ODDeviceDocument& document) {
    CommandScope scope(*this);
    if (document.closed()) return true;
    if (MainWindowView* w = windowOf(document); w && document.isDocumentEdited()) {
        // The question is about this window's document: it comes to the front first.
        w->raise();
        w->activateWindow();
    }
    if (document.synth()) GlobalPrefs::sharedInstance().setActiveSynth(document.synth());
    return document.canCloseDocument();
}

bool DocumentController::saveDocument(ODDeviceDocument& document) {
    CommandScope scope(*this);
    if (!document.synth()) return false;
    // The device's settings are saved with it: they are the active device's.
    GlobalPrefs::sharedInstance().setActiveSynth(document.synth());
    const bool saved = document.saveDocument();
    updateTitle(document);
    return saved;
}

void DocumentController::revertDocument(ODDeviceDocument& document) {
    CommandScope scope(*this);
    const std::string path = document.fileName();
    if (path.empty() || !readable(path)) {
        context_.ui().alert1("The document cannot be reverted", "It has not been saved to a file yet.");
        return;
    }
    if (document.isDocumentEdited() &&
        !context_.ui().alert("Do you want to revert to the most recently saved version of \"" +
                                 std::filesystem::path(path).filename().string() + "\"?",
                             "Your current changes will be lost."))
        return;
    (void)document.revertToSavedFromFileOfType(path, "");
}

void DocumentController::revertWithFileName(ODDeviceDocument& document, const std::string& path) {
    CommandScope scope(*this);
    document.close();
    openFile(path);
}

bool DocumentController::closeAll() {
    CommandScope scope(*this);
    // Front to back, the way the user sees them.
    std::vector<ODDeviceDocument*> order = documents();
    if (auto* f = frontDocument()) {
        std::erase(order, f);
        order.insert(order.begin(), f);
    }
    for (ODDeviceDocument* d : order)
        if (!closeDocument(*d)) return false;
    return true;
}

void DocumentController::quit() {
    if (closeAll()) QApplication::quit();
}

void DocumentController::addInstallForArdour() {
    QMenu* file = appWindow_.fileMenu();
    auto* exportMenu = file->findChild<QMenu*>(QStringLiteral("exportMenu"));
    if (!exportMenu) {
        exportMenu = new QMenu(tr("Export"), file);
        exportMenu->setObjectName(QStringLiteral("exportMenu"));
        // After the saving commands, before Quit.
        const QList<QAction*> actions = file->actions();
        const auto afterRevert = std::find(actions.begin(), actions.end(), revert_);
        QAction* before =
            afterRevert != actions.end() && afterRevert + 1 != actions.end() ? *(afterRevert + 1) : nullptr;
        file->insertMenu(before, exportMenu);
    }
    auto* install = exportMenu->addAction(tr("Install for Ardour…"));
    install->setObjectName(QStringLiteral("installForArdourAction"));
    connect(exportMenu, &QMenu::aboutToShow, install,
            [this, install] { install->setEnabled(frontDocument()); });
    connect(install, &QAction::triggered, this, [this] {
        ODDeviceDocument* d = frontDocument();
        if (!d || !d->synth()) return;
        CommandScope scope(*this);
        runInstallForArdour(*d->synth(), context_.ui(), xdg::configHome());
    });
}

void DocumentController::updateActions() {
    ODDeviceDocument* front = frontDocument();
    appWindow_.closeAction()->setEnabled(front != nullptr);
    appWindow_.saveAction()->setEnabled(front != nullptr);
    saveAs_->setEnabled(front != nullptr);
    revert_->setEnabled(front && !front->fileName().empty() && readable(front->fileName()));
    if (entries_.empty())
        appWindow_.setStatusText(tr("No device document is open."));
    else
        appWindow_.setStatusText(tr("%n device document(s) open.", nullptr, int(documents().size())));
}

void DocumentController::rebuildWindowMenu() {
    QMenu* menu = appWindow_.windowMenu();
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
            separator->setProperty("odDocumentItem", true);
            first = false;
        }
        QString title = w->windowTitle();
        title.replace(QStringLiteral("[*]"), d->isDocumentEdited() ? QStringLiteral("*") : QString());
        QAction* a = menu->addAction(title);
        a->setProperty("odDocumentItem", true);
        a->setCheckable(true);
        a->setChecked(d == front);
        QPointer<MainWindowView> target = w;
        connect(a, &QAction::triggered, this, [target] {
            if (!target) return;
            target->show();
            target->raise();
            target->activateWindow();
        });
    }
}

// --- recent documents ------------------------------------------------------------------------

QStringList DocumentController::recentDocuments() const {
    QStringList out;
    for (const Value& v : context_.settings().arrayForKey(kRecentDocumentsKey))
        if (v.isString()) out << q(v.toString());
    return out;
}

void DocumentController::addRecentDocument(const std::string& path) {
    Value::Array list;
    list.emplace_back(path);
    for (const Value& v : context_.settings().arrayForKey(kRecentDocumentsKey))
        if (v.isString() && v.toString() != path && list.size() < std::size_t(kMaxRecentDocuments))
            list.push_back(v);
    context_.settings().setObject(kRecentDocumentsKey, Value(std::move(list)));
    (void)context_.settings().synchronize();
}

void DocumentController::clearRecentDocuments() {
    context_.settings().setObject(kRecentDocumentsKey, Value(Value::Array{}));
    (void)context_.settings().synchronize();
    rebuildRecentMenu();
}

void DocumentController::rebuildRecentMenu() {
    recentMenu_->clear();
    const QStringList files = recentDocuments();
    for (const QString& f : files) {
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
