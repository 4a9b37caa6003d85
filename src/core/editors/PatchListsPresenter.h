#pragma once
#include "model/ModelTypes.h"
#include "util/NotificationCenter.h"

#include <functional>
#include <string>
#include <vector>

namespace ondrelle {

class Context;
class ODSynth;

/// The device tab's list of the document's patch name lists, sorted by name without regard to
/// case (the order they are written in); a list opens in the patch list editor. A document that
/// extends other devices holds nothing but such lists, so for it this is where its content is
/// made, renamed and deleted; the lists of a device follow its banks, which the bank tab edits.
class PatchListsPresenter {
public:
    PatchListsPresenter(Context& context, ODSynth& synth);
    PatchListsPresenter(const PatchListsPresenter&) = delete;
    PatchListsPresenter& operator=(const PatchListsPresenter&) = delete;

    /// Called when the rows, the selection or the buttons changed.
    void setChanged(std::function<void()> fn) { changed_ = std::move(fn); }
    /// Reads the lists again (also done on "PatchlistUpdate" and "ReloadBanks").
    void refresh();

    [[nodiscard]] const std::vector<std::string>& names() const { return names_; }
    /// "12 patches" for each row.
    [[nodiscard]] const std::vector<std::string>& details() const { return details_; }
    [[nodiscard]] ODPatchListPtr listAt(int row) const;
    [[nodiscard]] int selectedRow() const { return selected_; }
    /// Whether the lists are the document's own to add, rename and delete.
    [[nodiscard]] bool editable() const;
    [[nodiscard]] bool canOpen() const { return listAt(selected_) != nullptr; }
    [[nodiscard]] bool canDelete() const { return editable() && canOpen(); }

    void selectRow(int row);
    /// Opens the list of the row (or the selected one) in the patch list editor.
    void open(int row = -1);
    /// A new empty list named "New Patch List" (with a number when taken), selected and opened.
    void addList();
    /// Renames the list of the row; refused with an alert when the name is empty or taken.
    void renameList(int row, const std::string& name);
    /// Deletes the selected list after the user agrees.
    void deleteList();

private:
    void notify();
    void markModified();

    Context& context_;
    ODSynth& synth_;
    std::vector<ODPatchListPtr> lists_;
    std::vector<std::string> names_;
    std::vector<std::string> details_;
    int selected_ = -1;
    std::function<void()> changed_;
    NotificationCenter::Subscription listsChanged_;
    NotificationCenter::Subscription editorClosed_;
};

} // namespace ondrelle
