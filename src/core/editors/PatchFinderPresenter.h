#pragma once
#include "editors/AuditionControlsPresenter.h"
#include "editors/EditorPorts.h"
#include "editors/EditorWindowPresenter.h"
#include "model/ModelPorts.h"
#include "model/ModelTypes.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class Context;
class ODSynth;

/// The presenter of the patch finder: searches every bank of one device for patches whose name
/// contains a text, lists the matches (the device's own patch objects), sorts and prunes the
/// list, makes a new bank from it, auditions the selected match and lets matches be dragged into
/// patch list editors. The list shows the state of the last search.
class PatchFinderPresenter final : public PatchFinderWindowPort, public PatchDragSource {
public:
    struct Row {
        std::string name;
        std::string patchNum;
        std::string displayID;
        std::string bs0;  ///< "-" when unset
        std::string bs32; ///< "-" when unset
        std::string bank; ///< the first bank whose list holds the patch
    };
    /// The table's columns, in column order (the view's section numbers).
    enum Column : int {
        kNameColumn,
        kPatchNumColumn,
        kDisplayIDColumn,
        kBs0Column,
        kBs32Column,
        kBankColumn
    };
    /// Column identifiers in column order.
    static constexpr std::array<std::string_view, 6> kColumns = {"name", "patchNum", "displayID",
                                                                 "bs0",  "bs32",     "bank"};
    static_assert(kColumns.size() == kBankColumn + 1);
    static constexpr const char* kInitialTitle = "Find Patches";
    static constexpr const char* kHeaderToolTip =
        "Click to sort by this column; Alt-click or Ctrl-click sorts by bank select first";

    struct View {
        std::function<void()> reloadRows;
        std::function<void()> stateChanged; ///< title, counter, buttons, selection or audition controls
        std::function<void()> bringToFront;
    };

    /// A finder on `synth` (the active device when the command was given).
    PatchFinderPresenter(Context& context, ODSynth& synth);
    ~PatchFinderPresenter() override;
    PatchFinderPresenter(const PatchFinderPresenter&) = delete;
    PatchFinderPresenter& operator=(const PatchFinderPresenter&) = delete;

    void setView(View view) { view_ = std::move(view); }
    /// The audition controls show GlobalPrefs' values.
    void windowDidLoad();
    /// The finder's device becomes the active device.
    void windowDidBecomeMain();
    /// Tells the device its window closes; closing the finder never closes the document (false).
    [[nodiscard]] bool shouldCloseDocument();

    // The device's window.
    void setTitle(const std::string& title) override;
    void bringToFront() override;

    // State.
    [[nodiscard]] ODSynth& synth() const { return synth_; }
    [[nodiscard]] const std::string& title() const { return title_; }
    [[nodiscard]] std::string counter() const { return std::to_string(ourPatches_.size()); }
    [[nodiscard]] bool splitEnabled() const { return ourPatches_.size() > 1; }
    [[nodiscard]] bool deleteEnabled() const { return !selection_.empty(); }
    [[nodiscard]] const ODPatchArray& ourPatches() const { return ourPatches_; }
    [[nodiscard]] const std::vector<Row>& rows() const;
    [[nodiscard]] std::string cellText(int row, std::string_view column) const;
    [[nodiscard]] const std::vector<int>& selectedRows() const { return selection_; }
    [[nodiscard]] int currentIndex() const { return currentIndex_; }
    [[nodiscard]] ODPatchPtr currentPatch() const { return currentPatch_.lock(); }
    [[nodiscard]] const std::string& findText() const { return findText_; }
    [[nodiscard]] AuditionControlsPresenter& audition() { return audition_; }

    // Commands.
    /// The search field's action: the matches of the text in every bank, in bank order.
    void setFindTarget(const std::string& text);
    /// A click in a column header; `modifier` is Alt or Ctrl held.
    void headerClicked(std::string_view column, bool modifier);
    /// `selectedRow` is the row the table reports as selected (-1: the last of `rows`).
    void selectionDidChange(std::vector<int> rows, int selectedRow = -1);
    /// Sorts by name and keeps one patch of each name.
    void createBanks();
    /// A new user bank holding the listed patches, named and placed through the new bank sheet.
    void merge();
    void deletePatch();
    /// Double-click or Enter on a row: opens the editor of the first bank whose list holds the
    /// patch (as the Bank column names it); nothing when no bank holds it.
    void openRow(int row);
    bool keyDown(EditorKey key);
    /// Starts a drag of the rows ("PatchType"; the record's list holds every listed patch).
    bool writeRows(const std::vector<int>& rows, bool modifier);
    /// Takes the rows out of the list; the patches stay in their banks.
    void removeIndexedPatches(const std::vector<int>& rows) override;

private:
    void reload();
    void notifyState();
    void fixSelection();

    Context& context_;
    ODSynth& synth_;
    View view_;
    std::string title_ = kInitialTitle;
    std::string findText_;
    ODPatchArray ourPatches_;
    mutable std::vector<Row> rows_;
    mutable bool rowsDirty_ = true;
    std::vector<int> selection_;
    int currentIndex_ = -1;
    std::weak_ptr<ODPatch> currentPatch_;
    AuditionControlsPresenter audition_;
};

} // namespace ondrelle
