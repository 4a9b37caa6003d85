/*
 * Gives an item view one way to open a row, by double-click or Enter, and leaves editing to the
 * edit key. Double-clicks arrive through a signal connection and Enter through an event filter;
 * both end in the same callback. A predicate can turn a double-click on chosen cells into an edit.
 */
#include "app/TableActivation.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace ondrelle::gui {

void openOnActivate(QAbstractItemView& view, std::function<void(const QModelIndex&)> open,
                    std::function<bool(const QModelIndex&)> editsOnDoubleClick) {
    // Leaves double-click out of the triggers, so that the handler below alone decides between
    // editing and opening.
    view.setEditTriggers(QAbstractItemView::EditKeyPressed);
    QObject::connect(&view, &QAbstractItemView::doubleClicked, &view,
                     [&view, open, editsOnDoubleClick](const QModelIndex& index) {
                         if (!index.isValid()) return;
                         // An empty predicate means that no cell is edited this way.
                         if (editsOnDoubleClick && editsOnDoubleClick(index))
                             view.edit(index);
                         else
                             open(index);
                     });
    // Enter while the list itself has the focus (an open editor has it, and takes its own Enter).
    class EnterOpens final : public QObject {
    public:
        EnterOpens(QAbstractItemView& view, std::function<void(const QModelIndex&)> open)
            : QObject(&view)
            , view_(view)
            , open_(std::move(open)) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            // A key an open editor passed on is the editor's, not the list's.
            if (watched == &view_ && event->type() == QEvent::KeyPress && view_.focusWidget() != nullptr &&
                view_.focusWidget() != &view_)
                return false;
            if (watched == &view_ && event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if ((key == Qt::Key_Return || key == Qt::Key_Enter) && view_.currentIndex().isValid()) {
                    open_(view_.currentIndex());
                    // Consumes the key, so the view does not handle it as well.
                    return true;
                }
            }
            return false;
        }

    private:
        QAbstractItemView& view_;
        std::function<void(const QModelIndex&)> open_;
    };
    // The filter is a child of the view and goes with it. The callback can be moved here because
    // the lambda above holds its own copy.
    view.installEventFilter(new EnterOpens(view, std::move(open)));
}

} // namespace ondrelle::gui
