/*
 * Builds the application's start window: a menu bar above a panel with two buttons, the recent
 * files and a status line. The constructor creates every widget and action once; later calls only
 * replace the list's rows or the status text. The file commands carry no behaviour here beyond
 * their keys and state, and the start buttons merely trigger the matching menu actions, so both
 * routes end in the same handler. A chosen recent file leaves the window as a signal carrying its
 * path.
 */
#include "ApplicationWindow.h"

#include "UndoActions.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMetaObject>
#include <QVBoxLayout>

namespace ondrelle::gui {
namespace {
// Edit commands go to the widget with the keyboard focus when it has the slot (text fields do).
void forwardToFocus(const char* slot) {
    // The slot is looked up by its bare name at run time, so a widget without it is left
    // unchanged. Without a focused widget the command does nothing.
    if (QWidget* w = QApplication::focusWidget()) QMetaObject::invokeMethod(w, slot);
}
} // namespace

ApplicationWindow::ApplicationWindow(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("ApplicationWindow"));
    setWindowTitle(QStringLiteral("Ondrelle"));

    fileMenu_ = menuBar()->addMenu(tr("&File"));
    new_ = fileMenu_->addAction(tr("New..."));
    new_->setShortcut(QKeySequence::New);
    open_ = fileMenu_->addAction(tr("Open..."));
    open_->setShortcut(QKeySequence::Open);
    fileMenu_->addSeparator();
    close_ = fileMenu_->addAction(tr("Close"));
    close_->setShortcut(QKeySequence::Close);
    save_ = fileMenu_->addAction(tr("Save"));
    save_->setShortcut(QKeySequence::Save);
    fileMenu_->addSeparator();
    quit_ = fileMenu_->addAction(tr("Quit"));
    quit_->setShortcut(QKeySequence::Quit);
    // The role lets Qt move the item to the application menu on macOS, whatever its translated
    // text. Preferences and About get theirs for the same reason.
    quit_->setMenuRole(QAction::QuitRole);
    // These stay grey, and their keys dead, until code outside this constructor enables them. Quit
    // is available from the start.
    for (QAction* a : {new_, open_, close_, save_})
        a->setEnabled(false);

    // The document windows (patch lists, note lists) have no menu bar of their own: the
    // commands answer their keys in every window of the application.
    for (QAction* a : {new_, open_, close_, save_, quit_})
        a->setShortcutContext(Qt::ApplicationShortcut);

    editMenu_ = menuBar()->addMenu(tr("&Edit"));
    const std::pair<QString, const char*> edits[] = {
        {tr("Cut"), "cut"}, {tr("Copy"), "copy"}, {tr("Paste"), "paste"}, {tr("Select All"), "selectAll"}};
    // Matched to the commands above by index, so both arrays need the same order and length; the
    // loop takes its bound from the first.
    const QKeySequence::StandardKey keys[] = {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
                                              QKeySequence::SelectAll};
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        QAction* a = editMenu_->addAction(edits[i].first);
        a->setShortcut(keys[i]);
        // The lambda keeps only a pointer. That is valid for as long as the program runs, because
        // it points to a string literal.
        connect(a, &QAction::triggered, this, [slot = edits[i].second] { forwardToFocus(slot); });
    }
    addUndoActions(editMenu_);
    editMenu_->addSeparator();
    preferences_ = editMenu_->addAction(tr("Preferences..."));
    preferences_->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    preferences_->setMenuRole(QAction::PreferencesRole);
    preferences_->setShortcutContext(Qt::ApplicationShortcut);

    // Filled by the application (installApplicationMenus): the tabs and panes of a main window.
    viewMenu_ = menuBar()->addMenu(tr("&View"));

    windowMenu_ = menuBar()->addMenu(tr("&Window"));
    QAction* minimize = windowMenu_->addAction(tr("Minimize"));
    minimize->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    connect(minimize, &QAction::triggered, this, [] {
        // The active window may be another one than this, or none at all.
        if (QWidget* w = QApplication::activeWindow()) w->showMinimized();
    });

    helpMenu_ = menuBar()->addMenu(tr("&Help"));
    about_ = helpMenu_->addAction(tr("About Ondrelle"));
    about_->setMenuRole(QAction::AboutRole);

    // The start window: New, Open and the recent files.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* heading =
        new QLabel(tr("<h2>Ondrelle</h2><p>Edit the patch names of your MIDI instruments.</p>"), central);
    // Translations of the heading must keep valid markup, since the text is read as HTML.
    heading->setTextFormat(Qt::RichText);
    layout->addWidget(heading);
    auto* buttons = new QHBoxLayout;
    startNew_ = new QPushButton(tr("New Device..."), central);
    startNew_->setObjectName(QStringLiteral("startNew"));
    startOpen_ = new QPushButton(tr("Open..."), central);
    startOpen_->setObjectName(QStringLiteral("startOpen"));
    startOpen_->setDefault(true);
    buttons->addWidget(startNew_);
    buttons->addWidget(startOpen_);
    // Takes up the spare width, which keeps the buttons at their natural size on the leading side.
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Needs the actions created above; the menus must therefore be built before this panel.
    connect(startNew_, &QPushButton::clicked, new_, &QAction::trigger);
    connect(startOpen_, &QPushButton::clicked, open_, &QAction::trigger);
    auto* recentLabel = new QLabel(tr("Recent files:"), central);
    layout->addWidget(recentLabel);
    recent_ = new QListWidget(central);
    recent_->setObjectName(QStringLiteral("recentList"));
    recentLabel->setBuddy(recent_);
    // The stretch factor gives the list the extra height when the window grows.
    layout->addWidget(recent_, 1);
    // Double-click and Enter open the file.
    connect(recent_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { emit recentFileActivated(item->data(Qt::UserRole).toString()); });
    status_ = new QLabel(central);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAlignment(Qt::AlignCenter);
    // Shows a message literally, even when it contains characters such as < that could pass for
    // markup.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    setCentralWidget(central);
    // Works only once the status label exists.
    setStatusText(tr("No device document is open."));
    resize(560, 420);
}

void ApplicationWindow::setRecentFiles(const QStringList& files) {
    recent_->clear();
    for (const QString& f : files) {
        // Passing the list as parent appends the item and gives the list ownership; clear() above
        // deletes the earlier ones.
        auto* item = new QListWidgetItem(QFileInfo(f).fileName(), recent_);
        item->setToolTip(f);
        // The row shows just the file name, so "/music/kit.xml" appears as "kit.xml". The
        // activation handler reads the full path back from this role, and the tooltip tells files
        // of equal name apart.
        item->setData(Qt::UserRole, f);
    }
    // With a current row, Enter can open the first file as soon as the list has the focus.
    if (recent_->count() > 0) recent_->setCurrentRow(0);
}

void ApplicationWindow::setStatusText(const QString& text) {
    status_->setText(text);
}

} // namespace ondrelle::gui
