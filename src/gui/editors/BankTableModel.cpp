/*
 * Shows the presenter's bank rows to Qt's views and turns edits and drops into presenter calls.
 * Cell contents are read from presenter_ on demand and not cached, so reload() has to follow a
 * change of rows for the views to notice it. Edits go the other way through setData, which queues
 * the presenter call instead of making it at once. A drag leaves through mimeData; canDropMimeData
 * asks the presenter whether a position is acceptable, and dropMimeData asks again before handing
 * the drop over.
 */
#include "editors/BankTableModel.h"

#include "QtStrings.h"
#include "editors/BankTabPresenter.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QWidget>

namespace ondrelle::gui {

// The presenter is held by plain reference, so it has to outlive the model.
BankTableModel::BankTableModel(BankTabPresenter& presenter, QObject* parent)
    : QAbstractTableModel(parent)
    , presenter_(presenter) {}

// Nothing is fetched between the two calls because the rows live in the presenter. The reset makes
// attached views drop their selection, current index and open editors, so a view has to restore
// its selection afterwards.
void BankTableModel::reload() {
    beginResetModel();
    endResetModel();
}

// The table is flat: a valid parent is a cell, and cells have no children.
int BankTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : presenter_.numberOfRows();
}

int BankTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(BankTabPresenter::kColumns.size());
}

// A view may still hold an index from before the rows shrank, so the row is checked against the
// presenter's present count before it is used as a subscript.
QVariant BankTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= presenter_.numberOfRows()) return {};
    const auto& row = presenter_.rows()[std::size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case BankTabPresenter::kOpenColumn:
            return row.open ? QStringLiteral("\u25cf") : QString();
        case BankTabPresenter::kBs0Column:
            return q(row.bs0);
        case BankTabPresenter::kBs32Column:
            return q(row.bs32);
        case BankTabPresenter::kNameColumn:
            return q(row.name);
        case BankTabPresenter::kNumColumn:
            return q(row.num);
        case BankTabPresenter::kChannelsColumn: {
            // The set index can lie outside the names, and the cell is then blank: with two names,
            // 0 and 1 show text while -1 and 2 give an empty string.
            const auto& names = presenter_.channelSetNames();
            return row.channelSetIndex >= 0 && std::size_t(row.channelSetIndex) < names.size()
                       ? q(names[std::size_t(row.channelSetIndex)])
                       : QString();
        }
        default:
            return {};
        }
    case Qt::EditRole:
        if (column == BankTabPresenter::kNameColumn) return q(row.name);
        // The editor gets the set's index, not its name; setData reads the same number back with
        // toInt.
        if (column == BankTabPresenter::kChannelsColumn) return row.channelSetIndex;
        return {};
    case Qt::ForegroundRole:
        // From the palette, so the marks read on light and dark themes alike.
        if (column != BankTabPresenter::kNameColumn) return {};
        // The enumerators are not literal colours: Blue becomes the palette's link colour, Red its
        // placeholder colour, and Black returns nothing so that the view uses its normal text
        // colour.
        switch (row.nameColor) {
        case BankTabPresenter::NameColor::Blue:
            return QGuiApplication::palette().color(QPalette::Link);
        case BankTabPresenter::NameColor::Red:
            return QGuiApplication::palette().color(QPalette::PlaceholderText);
        case BankTabPresenter::NameColor::Black:
            return {};
        }
        return {};
    case Qt::FontRole:
        if (column == BankTabPresenter::kNameColumn && row.nameColor == BankTabPresenter::NameColor::Red) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column == BankTabPresenter::kNameColumn || column == BankTabPresenter::kChannelsColumn)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignCenter);
    case Qt::ToolTipRole:
        if (column == BankTabPresenter::kOpenColumn)
            return row.open ? tr("The bank's patch list editor is open") : QVariant();
        if (column == BankTabPresenter::kNameColumn) {
            switch (row.nameColor) {
            case BankTabPresenter::NameColor::Blue:
                return tr("A collection: its patches come from other banks' lists. Double-click or Enter "
                          "opens it, F2 renames.");
            case BankTabPresenter::NameColor::Red:
                return tr("This bank has no patches yet. Double-click or Enter opens it, F2 renames.");
            case BankTabPresenter::NameColor::Black:
                return tr("Double-click or Enter opens the bank's patches, F2 renames.");
            }
        }
        return {};
    default:
        return {};
    }
}

QVariant BankTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case BankTabPresenter::kOpenColumn:
            return tr("Open");
        case BankTabPresenter::kBs0Column:
            return tr("BS 0");
        case BankTabPresenter::kBs32Column:
            return tr("BS 32");
        case BankTabPresenter::kNameColumn:
            return tr("Bank Name");
        case BankTabPresenter::kNumColumn:
            return tr("Patches");
        case BankTabPresenter::kChannelsColumn:
            return tr("Channel Set");
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case BankTabPresenter::kBs0Column:
        case BankTabPresenter::kBs32Column:
            return tr("Click with several banks selected to set their bank select");
        case BankTabPresenter::kChannelsColumn:
            return tr("Click with several banks selected to move them to another channel name set");
        default:
            return {};
        }
    }
    return {};
}

Qt::ItemFlags BankTableModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the table itself. Qt checks its flags for drops between rows or
    // below the last one, so without this flag only drops onto a row would work.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f =
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // These two columns have to match the ones setData accepts.
    if (index.column() == BankTabPresenter::kNameColumn ||
        index.column() == BankTabPresenter::kChannelsColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool BankTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= presenter_.numberOfRows()) return false;
    const int row = index.row();
    // The edit runs once the editor has closed: a rename may alert and reopen the editor, and
    // both edits reload the rows.
    if (index.column() == BankTabPresenter::kChannelsColumn) {
        const int set = value.toInt();
        // The row travels as a number because a QModelIndex does not survive a reset. With this as
        // context, Qt discards the queued call if the model is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, row, set] { presenter_.setChannelSetForRow(row, set); }, Qt::QueuedConnection);
        // True means the edit was queued, not that the presenter has applied it.
        return true;
    }
    if (index.column() != BankTabPresenter::kNameColumn) return false;
    const std::string text = value.toString().toStdString();
    QMetaObject::invokeMethod(
        this,
        [this, row, text] {
            // The rename acts on the current bank: the edited row is made current first.
            if (presenter_.currentIndex() != row || presenter_.selectedRows().size() != 1)
                presenter_.selectRows({row});
            presenter_.renameBank(text);
        },
        Qt::QueuedConnection);
    return true;
}

Qt::DropActions BankTableModel::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions BankTableModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList BankTableModel::mimeTypes() const {
    return {QString::fromLatin1(kBankMimeType), QString::fromLatin1(kPatchMimeType)};
}

// A selected row arrives as one index per cell, so rows are collapsed and sorted before the
// presenter sees them: cells in rows 4, 4 and 2 become 2, 4. The caller owns the returned object.
QMimeData* BankTableModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<int> rows;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && std::find(rows.begin(), rows.end(), i.row()) == rows.end())
            rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    auto drag = presenter_.writeRows(rows);
    // Without drag data from the presenter there is nothing to drag, which a null result tells the
    // caller.
    if (!drag) return nullptr;
    auto* mime = new QMimeData;
    // The payload is just the first row as decimal text, so row 2 is stored as "2". The drop code
    // below tests for the format and does not read this number.
    mime->setData(QString::fromLatin1(kBankMimeType), QByteArray::number(drag->firstRow));
    mime->setText(q(drag->text));
    return mime;
}

namespace {
// Qt's drop coordinates in the presenter's terms: onto a row, or between rows (at the end when
// below the last one).
std::pair<int, BankTabPresenter::DropPosition> dropTarget(int row, const QModelIndex& parent, int rowCount) {
    // The parent is tested first because Qt passes row -1 for a drop onto an item, which would
    // otherwise count as the end. With five rows, parent row 2 gives (2, On), row 2 without a
    // parent gives (2, Above), and row -1 without a parent gives (5, Above).
    if (parent.isValid()) return {parent.row(), BankTabPresenter::DropPosition::On};
    if (row >= 0) return {row, BankTabPresenter::DropPosition::Above};
    return {rowCount, BankTabPresenter::DropPosition::Above};
}

bool ours(const QMimeData* data) {
    return data && (data->hasFormat(QString::fromLatin1(BankTableModel::kBankMimeType)) ||
                    data->hasFormat(QString::fromLatin1(BankTableModel::kPatchMimeType)));
}
} // namespace

// Qt asks this repeatedly while a drag moves over the table. The proposed action and the column
// are ignored: the presenter decides from the row and position alone.
bool BankTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                     const QModelIndex& parent) const {
    if (!ours(data)) return false;
    const auto [r, position] = dropTarget(row, parent, rowCount());
    WindowHandle key;
    if (keyWindow_)
        if (QPointer<QWidget> w = keyWindow_())
            key.bringToFront = [w] {
                // The presenter may call this after the window has gone; the QPointer is null by
                // then and the call does nothing.
                if (!w) return;
                w->raise();
                w->activateWindow();
            };
    return presenter_.validateDrop(r, position, key).operation != BankTabPresenter::DropOperation::None;
}

bool BankTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent) {
    // An ignored drop counts as handled, as in Qt's own models.
    if (action == Qt::IgnoreAction) return true;
    // Checking again runs validateDrop for the final position, and both methods use dropTarget, so
    // the row accepted is the one that was validated.
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    const auto [r, position] = dropTarget(row, parent, rowCount());
    return presenter_.acceptDrop(r, position);
}

} // namespace ondrelle::gui
