/*
 * Records edits as commands of swappable changes and moves a position back and forth over them. A
 * Transaction puts its Recorder into the thread-local tOpen, the model adds changes to it, and the
 * destructor hands them to commit or addToLast. Undo and redo swap the changes of one command with
 * recording suspended. Commands before position_ are done and those from it on can be redone;
 * saved_ counts on the same scale, so code that drops commands has to adjust both.
 */
#include "undo/UndoHistory.h"

#include <algorithm>
#include <utility>

namespace ondrelle::undo {

namespace {
// One edit is recorded at a time per thread; the model's mutation points find it here.
thread_local Recorder* tOpen = nullptr;

// Undo and redo must not be recorded, whatever they call.
class Suspend {
public:
    // With tOpen null, Recorder::open answers null and the model records nothing; the destructor
    // puts the former recorder back.
    Suspend()
        : saved_(std::exchange(tOpen, nullptr)) {}
    ~Suspend() { tOpen = saved_; }
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;

private:
    Recorder* saved_;
};
} // namespace

Recorder* Recorder::open() {
    return tOpen;
}

bool Recorder::firstTouch(const void* key) {
    // The second member is true only for a new key, so later touches in the same edit keep the
    // first recorded state, the one from before the edit.
    return touched_.insert(key).second;
}

void Recorder::add(std::unique_ptr<Change> change) {
    if (change) changes_.push_back(std::move(change));
}

UndoHistory::UndoHistory() = default;
UndoHistory::~UndoHistory() = default;

std::string UndoHistory::undoName() const {
    return canUndo() ? commands_[position_ - 1].name : std::string();
}
std::string UndoHistory::redoName() const {
    return canRedo() ? commands_[position_].name : std::string();
}

std::string UndoHistory::undoTitle() const {
    const std::string n = undoName();
    return n.empty() ? "Undo" : "Undo " + n;
}

std::string UndoHistory::redoTitle() const {
    const std::string n = redoName();
    return n.empty() ? "Redo" : "Redo " + n;
}

bool UndoHistory::undo() {
    if (!canUndo() || busy()) return false;
    {
        Suspend off;
        applying_ = true;
        auto& changes = commands_[position_ - 1].changes;
        // Later changes were made on top of earlier ones: take them back first.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            (*it)->swap();
        --position_;
        // Runs while applying_ is set and tOpen is null: model changes made by the handler are not
        // recorded, and an undo or redo called from it returns false.
        if (applied_) applied_();
        applying_ = false;
    }
    // Called after the block, so the handler finds busy() false and recording possible again.
    changed();
    return true;
}

bool UndoHistory::redo() {
    if (!canRedo() || busy()) return false;
    {
        Suspend off;
        applying_ = true;
        // Redo goes in recording order, the reverse of undo, since later changes build on earlier
        // ones.
        for (auto& c : commands_[position_].changes)
            c->swap();
        ++position_;
        if (applied_) applied_();
        applying_ = false;
    }
    changed();
    return true;
}

void UndoHistory::setLimit(std::size_t limit) {
    limit_ = std::max<std::size_t>(limit, 1);
    if (commands_.size() > limit_) {
        trim();
        changed();
    }
}

void UndoHistory::clear() {
    // Only position 0 exists once the commands are gone, so the saved point either moves there
    // with the present state or becomes unreachable.
    saved_ = saved_ == position_ ? 0 : kNoSavedPoint;
    commands_.clear();
    position_ = 0;
    changed();
}

void UndoHistory::markSaved() {
    saved_ = position_;
    changed();
}

void UndoHistory::forgetSavedPoint() {
    if (saved_ == kNoSavedPoint) return;
    saved_ = kNoSavedPoint;
    changed();
}

bool UndoHistory::atSavedPoint() const {
    return saved_ == position_;
}

std::size_t UndoHistory::bytes() const {
    std::size_t n = commands_.capacity() * sizeof(Command);
    for (const auto& c : commands_) {
        n += c.name.capacity() + c.changes.capacity() * sizeof(void*);
        for (const auto& ch : c.changes)
            n += ch->bytes();
    }
    return n;
}

void UndoHistory::commit(std::string name, std::vector<std::unique_ptr<Change>> changes) {
    // A new edit ends the commands that were undone; a saved point among them is out of reach.
    if (saved_ != kNoSavedPoint && saved_ > position_) saved_ = kNoSavedPoint;
    commands_.erase(commands_.begin() + std::ptrdiff_t(position_), commands_.end());
    changes.shrink_to_fit();
    commands_.push_back(Command{std::move(name), std::move(changes)});
    ++position_;
    trim();
    changed();
}

void UndoHistory::addToLast(std::string name, std::vector<std::unique_ptr<Change>> changes) {
    // Extending needs a last command that undo would take back next; otherwise the changes become
    // a command of their own, and commit drops the undone ones.
    if (!canUndo() || canRedo()) {
        commit(std::move(name), std::move(changes));
        return;
    }
    auto& last = commands_[position_ - 1].changes;
    for (auto& c : changes)
        last.push_back(std::move(c));
    // The state the last command leads to is not the saved one any more.
    if (saved_ == position_) saved_ = kNoSavedPoint;
    changed();
}

void UndoHistory::trim() {
    if (commands_.size() <= limit_) return;
    const std::size_t drop = commands_.size() - limit_;
    commands_.erase(commands_.begin(), commands_.begin() + std::ptrdiff_t(drop));
    position_ = position_ > drop ? position_ - drop : 0;
    // Positions shift down by the number of dropped commands. With 201 commands and a limit of
    // 200, drop is 1: a saved point at 5 becomes 4, while one at 0 lies before the oldest kept
    // command and is given up.
    if (saved_ != kNoSavedPoint) saved_ = saved_ >= drop ? saved_ - drop : kNoSavedPoint;
}

void UndoHistory::changed() {
    if (changed_) changed_();
}

Transaction::Transaction(UndoHistory* history, std::string name, Mode mode)
    : name_(std::move(name))
    , mode_(mode) {
    // Joining: an edit in progress (of this history or another) takes this one's changes.
    if (!history || tOpen || history->busy()) return;
    history_ = history;
    recorder_ = std::make_unique<Recorder>();
    previous_ = std::exchange(tOpen, recorder_.get());
    history_->recording_ = true;
}

Transaction::~Transaction() {
    if (!recorder_) return;
    // Recording ends before the changes are handed over, because commit and addToLast call the
    // changed handler, which may ask busy() or start an undo.
    tOpen = previous_;
    history_->recording_ = false;
    // An edit without changes leaves the history alone, so undone commands can still be redone.
    if (recorder_->changes_.empty()) return;
    if (mode_ == Mode::AddToLast)
        history_->addToLast(std::move(name_), std::move(recorder_->changes_));
    else
        history_->commit(std::move(name_), std::move(recorder_->changes_));
}

std::string countedName(const std::string& verb, std::size_t count, const std::string& singular,
                        const std::string& plural) {
    if (count == 1) return verb + " " + singular;
    std::string digits = std::to_string(count), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the number of digits left is a multiple of three: for
        // 1000, at i = 1 three are left, giving "1,000".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return verb + " " + grouped + " " + plural;
}

} // namespace ondrelle::undo
