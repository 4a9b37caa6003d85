#pragma once
#include "model/NoteWindowPort.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

class Note;
class NoteGroup;
class ODNoteList;
class ODSynth;

/// What a note name list needs of the patches that use it. `ODPatch` implements it; the list
/// holds its subscribers weakly, so patch and list never own each other in a cycle.
class NoteListSubscriber {
public:
    virtual ~NoteListSubscriber() = default;
    /// Sends the subscriber's bank select and program change to the list's device.
    virtual void sendPatchChange(ODNoteList* list) = 0;
    /// The list is being deleted: the subscriber drops it when it is its list (or when null).
    virtual void removeNoteList(ODNoteList* list) = 0;
};

/// A note name list: named notes of a drum kit or split patch, optionally in groups. Always held
/// by `std::shared_ptr` (the device, the patches that use it, a copy in progress).
///
/// Invariant: every note of a group is also in `notes` (the same object) and has that group as
/// its group; a note of `notes` without group is ungrouped.
class ODNoteList : public std::enable_shared_from_this<ODNoteList> {
public:
    using Operation = void (NoteListSubscriber::*)(ODNoteList*);
    using Task = std::function<void(NoteListSubscriber&, ODNoteList*)>;

    ODNoteList() = default;
    explicit ODNoteList(std::string name)
        : name_(std::move(name)) {}
    ~ODNoteList();
    ODNoteList(const ODNoteList&) = delete;
    ODNoteList& operator=(const ODNoteList&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    /// Ignores an equal value; marks the device edited; retitles an open note window.
    void setName(std::string name);

    [[nodiscard]] const std::vector<std::shared_ptr<Note>>& notes() const { return notes_; }
    [[nodiscard]] const std::vector<std::shared_ptr<NoteGroup>>& groups() const { return noteGroups_; }
    [[nodiscard]] std::size_t notesCount() const { return notes_.size(); }
    [[nodiscard]] std::size_t groupCount() const { return noteGroups_.size(); }

    /// Append / remove one note; mark the device edited. A removed note also leaves its group
    /// when that group is one of this list's.
    void addNote(const std::shared_ptr<Note>& note);
    void removeNote(const std::shared_ptr<Note>& note);
    /// Appends the notes (it does not replace); marks the device edited.
    void setNotes(const std::vector<std::shared_ptr<Note>>& notes);
    /// Whether the list holds this very note.
    [[nodiscard]] bool containsNote(const Note* note) const;
    /// Inserts the note before `index` (an index at or past the end appends); marks the device
    /// edited. Null is ignored.
    void insertNoteAtIndex(const std::shared_ptr<Note>& note, std::size_t index);
    /// Removes the notes at those rows, highest first, as `removeNote` does (a removed note leaves
    /// its group); rows past the end are ignored. Marks the device edited once.
    void removeNotesAtIndexes(const std::vector<std::size_t>& rows);
    /// Puts the notes in the given order, groups untouched. Refused (false, nothing changes)
    /// unless `order` holds exactly the list's notes.
    bool reorderNotes(const std::vector<std::shared_ptr<Note>>& order);

    /// Append / remove one group; mark the device edited. A removed group's notes stay in the list,
    /// ungrouped.
    void addNoteGroup(const std::shared_ptr<NoteGroup>& group);
    void removeNoteGroup(const std::shared_ptr<NoteGroup>& group);
    /// Appends a new empty group and returns it; marks the device edited.
    std::shared_ptr<NoteGroup> newNoteGroup();
    [[nodiscard]] std::string groupNameForNote(const Note& note) const;

    [[nodiscard]] std::int32_t index() const { return index_; }
    void setIndex(std::int32_t index) { index_ = index; }
    /// The device that holds the list (set by the device's `addNoteList`); not owned. The list's
    /// notes and groups reach their device through it, and its subscribers are told through its
    /// context (a list without a device in a context tells nobody and opens no window).
    [[nodiscard]] ODSynth* synth() const { return synth_; }
    void setSynth(ODSynth* synth) { synth_ = synth; }

    /// The patches that use the list; no duplicates, held weakly.
    [[nodiscard]] std::vector<std::shared_ptr<NoteListSubscriber>> subscribers() const;
    /// Ignores null and a subscriber already present.
    void addSubscriber(const std::weak_ptr<NoteListSubscriber>& subscriber);
    /// Removes it; safe to call from the subscriber's destructor.
    void removeSubscriber(const NoteListSubscriber* subscriber);
    [[nodiscard]] std::size_t subscriberCount() const;
    /// Schedules `op` with this list for every subscriber on the next turn of the event loop.
    void notifySubscribers(Operation op);
    /// The same with an operation of a subscriber class (`&ODPatch::removeNoteList`); subscribers
    /// of other classes are passed over.
    template <class T>
    requires(std::derived_from<T, NoteListSubscriber> &&
             !std::same_as<T, NoteListSubscriber>) void notifySubscribers(void (T::*op)(ODNoteList*)) {
        if (!op) return;
        notifyEach([op](NoteListSubscriber& s, ODNoteList* list) {
            if (auto* t = dynamic_cast<T*>(&s)) (t->*op)(list);
        });
    }
    /// Schedules `task` for every subscriber on the next turn of the event loop.
    void notifyEach(Task task);
    /// While MIDI output is on: every patch that uses the list sends its patch change to the
    /// list's device (next turn).
    void transmit();

    /// Opens the note window for the channel (0-based) unless it is open, then brings it to the
    /// front. Does nothing when no window ports are installed.
    void showWindowWithChannel(int channel);
    void moveWindowToFront();
    /// Sent by the note window when it closes.
    void closingWindow();
    [[nodiscard]] bool openWindow() const { return openWindow_; }
    [[nodiscard]] std::shared_ptr<NoteWindowPort> window() const { return nw_.lock(); }

    /// A new list with the same name, groups and notes (copies), group membership kept; no
    /// subscribers, no window, no device.
    [[nodiscard]] std::shared_ptr<ODNoteList> copy() const;

private:
    friend struct ModelUndo;
    friend struct ModelUndoStates;
    struct Subscriber {
        const NoteListSubscriber* key;
        std::weak_ptr<NoteListSubscriber> ref;
    };
    void markEdited() const;
    /// The note's back reference names this list / no longer names it.
    void adopt(Note& note);
    void release(Note& note);
    /// After the notes and groups were put back by undo: those that left forget the list, those
    /// held now name it.
    void relink(const std::vector<std::shared_ptr<Note>>& before,
                const std::vector<std::shared_ptr<NoteGroup>>& groupsBefore);

    std::string name_;
    std::vector<std::shared_ptr<Note>> notes_;
    std::vector<std::shared_ptr<NoteGroup>> noteGroups_;
    std::int32_t index_ = 0;
    ODSynth* synth_ = nullptr;
    std::weak_ptr<NoteWindowPort> nw_;
    std::vector<Subscriber> subscribers_;
    bool openWindow_ = false;
};

} // namespace ondrelle
