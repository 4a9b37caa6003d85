/*
 * Runs one window on a single note list: it shows the list's notes as rows, selects, plays, edits,
 * sorts and finds them, and takes part in drags. Rows are plain indexes into owner_->notes(), so
 * operations that move or remove notes must also renew or clear selection_, currentIndex_ and
 * currentNote_. An edit opens an undo step, changes the list, then calls changed() for the view
 * and markModified() for the device. Drags travel through the shared ODDragDictionary: writeRows()
 * fills it, and acceptDrop() either reorders this list or inserts notes and has the source window
 * delete its own.
 */
#include "editors/NoteWindowPresenter.h"

#include "editors/NoteListTabPresenter.h"
#include "midi/Audition.h"
#include "midi/GlobalPrefs.h"
#include "midi/RMIDIEndpoint.h"
#include "midi/RMIDIMsg.h"
#include "midi/SynthPrefs.h"
#include "model/ModelNotifications.h"
#include "model/ModelUndo.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODDragDictionary.h"
#include "model/ODNoteList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/StringExtensions.h"
#include "util/Unicode.h"

#include <algorithm>
#include <string>

namespace ondrelle {
namespace {

using NoteArray = std::vector<std::shared_ptr<Note>>;

// A note without a group sorts as if its group were called "ZZ".
std::string groupSortName(const Note& n) {
    auto g = n.group();
    return g ? g->name() : std::string("ZZ");
}

} // namespace

// The two callbacks given to listWatch_ are its test for whether the list still belongs to the
// device and its way to close the window. The device is taken from the list, so a null list leaves
// both synth_ and the title empty.
NoteWindowPresenter::NoteWindowPresenter(Context& context, ODNoteListPtr owner, int channel)
    : context_(context)
    , owner_(std::move(owner))
    , channel_(channel)
    , listWatch_(
          context.eventLoop(), [this] { return listInDocument(); },
          [this] {
              if (view_.close) view_.close();
          }) {
    synth_ = owner_ ? owner_->synth() : nullptr;
    if (owner_) title_ = owner_->name();
    // Registered without an object, so the callback does the filtering. A notification that names
    // no device, or a window that has none, passes the filter and the channel changes.
    drumCh_ =
        context_.notifications().addObserver(notifications::drumChChanged, [this](const Notification& n) {
            // The drum channel of one device is no business of another device's windows.
            if (n.object && synth_ && n.object != synth_) return;
            changeDrumCh(int(n.payload.toInt()));
        });
    undoApplied_ = context_.notifications().addObserver(
        notifications::undoApplied,
        [this](const Notification&) {
            // An undo can take the list out of the device, so the watch is asked before the window
            // state is renewed.
            if (synth_) listWatch_.check();
            if (owner_) title_ = owner_->name();
            // Undo may have put other notes at the same rows, so a remembered row number or
            // current note can no longer be relied on.
            selection_.clear();
            currentIndex_ = -1;
            currentNote_.reset();
            repeatVisible_ = false;
            changed();
        },
        synth_);
    // listInDocument() is false whenever synth_ is null, so list updates are watched only for a
    // window with a device.
    if (synth_)
        listsChanged_ = context_.notifications().addObserver(
            notifications::noteListUpdate, [this](const Notification&) { listWatch_.check(); }, synth_);
}

// acceptDrop() reads a null sender as a request for copies. The drag can therefore still land
// after this window has gone, as noteData holds shared pointers to the notes.
NoteWindowPresenter::~NoteWindowPresenter() {
    // A drag that outlives its window must not reach back into it.
    if (auto* dd = context_.find<ODDragDictionary>())
        if (auto* drag = dd->get<NoteDrag>(); drag && drag->sender == this) drag->sender = nullptr;
}

void NoteWindowPresenter::changed() {
    if (view_.changed) view_.changed();
}

// Leaves the dirty flag alone while the device is starting up, and does nothing for a window
// without a device.
void NoteWindowPresenter::markModified() {
    if (synth_ && !synth_->startingUp()) synth_->prefs().setSynthDirty(true);
}

void NoteWindowPresenter::setTitle(const std::string& title) {
    title_ = title;
    changed();
}

void NoteWindowPresenter::redraw() {
    changed();
}

// The argument is ignored. The call only tells the window that its rows may be different, so all
// state tied to row numbers is dropped and the title read again.
void NoteWindowPresenter::setNotes(const std::vector<std::shared_ptr<Note>>&) {
    // The window always shows the list's own notes, edited in place.
    currentIndex_ = -1;
    currentNote_.reset();
    selection_.clear();
    repeatVisible_ = false;
    if (owner_) title_ = owner_->name();
    changed();
}

void NoteWindowPresenter::bringToFront() {
    if (view_.bringToFront) view_.bringToFront();
}

void NoteWindowPresenter::raiseWindow() {
    if (view_.raiseWindow) view_.raiseWindow();
}

// A view that gives no isVisible callback counts as visible.
bool NoteWindowPresenter::isVisible() const {
    return view_.isVisible ? view_.isVisible() : true;
}

void NoteWindowPresenter::windowDidLoad() {
    if (owner_) title_ = owner_->name();
    changed();
}

// Makes this window's channel and device the current ones for the application. changeDrumCh() only
// stores its number, so a new channel is passed on here, the next time the window becomes main.
void NoteWindowPresenter::windowDidBecomeMain() {
    if (owner_) title_ = owner_->name();
    context_.instance<RMIDIThreadState>().setChannel(channel_);
    context_.instance<GlobalPrefs>().setActiveSynth(synth_);
    changed();
}

void NoteWindowPresenter::windowClosing() {
    listWatch_.windowClosed();
    if (owner_) owner_->closingWindow();
}

// Looks the list up by address. A list removed from its device counts as gone even though owner_
// still keeps the object alive.
bool NoteWindowPresenter::listInDocument() const {
    return owner_ && synth_ && synth_->indexOfNoteList(owner_.get()) != kODNotFound;
}

int NoteWindowPresenter::numberOfRows() const {
    return owner_ ? int(owner_->notesCount()) : 0;
}

std::vector<NoteWindowPresenter::Row> NoteWindowPresenter::rows() const {
    std::vector<Row> out;
    if (!owner_) return out;
    for (const auto& n : owner_->notes())
        out.push_back({std::to_string(n->midiNote()), n->name(), n->groupName()});
    return out;
}

std::string NoteWindowPresenter::cellText(int row, std::string_view column) const {
    // numberOfRows() is 0 without a list, so this test also guards the use of owner_ on the next
    // line.
    if (row < 0 || row >= numberOfRows()) return {};
    const Note& n = *owner_->notes()[std::size_t(row)];
    if (column == "midiNote") return std::to_string(n.midiNote());
    if (column == "name") return n.name();
    if (column == "groupID") return n.groupName();
    if (column == "ascii") return n.ascii();
    if (column == "groupDisplay") return n.groupDisplay();
    return {};
}

// A window without a device falls back to the synthPrefs() of GlobalPrefs; if that is null too,
// nothing is sent.
void NoteWindowPresenter::play(const Note& note) const {
    // To the window's own device (the one it was opened for); the MIDI layer holds every send
    // back while OD_midiOn is off.
    SynthPrefs* prefs = synth_ ? &synth_->prefs() : context_.instance<GlobalPrefs>().synthPrefs();
    if (prefs) Audition::sendNote(prefs->synthPort().get(), note.midiNote());
}

// Cleans the rows before storing them: in a list of 4 notes, {5, 2, 2, -1} becomes {2}. The lowest
// remaining row becomes the current one.
void NoteWindowPresenter::selectRows(std::vector<int> rows) {
    const int count = numberOfRows();
    std::erase_if(rows, [&](int r) { return r < 0 || r >= count; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    selection_ = std::move(rows);
    if (selection_.empty()) {
        // currentIndex_ and currentNote_ stay as they were, so repeat() can still play the last
        // current note after the selection is emptied.
        repeatVisible_ = false;
        changed();
        return;
    }
    repeatVisible_ = true;
    const int row = selection_.front();
    if (row != currentIndex_) {
        currentIndex_ = row;
        currentNote_ = owner_->notes()[std::size_t(row)];
    }
    changed();
    // Only a single selected row sounds; selecting several stays silent.
    if (selection_.size() == 1)
        if (auto note = currentNote_.lock()) play(*note);
}

void NoteWindowPresenter::setCellText(int row, std::string_view column, const std::string& text) {
    if (row < 0 || row >= numberOfRows()) return;
    Note& n = *owner_->notes()[std::size_t(row)];
    auto step = editStep(synth_, column == "name" ? "Rename Note" : "Change Note Number");
    if (column == "name") {
        if (n.name() == text) return;
        n.setName(text);
    } else if (column == "midiNote") {
        const int before = n.midiNote();
        n.setMidiNote(intValue(text));
        // Compares the number as the note stores it, not the typed text, so typing "36" over 36
        // neither marks the device modified nor redraws.
        if (n.midiNote() == before) return;
    } else {
        return;
    }
    markModified();
    changed();
}

void NoteWindowPresenter::newNote() {
    if (!owner_) return;
    const int c = numberOfRows();
    const int f = intValue(addFrom_);
    const int t = intValue(addTo_);
    // Note numbers outside the MIDI range would be clamped into duplicates of 0 or 127.
    if (f < 0 || f > 127 || t < 0 || t > 127) return;
    // c is the count before the addition. From 36 to 47 with 100 notes gives 111 and passes,
    // making 112 notes; with 117 notes it gives 128 and is refused.
    if (t - f + c < 0 || t - f + c > 127) return;
    // A reversed range such as 40 to 38 counts as 0, since -1 converted to size_t would become a
    // huge number.
    auto step =
        editStep(synth_, undo::countedName("New", std::size_t(t >= f ? t - f + 1 : 0), "Note", "Notes"));
    NoteArray added;
    for (int n = f; n <= t; ++n)
        added.push_back(std::make_shared<Note>(n, "*"));
    if (!added.empty()) owner_->setNotes(added);
    changed();
    selectRows({0});
    if (view_.scrollToRow) view_.scrollToRow(0);
    markModified();
}

void NoteWindowPresenter::deleteNotes() {
    if (selection_.empty()) return;
    removeIndexedNotes(selection_);
}

// Called by deleteNotes() for this window's selection and by another window's acceptDrop() once it
// has taken over moved notes.
void NoteWindowPresenter::removeIndexedNotes(const std::vector<int>& rows) {
    if (!owner_) return;
    auto step = editStep(synth_, undo::countedName("Delete", rows.size(), "Note", "Notes"));
    // rows may be selection_ itself, as deleteNotes() passes it by reference, so it must be read
    // out in full before selection_ is cleared below.
    std::vector<std::size_t> indexes;
    for (int r : rows)
        if (r >= 0) indexes.push_back(std::size_t(r));
    owner_->removeNotesAtIndexes(indexes);
    currentIndex_ = -1;
    currentNote_.reset();
    selection_.clear();
    repeatVisible_ = false;
    changed();
    markModified();
}

// Empty search text or no match clears the selection. A single match is also played, because the
// result goes through selectRows().
void NoteWindowPresenter::findNotes() {
    std::vector<int> matches;
    if (owner_ && !findText_.empty()) {
        const auto& notes = owner_->notes();
        for (std::size_t i = 0; i < notes.size(); ++i)
            if (caseInsensitiveContains(notes[i]->name(), findText_)) matches.push_back(int(i));
    }
    selectRows(std::move(matches));
}

void NoteWindowPresenter::repeat() {
    if (auto note = currentNote_.lock()) play(*note);
}

void NoteWindowPresenter::headerClicked(std::string_view column) {
    if (!owner_) return;
    // Sorts a copy, so an unknown column can return before an undo step is opened. The sorts are
    // stable: clicking the name column and then the group column leaves the names in order within
    // each group.
    NoteArray sorted = owner_->notes();
    if (column == "name") {
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return caseInsensitiveCompare(a->name(), b->name()) < 0;
        });
    } else if (column == "midiNote") {
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a->midiNote() < b->midiNote(); });
    } else if (column == "groupID") {
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return caseInsensitiveCompare(groupSortName(*a), groupSortName(*b)) < 0;
        });
    } else {
        return;
    }
    auto step = editStep(synth_, "Sort Notes");
    owner_->reorderNotes(sorted);
    // The rows moved under the selection; the current note stays the one it was.
    if (auto note = currentNote_.lock()) {
        const auto& notes = owner_->notes();
        const auto it = std::find(notes.begin(), notes.end(), note);
        currentIndex_ = it == notes.end() ? -1 : int(it - notes.begin());
    }
    selection_.clear();
    repeatVisible_ = false;
    changed();
    markModified();
}

// Channels are 0-based, so 16 or more becomes 15 and a negative number becomes 0.
void NoteWindowPresenter::changeDrumCh(int channel) {
    channel_ = std::clamp(channel, 0, 15);
}

// Invalid rows are dropped, and no drag begins if none is left. The whole note array is stored
// with the rows because they index that snapshot, whatever happens to the list during the drag.
bool NoteWindowPresenter::writeRows(const std::vector<int>& rows, bool optionKey) {
    std::vector<int> valid;
    for (int r : rows)
        if (r >= 0 && r < numberOfRows()) valid.push_back(r);
    if (valid.empty()) return false;
    auto& dd = context_.instance<ODDragDictionary>();
    NoteDrag drag;
    drag.rows = valid;
    drag.sender = this;
    drag.noteData = owner_->notes();
    drag.optionDrag = optionKey;
    dd.begin(std::move(drag));
    return true;
}

NoteDropOperation NoteWindowPresenter::validateDrop(int row, NoteDropPosition position) const {
    // A row equal to the count is allowed and means a drop after the last note.
    if (!owner_ || position != NoteDropPosition::Above || row < 0 || row > numberOfRows())
        return NoteDropOperation::None;
    const auto& dd = context_.instance<ODDragDictionary>();
    const auto* drag = dd.get<NoteDrag>();
    if (!drag) return NoteDropOperation::None;
    if (drag->sender == this) return NoteDropOperation::Move;
    // Counts each dragged row as an addition, although acceptDrop() skips notes the list already
    // holds. A move within the window adds nothing and needs no such test.
    return owner_->notesCount() + drag->rows.size() <= kMaxNotes ? NoteDropOperation::Copy
                                                                 : NoteDropOperation::None;
}

// Unlike selectRows(), this neither plays a note nor calls changed(); acceptDrop() does the
// latter. With a count of 0 nothing is selected, but the note at first, if there is one, becomes
// current.
void NoteWindowPresenter::selectAfterDrop(int first, int count) {
    std::vector<int> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(first + i);
    selection_ = rows;
    repeatVisible_ = !rows.empty();
    currentIndex_ = first;
    currentNote_.reset();
    if (first >= 0 && first < numberOfRows())
        currentNote_ = owner_->notes()[std::size_t(first)];
    else
        currentIndex_ = -1;
}

// Without a list or a drag there is nothing to do, yet the dictionary is emptied and the answer is
// true. A position other than Above is refused and leaves the drag in place.
bool NoteWindowPresenter::acceptDrop(int row, NoteDropPosition position) {
    auto& dd = context_.instance<ODDragDictionary>();
    const auto* drag = dd.get<NoteDrag>();
    if (!owner_ || !drag) {
        dd.reset();
        return true;
    }
    if (position != NoteDropPosition::Above) return false;
    const NoteArray noteData = drag->noteData;
    const std::vector<int> dragRows = drag->rows;
    auto step = editStep(synth_, "Drop Notes");

    NoteDragSource* sender = drag->sender;
    const bool optionDrag = drag->optionDrag;

    // The dragged notes in the order of the dragged rows.
    NoteArray dragged;
    // Runs parallel to dragged: entry i is the source row of dragged[i], needed later to tell the
    // sender what to remove.
    std::vector<int> draggedRows;
    for (int r : dragRows)
        if (r >= 0 && std::size_t(r) < noteData.size()) {
            dragged.push_back(noteData[std::size_t(r)]);
            draggedRows.push_back(r);
        }
    selection_.clear();
    row = std::clamp(row, 0, numberOfRows());

    if (sender == this) {
        // Within the window: the block leaves its place and lands at the drop row, less the
        // dragged rows that were above it.
        const auto& notes = owner_->notes();
        NoteArray rest;
        int above = 0;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            // Notes are matched by object and not by row, so the right ones are lifted out even if
            // the list was reordered since the drag began.
            if (std::find(dragged.begin(), dragged.end(), notes[i]) != dragged.end()) {
                if (int(i) < row) ++above;
                continue;
            }
            rest.push_back(notes[i]);
        }
        // With A B C D E, dragging B and C to row 4 gives above = 2 and rest = A D E, so the block
        // goes in at 2: A D B C E.
        const int at = std::clamp(row - above, 0, int(rest.size()));
        NoteArray order = rest;
        order.insert(order.begin() + at, dragged.begin(), dragged.end());
        owner_->reorderNotes(order);
        selectAfterDrop(at, int(dragged.size()));
    } else {
        // From another window: a move hands the note records over, an option-drag (or a drag
        // whose window has gone) leaves the source as it is and puts copies here.
        const bool move = sender && !optionDrag;
        std::vector<int> landed;
        int at = row;
        for (std::size_t i = 0; i < dragged.size(); ++i) {
            const auto& n = dragged[i];
            // Held means the same object or an equal number and name. The test reads the growing
            // list, so two equal notes in one drag are inserted once.
            const bool held = std::any_of(owner_->notes().begin(), owner_->notes().end(), [&](const auto& o) {
                return o == n || (o->midiNote() == n->midiNote() && o->name() == n->name());
            });
            if (held) {
                // A note already held here counts as landed, so a move still removes it from the
                // source.
                landed.push_back(draggedRows[i]);
                continue;
            }
            // Notes not reached when the list is full are missing from landed and so stay in the
            // source.
            if (owner_->notesCount() >= kMaxNotes) break;
            // at advances only on an insertion, which keeps the block together and makes at - row
            // the number inserted. Dropping three notes at row 3 with one already held ends at 5
            // and selects rows 3 and 4.
            owner_->insertNoteAtIndex(move ? n : n->copy(), std::size_t(at++));
            landed.push_back(draggedRows[i]);
        }
        selectAfterDrop(row, at - row);
        // Removed in one call after the loop, because taking rows out one by one would shift the
        // later row numbers.
        if (move && !landed.empty()) sender->removeIndexedNotes(landed);
    }
    changed();
    markModified();
    // drag points into the dictionary, so it is emptied only after the last use.
    dd.reset();
    return true;
}

std::shared_ptr<NoteWindowPort> NoteWindowPresenterFactory::makeNoteWindow(const ODNoteListPtr& list,
                                                                           int channel) {
    if (!list) return nullptr;
    auto controller = std::make_shared<NoteWindowPresenter>(context_, list, channel);
    // Without a present_ callback the window counts as presented; if the callback returns false,
    // the caller gets null. windowDidLoad() comes afterwards, so a view attached during
    // presentation receives the first changed().
    if (present_ && !present_(controller)) return nullptr;
    controller->windowDidLoad();
    return controller;
}

} // namespace ondrelle
