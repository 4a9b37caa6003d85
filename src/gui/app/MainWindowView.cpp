#include "app/MainWindowView.h"
#include "notes/ListWindows.h"
#include "util/SettingsKeys.h"

#include "app/DatabaseNoticeBar.h"
#include "app/FrameAutosave.h"
#include "editors/BankTabView.h"
#include "editors/DeviceTabView.h"
#include "midi/MidiTabView.h"
#include "ui_MainWindowView.h"

#include "editors/MainWindowPresenter.h"
#include "ui/Context.h"
#include "util/Settings.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QSignalBlocker>
#include <QStatusBar>

namespace ondrelle::gui {

namespace {
// Whether the control names pane shows, and the window's layout of it (its height and side).
constexpr std::string_view kControlNamesShownKey = keys::controlNamesShown;
constexpr const char* kSplitterKey = "ODMW splitter";
// The list has 128 rows: the pane starts with room for a dozen of them.
constexpr int kControlNamesDefaultHeight = 260;
} // namespace

MainWindowView::MainWindowView(Context& context, ODSynth& synth, QWidget* parent)
    : QMainWindow(parent)
    , ui_(std::make_unique<Ui::MainWindowView>())
    , settings_(context.settings())
    , presenter_(std::make_unique<MainWindowPresenter>(context, synth)) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);

    bankTab_ = new BankTabView(presenter_->banksVC(), ui_->bankPage);
    ui_->bankLayout->addWidget(bankTab_);
    deviceTab_ = new DeviceTabView(presenter_->synthVC(), ui_->devicePage);
    ui_->deviceLayout->addWidget(deviceTab_);
    midiTab_ = new MidiTabView(context, presenter_->midiVC(), ui_->midiPage);
    // The note list tab and the control name lists fill their areas of the layout; teardown
    // takes them with the other tabs.
    (void)installListTabs(context, synth, *presenter_, ui_->noteListPage, ui_->controllerArea);
    ui_->midiLayout->addWidget(midiTab_);
    databaseNotice_ = new DatabaseNoticeBar(ui_->central);
    databaseNotice_->hide();
    ui_->centralLayout->insertWidget(0, databaseNotice_);

    MainWindowPresenter& p = *presenter_;
    p.setView({[this] { presenterChanged(); },
               [this] {
                   show();
                   raise();
                   activateWindow();
               }});
    connect(ui_->tabView, &QTabWidget::currentChanged, this, [this](int index) {
        if (!syncing_ && presenter_) presenter_->tabViewDidSelectTab(index);
    });
    // The preset buttons say what they did in the status line.
    connect(ui_->dpDefaultsBtn, &QPushButton::clicked, this, [this] {
        presenter_->setDPDefaults();
        statusBar()->showMessage(QString::fromStdString(presenter_->presetMessage()), 5000);
    });
    connect(ui_->ptDefaultsBtn, &QPushButton::clicked, this, [this] {
        presenter_->setPTDefaults();
        statusBar()->showMessage(QString::fromStdString(presenter_->presetMessage()), 5000);
    });
    connect(ui_->filterBtn, &QPushButton::clicked, this, [this] {
        if (showPreferences_) showPreferences_();
    });
    connect(ui_->auditionBtn, &QPushButton::clicked, this, [this] { presenter_->audition(); });
    connect(ui_->previewBtn, &QPushButton::clicked, this, [this] { presenter_->preview(); });

    restoreFrame(*this, settings_, MainWindowPresenter::kFrameAutosaveName);
    // The control names pane keeps the height and side the user gave it.
    bool restored = false;
    if (const Value* layout = settings_.objectForKey(kSplitterKey);
        layout && layout->type() == Value::Type::Data) {
        const auto& bytes = layout->asData();
        restored = restoreState(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    if (!restored) resizeDocks({ui_->controlNamesDock}, {kControlNamesDefaultHeight}, Qt::Vertical);
    // Whether it shows is its own setting (View > Control Names, the pane's close button).
    const Value* shown = settings_.objectForKey(kControlNamesShownKey);
    ui_->controlNamesDock->setVisible(!shown || shown->toBool());
    ui_->controlNamesDock->installEventFilter(this);
    connect(ui_->controlNamesDock, &QDockWidget::dockLocationChanged, this, [this] { saveDockLayout(); });
    p.windowDidLoad();
}

MainWindowView::~MainWindowView() {
    teardown();
}

QTabWidget* MainWindowView::tabView() const {
    return ui_->tabView;
}

QWidget* MainWindowView::noteListArea() const {
    return ui_->noteListPage;
}

QWidget* MainWindowView::controllerArea() const {
    return ui_->controllerArea;
}

QPushButton* MainWindowView::filterButton() const {
    return ui_->filterBtn;
}

void MainWindowView::presenterChanged() {
    if (!presenter_) return;
    syncing_ = true;
    ui_->tabView->setCurrentIndex(presenter_->selectedTab());
    syncing_ = false;
    ui_->filterBtn->setEnabled(presenter_->filterBtnEnabled());
}

void MainWindowView::setDocumentTitle(const QString& name, bool edited) {
    setWindowTitle(name + QStringLiteral("[*]"));
    setWindowModified(edited);
}

void MainWindowView::setControlNamesShown(bool shown) {
    if (!controlNamesDock()) return;
    controlNamesDock()->setVisible(shown);
    settings_.setBool(kControlNamesShownKey, shown);
}

bool MainWindowView::controlNamesShown() const {
    return controlNamesDock() && !controlNamesDock()->isHidden();
}

QDockWidget* MainWindowView::controlNamesDock() const {
    return ui_->controlNamesDock;
}

void MainWindowView::saveDockLayout() {
    if (!controlNamesDock()) return;
    const QByteArray state = saveState();
    settings_.setObject(kSplitterKey, Value(Value::Data(state.begin(), state.end())));
}

bool MainWindowView::eventFilter(QObject* watched, QEvent* event) {
    // The pane's close button: hidden until View > Control Names shows it again.
    if (watched == controlNamesDock() && event->type() == QEvent::Close)
        settings_.setBool(kControlNamesShownKey, false);
    return QMainWindow::eventFilter(watched, event);
}

void MainWindowView::setDatabaseNoticeShown(bool shown) {
    if (databaseNotice_) databaseNotice_->setVisible(shown);
}

void MainWindowView::showTab(int index) {
    if (presenter_ && index >= 0 && index < ui_->tabView->count()) ui_->tabView->setCurrentIndex(index);
}

void MainWindowView::teardown() {
    if (!presenter_) return;
    presenter_->setView({});
    // The tab views hold the presenters' callbacks: they go first.
    delete takeCentralWidget();
    saveDockLayout();
    delete ui_->controlNamesDock;
    ui_->controlNamesDock = nullptr;
    ui_->controllerArea = nullptr;
    bankTab_ = nullptr;
    deviceTab_ = nullptr;
    midiTab_ = nullptr;
    databaseNotice_ = nullptr;
    presenter_.reset();
}

void MainWindowView::closeWithoutAsking() {
    closing_ = true;
    close();
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    if (closing_ || !presenter_) {
        saveFrame(*this, settings_, MainWindowPresenter::kFrameAutosaveName);
        saveDockLayout();
        event->accept();
        return;
    }
    // The document decides (it asks about unsaved changes); when it closes it closes us.
    event->ignore();
    emit closeRequested();
}

void MainWindowView::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && presenter_) {
        presenter_->windowDidBecomeMain();
        emit activated();
    }
}

} // namespace ondrelle::gui
