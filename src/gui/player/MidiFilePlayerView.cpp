#include "player/MidiFilePlayerView.h"

#include "notes/PresenterTableModel.h"
#include "ui_MidiFilePlayerView.h"

#include "midi/MidiFilePlayerPresenter.h"
#include "ui/Context.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace ondrelle::gui {

MidiFilePlayerView::MidiFilePlayerView(MidiFilePlayerPresenter& presenter, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui_(std::make_unique<Ui::MidiFilePlayerView>())
    , presenter_(presenter) {
    ui_->setupUi(this);
    MidiFilePlayerPresenter& p = presenter_;
    files_ = new PresenterTableModel(
        {{"name", tr("Audition File"), true}},
        {[&p] { return int(p.numberOfFileRows()); },
         [&p](int row, const std::string&) { return p.fileNameAtRow(std::size_t(row)); },
         [this, &p](int row, const std::string&, const std::string& text) {
             const bool ok = p.setFileNameAtRow(std::size_t(row), text);
             // A refused name shows the old one again.
             renderFiles();
             return ok;
         }},
        this);
    tracks_ = new PresenterTableModel({{"active", tr("Play"), false, true}, {"name", tr("Track")}},
                                      {[&p] { return int(p.numberOfTrackRows()); },
                                       [&p](int row, const std::string& column) -> std::string {
                                           const Value v = p.trackValue(std::size_t(row), column);
                                           if (column == "active") return v.toInt() == 1 ? "1" : "0";
                                           return v.toString();
                                       },
                                       [&p](int row, const std::string& column, const std::string& text) {
                                           p.setTrackValue(std::size_t(row), column,
                                                           Value(std::int64_t(text == "1")));
                                           return true;
                                       }},
                                      this);
    ui_->fileTable->setModel(files_);
    ui_->trackTable->setModel(tracks_);
    for (QTableView* t : {ui_->fileTable, ui_->trackTable}) {
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->verticalHeader()->hide();
        t->horizontalHeader()->setStretchLastSection(true);
    }
    ui_->fileTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    ui_->trackTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    connect(ui_->fileTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (rendering_) return;
        const auto rows = ui_->fileTable->selectionModel()->selectedRows();
        presenter_.selectFileRow(rows.empty() ? -1 : rows.front().row());
        ui_->delButton->setEnabled(presenter_.deleteEnabled());
    });
    connect(ui_->addButton, &QPushButton::clicked, this, [this] { presenter_.addFile(); });
    connect(ui_->delButton, &QPushButton::clicked, this, [this] { presenter_.deleteFile(); });

    p.setReloadHandler([this](MidiFilePlayerPresenter::Reload what) {
        if (what != MidiFilePlayerPresenter::Reload::Tracks) renderFiles();
        if (what != MidiFilePlayerPresenter::Reload::Files) renderTracks();
    });
    p.setShowHandler([this] {
        show();
        raise();
        activateWindow();
    });
    renderFiles();
    renderTracks();
}

MidiFilePlayerView::~MidiFilePlayerView() {
    // The tables outlive the presenter by a moment (children go with the widget).
    files_->detach();
    tracks_->detach();
    presenter_.setReloadHandler({});
    presenter_.setShowHandler({});
}

QTableView* MidiFilePlayerView::fileTable() const {
    return ui_->fileTable;
}
QTableView* MidiFilePlayerView::trackTable() const {
    return ui_->trackTable;
}
QPushButton* MidiFilePlayerView::addButton() const {
    return ui_->addButton;
}
QPushButton* MidiFilePlayerView::deleteButton() const {
    return ui_->delButton;
}

void MidiFilePlayerView::renderFiles() {
    if (rendering_) return;
    rendering_ = true;
    if (!ui_->fileTable->editing()) files_->reload();
    const int row = presenter_.activeRow();
    if (row >= 0 && row < files_->rowCount())
        ui_->fileTable->selectionModel()->select(files_->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
    else
        ui_->fileTable->clearSelection();
    ui_->delButton->setEnabled(presenter_.deleteEnabled());
    rendering_ = false;
}

void MidiFilePlayerView::renderTracks() {
    tracks_->reload();
}

namespace {

/// Keeps the player window. Made when the player makes the window's presenter, so the context
/// destroys it before the player.
class MidiFilePlayerViewHolder {
public:
    explicit MidiFilePlayerViewHolder(Context&) {}
    std::unique_ptr<MidiFilePlayerView> window;
};

} // namespace

void bindPlayerWindow(Context& context, MidiFilePlayerPresenter& presenter) {
    context.instance<MidiFilePlayerViewHolder>().window = std::make_unique<MidiFilePlayerView>(presenter);
}

MidiFilePlayerView* playerWindow(Context& context) {
    auto* holder = context.find<MidiFilePlayerViewHolder>();
    return holder ? holder->window.get() : nullptr;
}

} // namespace ondrelle::gui
