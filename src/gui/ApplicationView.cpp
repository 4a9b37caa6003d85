#include "ApplicationView.h"

#include "UndoActions.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMetaObject>
#include <QVBoxLayout>

namespace ondrelle::gui {
namespace {
// An Edit command goes to the widget with the keyboard focus in the active window: to its slot of
// that name when it has one (text fields, the editors' tables), else as the command's key, so a
// widget without the slot does what the key does there.
void forwardToFocus(const char* slot, const QKeySequence& key) {
    QWidget* w = QApplication::focusWidget();
    if (!w) return;
    if (w->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(slot).constData()) >= 0) {
        const QByteArray name = QByteArray(slot).left(QByteArray(slot).indexOf('('));
        QMetaObject::invokeMethod(w, name.constData());
        return;
    }
    // The key goes to the widget itself; were it taken as the shortcut again, it ends here.
    static bool forwarding = false;
    if (key.isEmpty() || forwarding) return;
    forwarding = true;
    QKeyEvent press(QEvent::KeyPress, key[0].key(), key[0].keyboardModifiers());
    QKeyEvent release(QEvent::KeyRelease, key[0].key(), key[0].keyboardModifiers());
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
    forwarding = false;
}
} // namespace

ApplicationView::ApplicationView(Context& context, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("ApplicationView"));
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
    quit_->setMenuRole(QAction::QuitRole);
    for (QAction* a : {new_, open_, close_, save_})
        a->setEnabled(false);

    // The document windows (patch lists, note lists) have no menu bar of their own: the
    // commands answer their keys in every window of the application.
    for (QAction* a : {new_, open_, close_, save_, quit_})
        a->setShortcutContext(Qt::ApplicationShortcut);

    editMenu_ = menuBar()->addMenu(tr("&Edit"));
    // The patch list and note windows have no menu bar: the keys work in every window, and a text
    // field being edited keeps them for its own text (it takes them before the application does).
    struct EditCommand {
        QString title;
        const char* name;
        const char* slot;
        QKeySequence key;
        bool applicationWide;
    };
    const EditCommand edits[] = {
        {tr("Cut"), "cutAction", "cut()", QKeySequence(QKeySequence::Cut), true},
        {tr("Copy"), "copyAction", "copy()", QKeySequence(QKeySequence::Copy), true},
        {tr("Paste"), "pasteAction", "paste()", QKeySequence(QKeySequence::Paste), true},
        // Delete and Backspace stay with each window's widgets; the item does what Delete does there.
        {tr("Delete"), "deleteAction", "deleteSelection()", QKeySequence(Qt::Key_Delete), false},
        {tr("Select All"), "selectAllAction", "selectAll()", QKeySequence(QKeySequence::SelectAll), true}};
    for (const EditCommand& e : edits) {
        QAction* a = editMenu_->addAction(e.title);
        a->setObjectName(QString::fromLatin1(e.name));
        if (e.applicationWide) {
            a->setShortcut(e.key);
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(a, &QAction::triggered, this, [slot = e.slot, key = e.key] { forwardToFocus(slot, key); });
    }
    addUndoActions(context, editMenu_);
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
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(startNew_, &QPushButton::clicked, new_, &QAction::trigger);
    connect(startOpen_, &QPushButton::clicked, open_, &QAction::trigger);
    auto* recentLabel = new QLabel(tr("Recent files:"), central);
    layout->addWidget(recentLabel);
    recent_ = new QListWidget(central);
    recent_->setObjectName(QStringLiteral("recentList"));
    recentLabel->setBuddy(recent_);
    layout->addWidget(recent_, 1);
    // Double-click and Enter open the file.
    connect(recent_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { emit recentFileActivated(item->data(Qt::UserRole).toString()); });
    status_ = new QLabel(central);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    setCentralWidget(central);
    setStatusText(tr("No device document is open."));
    resize(560, 420);
}

void ApplicationView::setRecentFiles(const QStringList& files) {
    recent_->clear();
    for (const QString& f : files) {
        auto* item = new QListWidgetItem(QFileInfo(f).fileName(), recent_);
        item->setToolTip(f);
        item->setData(Qt::UserRole, f);
    }
    if (recent_->count() > 0) recent_->setCurrentRow(0);
}

void ApplicationView::setStatusText(const QString& text) {
    status_->setText(text);
}

} // namespace ondrelle::gui
