/*
 * Remembers which table is being edited and ends that edit on a key or on loss of key status.
 */
#include "editors/ODWindow.h"

#include "ui/Context.h"
#include "ui/TableEditing.h"

namespace ondrelle {

ODWindow::ODWindow(Context& context)
    : context_(context) {}

void ODWindow::editingBegan(const void* table) {
    editingTable_ = table;
}

bool ODWindow::keyDown(ODKey key) {
    if (!isEditing()) return false;
    if (key != ODKey::Return && key != ODKey::Enter && key != ODKey::Tab) return false;
    endEdit();
    return true;
}

void ODWindow::windowDidResignKey() {
    if (isEditing()) endEdit();
}

void ODWindow::endEdit() {
    // The field is cleared before the callbacks run, so a focus change they cause finds no edit to
    // end twice.
    const void* table = editingTable_;
    editingTable_ = nullptr;
    if (view_.endEditing) view_.endEditing();
    if (view_.makeTableFirstResponder) view_.makeTableFirstResponder();
    context_.notifications().post(notifications::tableEditEnded, table);
}

} // namespace ondrelle
