#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace ondrelle::undo {

/// One reversible primitive change of an edit: it holds the state of one object (or one entry)
/// from before the edit. `swap` exchanges that state with the object's present one, so the same
/// record serves undo and redo and nothing is stored twice.
class Change {
public:
    virtual ~Change() = default;
    virtual void swap() = 0;
    /// About how much memory the record holds, for the history's accounting.
    [[nodiscard]] virtual std::size_t bytes() const = 0;
};

/// The recording of the edit in progress on this thread. The model's mutation points ask for it
/// and record the state of an object before its first change in the edit; outside an edit (a read,
/// the repair after reading, an undo itself) there is none and nothing is recorded.
class Recorder {
public:
    /// The recording in progress, or null.
    [[nodiscard]] static Recorder* open();

    /// True the first time `key` is seen in this recording: the caller then records the object.
    [[nodiscard]] bool firstTouch(const void* key);
    void add(std::unique_ptr<Change> change);
    /// Records the object's state with `make()` the first time it is touched in this recording.
    template <class Make> void touch(const void* key, Make&& make) {
        if (firstTouch(key))
            if (auto c = make()) add(std::move(c));
    }

private:
    friend class Transaction;
    std::vector<std::unique_ptr<Change>> changes_;
    std::unordered_set<const void*> touched_;
};

/// A document's history of edits: each user-level edit is one command of primitive changes,
/// named for the Edit menu. A limit bounds how many commands are kept (the oldest go first).
/// The history knows the position at which the document was last saved.
class UndoHistory {
public:
    UndoHistory();
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    [[nodiscard]] bool canUndo() const { return position_ > 0; }
    [[nodiscard]] bool canRedo() const { return position_ < commands_.size(); }
    /// The name of the command Undo takes back / Redo does again; "" when none.
    [[nodiscard]] std::string undoName() const;
    [[nodiscard]] std::string redoName() const;
    /// The menu titles: "Undo Rename Patch", or "Undo" when there is nothing to undo.
    [[nodiscard]] std::string undoTitle() const;
    [[nodiscard]] std::string redoTitle() const;

    /// Takes back / does again one command; false when there is none (or an edit is being recorded).
    bool undo();
    bool redo();

    /// At most this many commands are kept (at least 1); older ones are dropped at once.
    void setLimit(std::size_t limit);
    [[nodiscard]] std::size_t limit() const { return limit_; }
    [[nodiscard]] std::size_t count() const { return commands_.size(); }
    /// Drops every command (the saved point is kept only when it was the present position).
    void clear();

    /// The document was saved at the present position.
    void markSaved();
    /// The document changed outside the history (an edit that is no command): no position of the
    /// history is the saved one any more.
    void forgetSavedPoint();
    [[nodiscard]] bool atSavedPoint() const;

    /// Whether an edit is being recorded or a command is being applied on this history.
    [[nodiscard]] bool busy() const { return recording_ || applying_; }

    /// Called after an undo or redo has changed the model (the owner brings derived state and the
    /// windows up to date).
    void setAppliedHandler(std::function<void()> fn) { applied_ = std::move(fn); }
    /// Called whenever what the history offers changes (a command added, undone, redone, dropped,
    /// the saved point moved): menus and the edited state follow it.
    void setChangedHandler(std::function<void()> fn) { changed_ = std::move(fn); }

    /// About how much memory the kept commands hold.
    [[nodiscard]] std::size_t bytes() const;

private:
    friend class Transaction;
    struct Command {
        std::string name;
        std::vector<std::unique_ptr<Change>> changes;
    };
    void commit(std::string name, std::vector<std::unique_ptr<Change>> changes);
    /// Adds to the last command when it is the one undo would take back; else a new command.
    void addToLast(std::string name, std::vector<std::unique_ptr<Change>> changes);
    void trim();
    void changed();

    std::vector<Command> commands_;
    std::size_t position_ = 0; // commands before it are done
    static constexpr std::size_t kNoSavedPoint = static_cast<std::size_t>(-1);
    std::size_t saved_ = 0;
    std::size_t limit_ = 200;
    bool recording_ = false;
    bool applying_ = false;
    std::function<void()> applied_;
    std::function<void()> changed_;
};

/// One user-level edit: while it lives, the model's changes are recorded; when it ends, they
/// become one command of the history (nothing when nothing changed). A transaction opened while
/// another is open joins it, so a command that calls another stays one step. With a null history
/// nothing is recorded.
class Transaction {
public:
    /// A new command, or more changes for the last one (the end of an edit that has a step of its
    /// own afterwards, as a table sorting itself once a cell edit ends).
    enum class Mode { NewCommand, AddToLast };

    Transaction(UndoHistory* history, std::string name, Mode mode = Mode::NewCommand);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// Renames the command (when the name is known only after the edit, "Paste 12 Names").
    void setName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] bool recording() const { return recorder_ != nullptr; }

private:
    UndoHistory* history_ = nullptr;
    std::unique_ptr<Recorder> recorder_; // null when joining an open recording
    Recorder* previous_ = nullptr;
    std::string name_;
    Mode mode_ = Mode::NewCommand;
};

/// "Delete 3 Banks", "Paste 1,000 Names", "Delete Bank": the verb, then the count with thousands
/// separators and the plural noun, or the singular noun alone for one.
[[nodiscard]] std::string countedName(const std::string& verb, std::size_t count, const std::string& singular,
                                      const std::string& plural);

} // namespace ondrelle::undo
