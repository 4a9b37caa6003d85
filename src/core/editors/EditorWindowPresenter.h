#pragma once
#include <functional>

namespace ondrelle {

class Context;

/// The keys the editor windows handle themselves; everything else goes to the window.
enum class EditorKey { Return, Enter, Tab, Delete, Other };

/// The window kind of the editors: Return, Enter or Tab typed while a table cell is being edited
/// ends the edit, gives the table the keyboard focus and posts "ODTableEditEnded" with the table
/// as object; losing key status ends an edit the same way.
class EditorWindowPresenter {
public:
    struct View {
        std::function<void()> endEditing;              ///< commit the cell editor's text
        std::function<void()> makeTableFirstResponder; ///< the table takes the keyboard focus
    };

    explicit EditorWindowPresenter(Context& context);
    EditorWindowPresenter(const EditorWindowPresenter&) = delete;
    EditorWindowPresenter& operator=(const EditorWindowPresenter&) = delete;

    void setView(View view) { view_ = std::move(view); }

    /// A cell of `table` started editing (the table's identity is the object posted).
    void editingBegan(const void* table);
    /// The edit ended by other means (a click elsewhere): nothing is posted.
    void editingCancelled() { editingTable_ = nullptr; }
    [[nodiscard]] bool isEditing() const { return editingTable_ != nullptr; }

    /// A key typed in the window; true when it was consumed (a key that ended an edit).
    bool keyDown(EditorKey key);
    void windowDidResignKey();

private:
    void endEdit();

    Context& context_;
    View view_;
    const void* editingTable_ = nullptr;
};

} // namespace ondrelle
