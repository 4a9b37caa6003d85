#pragma once
#include "editors/AuditionControlsPresenter.h"
#include "editors/EditorPorts.h"
#include "editors/EditorWindowPresenter.h"
#include "editors/WindowSubjectWatch.h"
#include "model/ModelPorts.h"
#include "model/ModelTypes.h"
#include "util/NotificationCenter.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class Context;
class ODSynth;

/// The presenter of a patch list editor window: the table of one patch name list (program
/// number, bank select MSB and LSB, display text, name), its edits, sorting, numbering, Find,
/// Copy and Paste, the note list pop-up, the audition controls, and drag and drop of patches,
/// files and text. Selecting one patch auditions it on the editor's MIDI channel.
///
/// It is the list's window as the model sees it (`reload` when the list changed elsewhere) and a
/// patch drag source (`removeIndexedPatches` completes a move). It owns neither the list nor the
/// device. The view binds a table to `rows()` and the controls to the state below, and forwards
/// the user's actions; every callback of `View` is optional.
class PatchListEditorPresenter final : public PatchListWindowPort, public PatchDragSource {
public:
    /// One table row, as shown.
    struct Row {
        std::string patchNum;
        std::string bs0;  ///< bank select MSB, "-" when unset
        std::string bs32; ///< bank select LSB, "-" when unset
        std::string displayID;
        std::string name;
    };
    /// The table's columns, in column order (the view's section numbers).
    enum Column : int { kPatchNumColumn, kBs0Column, kBs32Column, kDisplayIDColumn, kNameColumn };
    /// Column identifiers in column order.
    static constexpr std::array<std::string_view, 5> kColumns = {"patchNum", "bs0", "bs32", "displayID",
                                                                 "name"};
    static_assert(kColumns.size() == kNameColumn + 1);
    /// The header tooltip: the sorting modifier is Alt here.
    static constexpr const char* kHeaderToolTip =
        "Click to sort by this column; Alt-click or Ctrl-click sorts by bank select first";

    struct View {
        std::function<void()> reloadRows; ///< rows or their count changed: read rows() again
        std::function<void(int row)> reloadRow;
        std::function<void()> stateChanged; ///< selection, buttons, counter, title, pop-ups or sliders
        std::function<void(int row)> scrollToRow;
        std::function<void()> makeTableFirstResponder;
        std::function<void()> bringToFront;
        std::function<bool()> isVisible;
        /// The general clipboard: emptied and declared as text, given text, read as text.
        std::function<void()> clearPasteboard;
        std::function<void(const std::string&)> setPasteboardText;
        std::function<std::optional<std::string>()> pasteboardText;
        /// Opens the text in the desktop's text editor (Copy with "OD_useTextEditForExport").
        std::function<void(const std::string&)> openInTextEditor;
        /// Closes the window as the user closes it (its list has left the document).
        std::function<void()> close;
    };

    /// An editor of `list` auditioning on the 0-based `channel`; its device is the active device.
    PatchListEditorPresenter(Context& context, const ODPatchListPtr& list, int channel);
    ~PatchListEditorPresenter() override;
    PatchListEditorPresenter(const PatchListEditorPresenter&) = delete;
    PatchListEditorPresenter& operator=(const PatchListEditorPresenter&) = delete;

    void setView(View view) { view_ = std::move(view); }

    // Window events.
    /// Title, counter, note list pop-up (disabled), audition controls.
    void windowDidLoad();
    /// Title again; audition messages go out on this editor's channel; its device becomes active.
    void windowDidBecomeMain();
    void windowDidBecomeKey();
    /// Shows what changed elsewhere while the window was key.
    void windowDidResignKey();
    /// The list forgets its editor.
    void windowClosing();
    /// Whether the device still holds the list (registered, or the list of one of its banks).
    /// When an undo, a redo or a deletion takes it out, the window closes on the next turn.
    [[nodiscard]] bool listInDocument() const;
    /// Closing the window never closes the document.
    [[nodiscard]] bool shouldCloseDocument() const { return false; }

    // The list's window.
    void reload() override { patchlistHasChanged(); }
    void bringToFront() override;
    [[nodiscard]] bool isVisible() const override;

    /// Shows another list: counter, no current row, reload, title.
    void setPatchList(const ODPatchListPtr& list);
    /// The list changed elsewhere: the table reloads unless the window is key (then it reloads
    /// when the window gives up key status).
    void patchlistHasChanged();

    // State.
    [[nodiscard]] ODPatchListPtr patchList() const { return list_.lock(); }
    [[nodiscard]] ODSynth* synth() const { return synth_; }
    [[nodiscard]] int channel() const { return channel_; }
    [[nodiscard]] const std::string& title() const { return title_; }
    /// The patch count as the counter shows it.
    [[nodiscard]] std::string counter() const;
    [[nodiscard]] const std::vector<Row>& rows() const;
    [[nodiscard]] int numberOfRows() const { return int(rows().size()); }
    /// The text of a cell; "" outside the table or for another column.
    [[nodiscard]] std::string cellText(int row, std::string_view column) const;
    [[nodiscard]] const std::vector<int>& selectedRows() const { return selection_; }
    [[nodiscard]] int currentIndex() const { return currentIndex_; }
    [[nodiscard]] ODPatchPtr currentPatch() const { return currentPatch_.lock(); }
    [[nodiscard]] bool deleteEnabled() const { return !selection_.empty(); }
    /// "None" followed by the device's note name lists.
    [[nodiscard]] const std::vector<std::string>& noteListItems() const { return noteListItems_; }
    [[nodiscard]] int noteListSelection() const { return noteListSelection_; }
    [[nodiscard]] bool noteListEnabled() const { return noteListEnabled_; }
    [[nodiscard]] const std::string& findText() const { return findText_; }
    void setFindText(std::string text) { findText_ = std::move(text); }
    /// The add-patches drawer's display offset, read by the Cakewalk import, and its bank select box.
    [[nodiscard]] const std::string& asciiStart() const { return asciiStart_; }
    void setAsciiStart(std::string text) { asciiStart_ = std::move(text); }
    [[nodiscard]] bool addBS() const { return addBS_; }
    void setAddBS(bool on) { addBS_ = on; }
    [[nodiscard]] AuditionControlsPresenter& audition() { return audition_; }
    [[nodiscard]] const AuditionControlsPresenter& audition() const { return audition_; }
    /// The window's table-edit handling.
    [[nodiscard]] EditorWindowPresenter& window() { return window_; }

    // Edits.
    /// A cell of the row was edited; false when nothing was applied (no such row or column, or a
    /// bank select text that is neither "-" nor 0-127).
    bool setCellText(int row, std::string_view column, const std::string& text);

    // Commands.
    /// The table's selection changed: `rows` selected, `selectedRow` the row the table reports as
    /// selected (-1: the last of `rows`). One selected patch is auditioned.
    void selectionDidChange(std::vector<int> rows, int selectedRow = -1);
    /// A click in a column header; `modifier` is Alt or Ctrl held.
    void headerClicked(std::string_view column, bool modifier);
    void newPatch();
    void renum();
    void deletePatch();
    /// The Delete key deletes the selected patches; true when the key was handled.
    bool keyDown(EditorKey key);
    /// Selects (on the next turn of the event loop) the patches whose names contain the find text.
    void findPatches();
    void copy();
    void paste();
    /// A note list pop-up item chosen: 0 "None", then the device's note lists in order.
    void setNotelist(int index);

    // Text import and copy.
    /// Imports the text in front of the patch at `row` (at the end when the row is past it).
    void importPatchesFromStringToIndex(std::string_view text, int row);
    [[nodiscard]] static bool importingFromGigaFile(std::string_view text);
    [[nodiscard]] static std::vector<std::string> patchesFromGigaFile(std::string_view text);
    /// True when the text was a Cakewalk list and has been imported.
    bool importingFromCakewalkToIndex(std::string_view text, int row);
    /// The copy text of the whole list after the copy sheet; "" when it is cancelled.
    [[nodiscard]] std::string stringOfNames();

    // Drag and drop.
    /// Starts a drag of the rows: fills the drag record ("PatchType").
    bool writeRows(const std::vector<int>& rows, bool modifier);
    enum class DropOperation { None, Copy, Move };
    enum class DropPosition { On, Above };
    /// What a drop carries, as the view found it on the drag.
    struct DropData {
        std::vector<std::string> urls;      ///< dropped URLs, in order
        std::vector<std::string> fileNames; ///< dropped local file names
        std::optional<std::string> text;    ///< dropped plain text, UTF-8
        bool patchType = false;             ///< a "PatchType" drag (its details are in the drag record)
        bool noteListType = false;
    };
    /// A drop onto a row, or of an address that is not a local file, is refused; a drop between
    /// rows moves when the drag came from this editor and copies otherwise.
    [[nodiscard]] DropOperation validateDrop(int row, DropPosition position, const DropData& data) const;
    /// Performs the drop above `row`; false when it was refused.
    bool acceptDrop(int row, DropPosition position, const DropData& data);
    /// Removes the patches at the rows (a move's source side, Delete); no current row afterwards.
    void removeIndexedPatches(const std::vector<int>& rows) override;

private:
    class Batch;
    void reloadTable();
    void notifyState();
    void flush();
    void markModified();
    void fixSelection();
    void applySelection(std::vector<int> rows, int selectedRow, bool audition);
    void makeCurrent(int row);
    void resetCurrent();
    void buildNoteListPopUp();
    void importText(const std::string& text, int row);
    void dropPatches(int row);
    [[nodiscard]] std::vector<int> normalizedRows(const std::vector<int>& rows) const;
    [[nodiscard]] Row rowOf(const ODPatch& p) const;

    Context& context_;
    std::weak_ptr<ODPatchList> list_;
    ODSynth* synth_ = nullptr;
    int channel_ = 0;
    View view_;
    std::string title_;
    mutable std::vector<Row> rows_;
    mutable bool rowsDirty_ = true;
    std::vector<int> selection_;
    int currentIndex_ = -1;
    std::weak_ptr<ODPatch> currentPatch_;
    std::vector<std::string> noteListItems_{"None"};
    std::vector<std::weak_ptr<ODNoteList>> noteLists_;
    int noteListSelection_ = 0;
    bool noteListEnabled_ = false;
    std::string findText_;
    std::string asciiStart_ = "0";
    bool addBS_ = false;
    bool isKey_ = false;
    bool staleWhileKey_ = false;
    int batchDepth_ = 0;
    bool pendingReload_ = false;
    bool pendingState_ = false;
    EditorWindowPresenter window_;
    AuditionControlsPresenter audition_;
    WindowSubjectWatch listWatch_;
    NotificationCenter::Subscription noteListObserver_;
    NotificationCenter::Subscription undoObserver_;
    NotificationCenter::Subscription patchListObserver_;
    /// Deferred work checks this is still alive.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ondrelle
