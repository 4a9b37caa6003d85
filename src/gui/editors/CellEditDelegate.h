#pragma once
#include <QPointer>
#include <QStyledItemDelegate>

namespace ondrelle {
class EditorWindowPresenter;
}

namespace ondrelle::gui {

/// The cell editor of a table in an editor window: Return, Enter and Tab go to the window's edit
/// handling, which commits the text and posts "ODTableEditEnded" with the table as object.
class CellEditDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellEditDelegate(EditorWindowPresenter& window, const void* table, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    /// Commits the open editor's text and closes it (nothing without one).
    void endEditing();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    EditorWindowPresenter& window_;
    const void* table_;
    mutable QPointer<QWidget> editor_;
    mutable bool ending_ = false;
};

} // namespace ondrelle::gui
