// The application's menu commands that reach beyond the documents: import and export, the tabs
// and panes of the front window, the audition player, the device database, and help.
#include "GuiShell.h"

#include "app/DocumentController.h"
#include "app/HelpView.h"
#include "app/MainWindowView.h"

#include "app/ODDeviceDocument.h"
#include "devicedb/ODDeviceDB.h"
#include "editors/BankTabPresenter.h"
#include "editors/MainWindowPresenter.h"
#include "midi/MIDIFilePlayer.h"
#include "ui/UserInterface.h"

#include <QApplication>
#include <QMenu>

namespace ondrelle::gui {

// Looked up again for each command, so the menus follow whichever document is in front at that
// moment. Null when no document is in front; callers check for it.
MainWindowView* GuiShell::frontMainWindow() const {
    ODDeviceDocument* d = documents_->frontDocument();
    return d ? documents_->windowOf(*d) : nullptr;
}

// Runs once, from the constructor, after the document controller exists: the Export submenu is
// searched for here, and a second call would add the commands twice. The handlers find their
// window when triggered, not now.
void GuiShell::installMenus() {
    ApplicationView& w = *window_;
    QMenu* file = w.fileMenu();
    // Import and export go after Open Recent, before Close.
    QAction* importAction = new QAction(tr("Import Patches..."), file);
    importAction->setObjectName(QStringLiteral("importAction"));
    importAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    // The action belongs to the application window's menu. With the default window context the
    // keys would not work while a document window is active.
    importAction->setShortcutContext(Qt::ApplicationShortcut);
    importAction->setStatusTip(tr("Browse patch files of other devices and take banks from them"));
    QAction* sibelius = new QAction(tr("Export Sibelius Sound Set..."), file);
    sibelius->setObjectName(QStringLiteral("sibeliusAction"));
    // insertAction puts the new entry directly before Close, so the order of calls is the order in
    // the menu: Import, Sibelius, Export submenu, separator, Close.
    file->insertAction(w.closeAction(), importAction);
    file->insertAction(w.closeAction(), sibelius);
    // The sequencer formats' Export submenu (made by the document controller) goes beside them.
    if (auto* exportMenu = file->findChild<QMenu*>(QStringLiteral("exportMenu"))) {
        // Taking the submenu's action out does not delete it; the same action goes back in at its
        // new place.
        file->removeAction(exportMenu->menuAction());
        file->insertAction(w.closeAction(), exportMenu->menuAction());
    }
    file->insertSeparator(w.closeAction());
    connect(importAction, &QAction::triggered, this, [this] {
        if (MainWindowView* m = frontMainWindow()) {
            m->showTab(MainWindowPresenter::kBankTab);
            m->presenter()->banksVC().import();
        }
    });
    connect(sibelius, &QAction::triggered, this, [this] {
        if (MainWindowView* m = frontMainWindow()) m->presenter()->banksVC().sibeliusExport();
    });
    connect(file, &QMenu::aboutToShow, this, [this, importAction, sibelius] {
        const bool front = frontMainWindow() != nullptr;
        importAction->setEnabled(front);
        sibelius->setEnabled(front);
    });

    // View: the tabs and the control names pane of the front main window.
    QMenu* view = w.viewMenu();
    // The order here is the order in the menu; the number in the shortcut comes from the tab's
    // index instead.
    const std::pair<QString, int> tabs[] = {{tr("Banks"), MainWindowPresenter::kBankTab},
                                            {tr("Device"), MainWindowPresenter::kDeviceTab},
                                            {tr("MIDI"), MainWindowPresenter::kMidiTab},
                                            {tr("Note Lists"), MainWindowPresenter::kNoteListTab}};
    QList<QAction*> tabActions;
    for (const auto& [title, tab] : tabs) {
        QAction* a = view->addAction(title);
        // Indices count from 0 and keys from 1: index 0 gives Ctrl+1, index 3 gives Ctrl+4.
        a->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(tab + 1)));
        a->setShortcutContext(Qt::ApplicationShortcut);
        // The index is copied into the handler, which runs long after the loop variable is gone.
        connect(a, &QAction::triggered, this, [this, index = tab] {
            if (MainWindowView* m = frontMainWindow()) {
                m->showTab(index);
                m->raise();
                m->activateWindow();
            }
        });
        tabActions << a;
    }
    view->addSeparator();
    QAction* controlNames = view->addAction(tr("Control Names"));
    controlNames->setObjectName(QStringLiteral("controlNamesAction"));
    controlNames->setCheckable(true);
    // triggered comes only from the user's choice. The setChecked call below emits toggled, which
    // would send the window's own state back to it.
    connect(controlNames, &QAction::triggered, this, [this](bool on) {
        if (MainWindowView* m = frontMainWindow()) m->setControlNamesShown(on);
    });
    connect(view, &QMenu::aboutToShow, this, [this, tabActions, controlNames] {
        MainWindowView* m = frontMainWindow();
        for (QAction* a : tabActions)
            a->setEnabled(m != nullptr);
        controlNames->setEnabled(m != nullptr);
        // Each window has its own pane state, so the tick is read from the front window as the
        // menu opens, and cleared when there is none.
        controlNames->setChecked(m && m->controlNamesShown());
    });

    // Window: the audition player and the device database.
    QMenu* windows = w.windowMenu();
    QAction* player = windows->addAction(tr("Audition Player"));
    player->setObjectName(QStringLiteral("auditionPlayerAction"));
    connect(player, &QAction::triggered, this,
            [this] { (void)context_->instance<MIDIFilePlayer>().activateWindow(); });
    QAction* rescan = windows->addAction(tr("Update Device Database"));
    rescan->setObjectName(QStringLiteral("updateDatabaseAction"));
    rescan->setStatusTip(tr("Read the MIDI device files again"));
    connect(rescan, &QAction::triggered, this, [this] { updateDeviceDatabase(); });

    // Help: the user guide and About.
    QMenu* help = w.helpMenu();
    QAction* guide = new QAction(tr("Ondrelle Help"), help);
    guide->setObjectName(QStringLiteral("helpAction"));
    guide->setShortcut(QKeySequence::HelpContents);
    guide->setShortcutContext(Qt::ApplicationShortcut);
    // Both inserts go before About, which gives the guide, a separator, then About.
    help->insertAction(w.aboutAction(), guide);
    help->insertSeparator(w.aboutAction());
    connect(guide, &QAction::triggered, this, [this] { showHelp(); });
}

// The scan is called before any document is told; the other way round, documents would react to
// the database as it was before the scan.
void GuiShell::updateDeviceDatabase() {
    context_->instance<ODDeviceDB>().scanForMiddevFiles();
    for (ODDeviceDocument* d : documents_->documents())
        d->deviceDatabaseChanged();
}

// The path is checked on each call, even when a help view already exists, so the alert can appear
// after an earlier success.
HelpView* GuiShell::showHelp() {
    const QString guide = HelpView::guidePath();
    if (guide.isEmpty()) {
        context_->ui().alert1("The user guide is not installed.",
                              "It was looked for at:\n" +
                                  HelpView::guideCandidates().join('\n').toStdString());
        return nullptr;
    }
    // The view is made once and reused: a path found by a later call does not reach it.
    if (!help_) help_ = std::make_unique<HelpView>(guide);
    help_->show();
    help_->raise();
    help_->activateWindow();
    return help_.get();
}

} // namespace ondrelle::gui
