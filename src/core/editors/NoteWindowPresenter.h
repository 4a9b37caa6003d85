#pragma once
#include "editors/NoteDrag.h"
#include "editors/WindowSubjectWatch.h"
#include "model/ModelTypes.h"
#include "model/NoteWindowPort.h"
#include "util/NotificationCenter.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class Context;
class Note;
class ODSynth;

/// The presenter of a note window: every note of one note name list, edited in place. Adds
/// ranges of notes, deletes, finds, sorts, reorders by dragging, moves or copies notes to other
/// note windows, and plays the selected note on the device. It is the list's `NoteWindowPort`: the
/// front end's window ports make one per list and bind a view to it.
class NoteWindowPresenter final : public NoteWindowPort, public NoteDragSource {
public:
    /// A note name list holds at most this many notes.
    static constexpr std::size_t kMaxNotes = 128;

    struct Row {
        std::string midiNote;
        std::string name;
        std::string groupID; ///< the note's group name, "" without a group
    };

    /// What the view is told; every callback is optional.
    struct View {
        std::function<void()> changed; ///< rows, selection, buttons or title changed
        std::function<void(int row)> scrollToRow;
        std::function<void()> bringToFront;
        std::function<void()> raiseWindow;
        std::function<bool()> isVisible;
        /// Closes the window as the user closes it (its list has left the document).
        std::function<void()> close;
    };

    /// `initWithNSOwner:andChannel:`: the window of `owner` playing on the 0-based `channel`,
    /// for the list's own device.
    NoteWindowPresenter(Context& context, ODNoteListPtr owner, int channel);
    ~NoteWindowPresenter() override;
    NoteWindowPresenter(const NoteWindowPresenter&) = delete;
    NoteWindowPresenter& operator=(const NoteWindowPresenter&) = delete;

    void setView(View view) { view_ = std::move(view); }

    // What the list asks of its window.
    void setTitle(const std::string& title) override;
    void redraw() override;
    /// The list's notes are shown afresh: no current note, title from the list.
    void setNotes(const std::vector<std::shared_ptr<Note>>& notes) override;
    void bringToFront() override;
    void raiseWindow() override;
    [[nodiscard]] bool isVisible() const override;

    // Window events.
    void windowDidLoad();
    /// The window's device becomes the active one and notes go out on the window's channel.
    void windowDidBecomeMain();
    /// Tells the list its window is gone.
    void windowClosing();
    /// Whether the device still holds the list. When an undo, a redo or a deletion takes it out,
    /// the window closes on the next turn.
    [[nodiscard]] bool listInDocument() const;

    // State.
    [[nodiscard]] const ODNoteListPtr& owner() const { return owner_; }
    [[nodiscard]] ODSynth* synth() const { return synth_; }
    [[nodiscard]] std::vector<Row> rows() const;
    [[nodiscard]] int numberOfRows() const;
    /// Columns "midiNote", "name", "groupID", and the note properties "ascii", "groupDisplay";
    /// "" for other columns and outside rows.
    [[nodiscard]] std::string cellText(int row, std::string_view column) const;
    [[nodiscard]] const std::string& title() const { return title_; }
    [[nodiscard]] const std::vector<int>& selectedRows() const { return selection_; }
    [[nodiscard]] int currentIndex() const { return currentIndex_; }
    [[nodiscard]] std::shared_ptr<Note> currentNote() const { return currentNote_.lock(); }
    [[nodiscard]] int channel() const { return channel_; }
    [[nodiscard]] bool deleteEnabled() const { return !selection_.empty(); }
    [[nodiscard]] bool repeatVisible() const { return repeatVisible_; }
    [[nodiscard]] const std::string& addFrom() const { return addFrom_; }
    [[nodiscard]] const std::string& addTo() const { return addTo_; }
    [[nodiscard]] const std::string& findText() const { return findText_; }

    // Fields and commands.
    void setAddFrom(std::string text) { addFrom_ = std::move(text); }
    void setAddTo(std::string text) { addTo_ = std::move(text); }
    void setFindText(std::string text) { findText_ = std::move(text); }
    /// The table's selection changed (rows in any order; outside rows are dropped). With exactly
    /// one row the note is played.
    void selectRows(std::vector<int> rows);
    /// Edits the note at the row: "name", or "midiNote" (the text's integer value, kept to 0-127).
    void setCellText(int row, std::string_view column, const std::string& text);
    /// Appends notes `addFrom` to `addTo` named "*", unless the list would pass 128 notes or a
    /// number is outside 0-127.
    void newNote();
    void deleteNotes();
    /// Selects every note whose name contains the find text, without regard to case.
    void findNotes();
    /// Plays the current note again.
    void repeat();
    /// Sorts by "name", "midiNote" or "groupID" (no group counts as "ZZ"); other columns do not sort.
    void headerClicked(std::string_view column);
    /// The drum channel changed (0-based).
    void changeDrumCh(int channel);

    void removeIndexedNotes(const std::vector<int>& rows) override;

    // Drag and drop.
    /// Starts a drag of the rows; false (and nothing recorded) without a valid row.
    bool writeRows(const std::vector<int>& rows, bool optionKey);
    /// A drop between rows of this table: a move from this window, a copy from another one while
    /// the list stays within 128 notes.
    [[nodiscard]] NoteDropOperation validateDrop(int row, NoteDropPosition position) const;
    bool acceptDrop(int row, NoteDropPosition position);

private:
    void changed();
    void markModified();
    void play(const Note& note) const;
    void selectAfterDrop(int first, int count);

    Context& context_;
    ODNoteListPtr owner_;
    ODSynth* synth_ = nullptr;
    View view_;
    std::string title_;
    std::vector<int> selection_;
    int currentIndex_ = -1;
    std::weak_ptr<Note> currentNote_;
    int channel_ = 0;
    bool repeatVisible_ = false;
    std::string addFrom_;
    std::string addTo_;
    std::string findText_;
    WindowSubjectWatch listWatch_;
    NotificationCenter::Subscription drumCh_;
    NotificationCenter::Subscription undoApplied_;
    NotificationCenter::Subscription listsChanged_;
};

/// Makes note windows for the front end's WindowPorts (`makeNoteWindow`): it makes the presenter
/// and hands it to `present`, which gives it a view and adds it to the active document's windows.
/// When `present` answers false no window is made.
class NoteWindowPresenterFactory final {
public:
    using Present = std::function<bool(const std::shared_ptr<NoteWindowPresenter>&)>;
    NoteWindowPresenterFactory(Context& context, Present present)
        : context_(context)
        , present_(std::move(present)) {}

    std::shared_ptr<NoteWindowPort> makeNoteWindow(const ODNoteListPtr& list, int channel);

private:
    Context& context_;
    Present present_;
};

} // namespace ondrelle
