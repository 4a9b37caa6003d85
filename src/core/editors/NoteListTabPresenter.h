#pragma once
#include "editors/NoteDrag.h"
#include "model/ModelTypes.h"
#include "util/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

namespace notifications {
/// The note list tab chose another channel (object: the device, payload: the channel).
inline constexpr std::string_view drumChChanged = "DrumChChanged";
} // namespace notifications

class Context;
class NoteGroup;
class ODSynth;

/// The presenter of the note list tab: the device's note name lists, the groups of the selected
/// list and the notes of the selected group, the commands on them, the drum channel pop-up, and
/// drags of lists (reordering here, copies between devices) and of notes into groups.
class NoteListTabPresenter {
public:
    enum class Table { Lists, Groups, GroupNotes };

    struct ListRow {
        std::string listIndex; ///< row number + 1
        std::string name;
    };
    struct GroupRow {
        std::string groupIndex; ///< row number + 1
        std::string name;
    };
    struct Buttons {
        bool deleteGroup = false;
        bool deleteNotesInGroup = false;
        bool deleteList = false;
    };
    /// What a drag of the list table puts on the pasteboard.
    struct DragData {
        int row = -1;     ///< the "NoteListType" value
        std::string text; ///< the plain text: the list's name
    };

    /// What the view is told; every callback is optional.
    struct View {
        std::function<void()> changed; ///< rows, selections, buttons or pop-up changed
        std::function<void(Table, int row)> scrollToRow;
    };

    static constexpr const char* kNewListName = "New Note List";
    static constexpr const char* kNewGroupName = "Untitled Group";

    /// `init`: no list, no group; observes "ChannelSetUpdate". `synth` is the tab's device.
    NoteListTabPresenter(Context& context, ODSynth& synth);
    ~NoteListTabPresenter();
    NoteListTabPresenter(const NoteListTabPresenter&) = delete;
    NoteListTabPresenter& operator=(const NoteListTabPresenter&) = delete;

    void setView(View view) { view_ = std::move(view); }
    /// The layout was loaded: buttons disabled, the pop-up built on the device's stored drum
    /// channel set, the tables shown afresh.
    void layoutLoaded();
    /// Reloads the tables, scrolls them to the top, clears the group and group-note selections.
    void refresh();
    /// The user entered the tab: the pop-up and the tables are shown afresh (lists may have come
    /// from elsewhere meanwhile, an import or a drop in a note window).
    void userEntering();

    // State.
    [[nodiscard]] ODSynth& synth() const { return synth_; }
    [[nodiscard]] std::vector<ListRow> listRows() const;
    [[nodiscard]] std::vector<GroupRow> groupRows() const;
    /// Each note's `groupDisplay` (number, pitch, name).
    [[nodiscard]] std::vector<std::string> groupNoteRows() const;
    /// The text of a cell (identifiers "listIndex" / "groupIndex" show the row number + 1, any
    /// other the name); "" outside the table.
    [[nodiscard]] std::string cellText(Table table, int row, std::string_view column) const;
    [[nodiscard]] const Buttons& buttons() const { return buttons_; }
    [[nodiscard]] const std::vector<std::string>& channelSetNames() const { return channelSetNames_; }
    /// The pop-up's selected item, -1 without items.
    [[nodiscard]] int channelSetIndex() const { return channelSetIndex_; }
    [[nodiscard]] int currentIndex() const { return currentIndex_; }
    [[nodiscard]] int selectedListRow() const { return listSelection_; }
    [[nodiscard]] int selectedGroupRow() const { return groupSelection_; }
    [[nodiscard]] const std::vector<int>& selectedGroupNoteRows() const { return groupNoteSelection_; }
    [[nodiscard]] ODNoteListPtr currentNoteList() const { return currentNoteList_.lock(); }
    [[nodiscard]] std::shared_ptr<NoteGroup> currentNoteGroup() const { return currentNoteGroup_.lock(); }

    // Selection changes (-1 or empty: none).
    void selectList(int row);
    void selectGroup(int row);
    void selectGroupNotes(std::vector<int> rows);
    /// An edit of a name cell of the list or group table.
    void setCellText(Table table, int row, const std::string& text);

    // Commands.
    void newNameSet();
    void deleteNameSet();
    void addGroup();
    void deleteGroup();
    void deleteNotesInGroup();
    /// Opens the note window of the list at `row` (the row clicked); when that row is not yet the
    /// current one, the window opens with the selection change that follows.
    void openNoteWindow(int row);
    /// The drum channel set pop-up: the set becomes current, "DrumChChanged" goes to the note
    /// windows (object: the device, payload: the 0-based channel), the choice is stored.
    void setChannelSet(int index);

    // Drag and drop.
    /// A drag of exactly the current row of the list table.
    [[nodiscard]] std::optional<DragData> writeListRows(const std::vector<int>& rows);
    [[nodiscard]] NoteDropOperation validateDrop(Table table, int row, NoteDropPosition position) const;
    bool acceptDrop(Table table, int row, NoteDropPosition position);

private:
    void changed();
    void markModified();
    void buildPopup();
    void clearGroups();
    [[nodiscard]] int currentChannel() const;
    void scrollTo(Table table, int row);
    bool dropListFromElsewhere();
    bool moveListTo(int row);
    bool dropNotesIntoGroup(int row);

    Context& context_;
    ODSynth& synth_;
    View view_;
    Buttons buttons_;
    std::vector<std::string> channelSetNames_;
    int channelSetIndex_ = -1;
    int currentIndex_ = -1;
    int listSelection_ = -1;
    int groupSelection_ = -1;
    std::vector<int> groupNoteSelection_;
    std::weak_ptr<ODNoteList> currentNoteList_;
    std::weak_ptr<NoteGroup> currentNoteGroup_;
    /// An Open that arrived before its row was selected.
    bool pendingNoteWindow_ = false;
    NotificationCenter::Subscription channelSetUpdate_;
    NotificationCenter::Subscription undoApplied_;
};

} // namespace ondrelle
