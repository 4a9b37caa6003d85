#pragma once
#include "editors/NoteDrag.h"

#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

class QMimeData;

namespace ondrelle::gui {

/// The Qt drop action for a note presenter's answer to a drop.
Qt::DropAction toQt(NoteDropOperation op);

/// A table of the program's windows. Its drags and drops (when the window turns them on) go to a presenter: a
/// drag fills the process's drag record (the presenter's job), the pasteboard carries only the kind and a
/// text; a drop is asked for between rows (the row it lands above, the row count for the end).
class DragTableView final : public QTableView {
    Q_OBJECT
public:
    /// The mime type of drags between the program's own tables (the data is the drag kind).
    static constexpr const char* kMimeType = "application/x-ondrelle-drag";

    explicit DragTableView(QWidget* parent = nullptr);

    /// Starts a drag of these rows (sorted); the text on the pasteboard, or nothing to refuse.
    std::function<std::optional<QString>(const std::vector<int>& rows, bool optionKey)> writeRows;
    /// Whether a drop above `row` is taken, and as what.
    std::function<Qt::DropAction(int row)> validateDrop;
    std::function<bool(int row)> acceptDrop;
    /// The Delete key (outside a cell edit) and Edit > Delete: removes the selected rows.
    std::function<void()> deleteRows;

    /// The row a drop at `pos` (viewport coordinates) lands above.
    [[nodiscard]] int dropRow(const QPoint& pos) const;
    /// A drop of the program's own drag at `pos` (viewport coordinates): validated, then taken.
    bool dropAt(const QPoint& pos);
    /// The selected rows, sorted.
    [[nodiscard]] std::vector<int> selectedRows() const;
    /// Selects exactly these rows without telling anyone (the presenter chose them).
    void showSelection(const std::vector<int>& rows);
    [[nodiscard]] bool syncing() const { return syncing_; }
    /// Whether a cell editor is open (its model must not be reset under it).
    [[nodiscard]] bool editing() const { return state() == EditingState; }

public slots:
    void deleteSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool syncing_ = false;
};

} // namespace ondrelle::gui
