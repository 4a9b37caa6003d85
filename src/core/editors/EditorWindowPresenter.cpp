/*
 * Ends a table cell edit when Return, Enter or Tab is typed or the window loses key status; the
 * table pointer is only an identity to post and is not dereferenced here.
 */
#include "editors/EditorWindowPresenter.h"

#include "ui/Context.h"
#include "ui/TableEditing.h"

namespace ondrelle {

EditorWindowPresenter::EditorWindowPresenter(Context& context)
    : context_(context) {}

void EditorWindowPresenter::editingBegan(const void* table) {
    editingTable_ = table;
}

bool EditorWindowPresenter::keyDown(EditorKey key) {
    if (!isEditing()) return false;
    if (key != EditorKey::Return && key != EditorKey::Enter && key != EditorKey::Tab) return false;
    endEdit();
    return true;
}

void EditorWindowPresenter::windowDidResignKey() {
    if (isEditing()) endEdit();
}

void EditorWindowPresenter::endEdit() {
    // Cleared before the callbacks run, so one that re-enters keyDown or windowDidResignKey finds
    // no edit to end.
    const void* table = editingTable_;
    editingTable_ = nullptr;
    if (view_.endEditing) view_.endEditing();
    if (view_.makeTableFirstResponder) view_.makeTableFirstResponder();
    context_.notifications().post(notifications::tableEditEnded, table);
}

} // namespace ondrelle
