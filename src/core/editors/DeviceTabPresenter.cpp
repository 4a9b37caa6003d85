/*
 * Presents one synth's modes, the channel sets of the selected mode and that set's channels and
 * note list. The selected mode decides chSets_, the selected set comes from there, and the button
 * states and field texts are derived from both, so updates run in that order: rebuildTables(), set
 * selection, modeStateChanged(), displayChannels(), changed(). Edits check their input, open an
 * undo step, change the model, mark the synth dirty and then update what is shown. Row numbers
 * from the view index the synth's modes or the chSets_ snapshot, which must be rebuilt whenever
 * sets come or go.
 */
#include "editors/DeviceTabPresenter.h"

#include "devicedb/ODDeviceDB.h"
#include "editors/CNSSheetPresenter.h"
#include "editors/ReassignCSSheetPresenter.h"
#include "midi/SynthPrefs.h"
#include "model/MIDIBlock.h"
#include "model/ModelNotifications.h"
#include "model/ModelUndo.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "ui/WindowPorts.h"
#include "util/Log.h"
#include "util/StringExtensions.h"

#include <algorithm>
#include <cctype>

namespace ondrelle {

DeviceTabPresenter::DeviceTabPresenter(Context& context, ODSynth& synth)
    : context_(context)
    , synth_(synth)
    , patchLists_(context, synth) {
    // Undo may take away the selected mode or set: show the device as it now is.
    undoApplied_ = context_.notifications().addObserver(
        notifications::undoApplied,
        [this](const Notification&) {
            // If the selected mode is no longer in the synth, the first one takes its place;
            // refresh() then selects that mode's first set.
            if (synth_.indexOfMode(selectedMode_.lock().get()) == kODNotFound)
                selectedMode_ = synth_.objectInModesAtIndex(0);
            refresh();
        },
        &synth_);
}

DeviceTabPresenter::~DeviceTabPresenter() {
    // The synth's pointer is cleared only if it still points here, so another presenter that has
    // taken over stays registered.
    if (synth_.gui() == this) synth_.setGUI(nullptr);
}

void DeviceTabPresenter::layoutLoaded() {
    selectedMode_.reset();
    selectedChannelSet_.reset();
    // This only sets the message and title; editMiddev() asks the database again when it has to
    // choose a window.
    if (context_.instance<ODDeviceDB>().hasDuplicates()) {
        dupMsg_ = true;
        middevTitle_ = kShowDuplicatesTitle;
    }
    // initGui
    selectedMode_ = synth_.objectInModesAtIndex(0);
    mfg_ = synth_.manufacturer();
    model_ = synth_.model();
    refresh();
}

void DeviceTabPresenter::changed() {
    if (view_.changed) view_.changed();
}

void DeviceTabPresenter::markModified() {
    if (!synth_.startingUp()) synth_.prefs().setSynthDirty(true);
}

std::vector<ODChannelSetPtr> DeviceTabPresenter::setsOfMode(const ODModePtr& mode) const {
    std::vector<ODChannelSetPtr> sets;
    if (!mode) return sets;
    // Sets that hold channel slots come first, in the mode's order, followed by those without a
    // slot in the synth's order. This is also the row order of the set table.
    sets = mode->channelNameSets();
    // A set of the mode that lost its channels holds no slot, but it is still the mode's.
    for (const auto& s : synth_.channelSets())
        if (s->mode() == mode && std::find(sets.begin(), sets.end(), s) == sets.end()) sets.push_back(s);
    return sets;
}

int DeviceTabPresenter::selectedModeRow() const {
    auto m = selectedMode();
    if (!m) return -1;
    const auto i = synth_.indexOfMode(m.get());
    return i == kODNotFound ? -1 : int(i);
}

int DeviceTabPresenter::selectedChSetRow() const {
    auto s = selectedChannelSet();
    if (!s) return -1;
    // The row is a position in chSets_, not in the synth's own list of sets, which also holds the
    // sets of other modes.
    auto it = std::find(chSets_.begin(), chSets_.end(), s);
    return it == chSets_.end() ? -1 : int(it - chSets_.begin());
}

void DeviceTabPresenter::rebuildTables() {
    modeNames_.clear();
    for (const auto& m : synth_.modes())
        modeNames_.push_back(m->name());
    // A mode that is gone is never left selected.
    if (auto m = selectedMode(); m && synth_.indexOfMode(m.get()) == kODNotFound) selectedMode_.reset();
    // The set selection is not touched here, so a caller that changed the mode must pick a set
    // from the new chSets_ itself.
    chSets_ = setsOfMode(selectedMode());
    chSetNames_.clear();
    for (const auto& s : chSets_)
        chSetNames_.push_back(s->name());
}

// Reads chSets_ and both selections, so it has to run after they are up to date.
void DeviceTabPresenter::modeStateChanged() {
    auto m = selectedMode();
    if (m) {
        buttons_.deleteMode = synth_.countOfModes() > 1;
        sysex_ = m->midiInitialization().blockGui();
        buttons_.transmitBtn = !sysex_.empty();
        // The last set of a mode cannot be deleted; deleteChSet() repeats this test.
        buttons_.deleteChSet = chSets_.size() > 1 && selectedChannelSet();
        // Without a free channel there is nothing a new set could be on.
        addMsg_ = m->availableChannels().allOff();
        buttons_.addChSet = !addMsg_;
    } else {
        buttons_.deleteMode = buttons_.transmitBtn = buttons_.deleteChSet = false;
        sysex_.clear();
        addMsg_ = false;
        buttons_.addChSet = false;
    }
}

void DeviceTabPresenter::displayChannels() {
    auto s = selectedChannelSet();
    noteListChoices_ = {"None"};
    for (const auto& list : synth_.noteLists())
        noteListChoices_.push_back(list->name());
    chSetNoteListRow_ = -1;
    if (!s) {
        activeChs_.clear();
        midiChannel_.clear();
        return;
    }
    // Row 0 is "None", so note list i is shown at row i + 1; a list the synth does not hold also
    // shows as "None". With no set selected the row is -1.
    chSetNoteListRow_ = 0;
    if (s->noteList())
        if (const auto i = synth_.indexOfNoteList(s->noteList().get()); i != kODNotFound)
            chSetNoteListRow_ = int(i) + 1;
    activeChs_ = s->channels().onChannelString();
    const auto c = s->midiChannel();
    // A channel outside 1 to 16 is shown as an empty field.
    midiChannel_ = c >= 1 && c <= 16 ? std::to_string(c) : "";
}

// Keeps the selected mode if it still exists, but moves the set selection to the first set. Use
// rebuildTables() alone, as the renames do, where the selected set must stay.
void DeviceTabPresenter::refresh() {
    rebuildTables();
    selectedChannelSet_ = chSets_.empty() ? nullptr : chSets_.front();
    modeStateChanged();
    displayChannels();
    changed();
}

void DeviceTabPresenter::selectModeRow(int row) {
    // A negative row is turned into the mode count, one past the last index, instead of being cast
    // to a huge unsigned number. Without a mode the tables of sets end up empty and the buttons
    // off.
    auto mode = synth_.objectInModesAtIndex(row < 0 ? synth_.countOfModes() : std::size_t(row));
    selectedMode_ = mode;
    rebuildTables();
    selectedChannelSet_ = chSets_.empty() ? nullptr : chSets_.front();
    modeStateChanged();
    displayChannels();
    changed();
}

// The mode stays the same, so chSets_ is still right and only the state that depends on the set is
// derived again. A row outside the table clears the selection.
void DeviceTabPresenter::selectChSetRow(int row) {
    if (row >= 0 && std::size_t(row) < chSets_.size())
        selectedChannelSet_ = chSets_[std::size_t(row)];
    else
        selectedChannelSet_.reset();
    modeStateChanged();
    displayChannels();
    changed();
}

void DeviceTabPresenter::renameMode(int row, const std::string& name) {
    auto mode = synth_.objectInModesAtIndex(row < 0 ? synth_.countOfModes() : std::size_t(row));
    // An empty or unchanged name ends here, before an undo step is opened or the synth is marked
    // dirty.
    if (!mode || name.empty() || mode->storedName() == name) return;
    auto step = editStep(&synth_, "Rename Mode");
    mode->setName(name);
    markModified();
    rebuildTables();
    changed();
    context_.notifications().post(notifications::modesUpdated, &synth_);
}

void DeviceTabPresenter::renameChSet(int row, const std::string& name) {
    if (row < 0 || std::size_t(row) >= chSets_.size() || name.empty()) return;
    auto set = chSets_[std::size_t(row)];
    // The comparison is with the stored name, the same value that setName() is there to replace.
    if (set->storedName() == name) return;
    auto step = editStep(&synth_, "Rename Channel Set");
    set->setName(name);
    markModified();
    rebuildTables();
    changed();
    context_.notifications().post(notifications::modesUpdated, &synth_);
}

void DeviceTabPresenter::addMode() {
    auto step = editStep(&synth_, "New Mode");
    auto taken = [this](const std::string& n, bool sets) {
        if (sets) {
            const auto& all = synth_.channelSets();
            return std::any_of(all.begin(), all.end(),
                               [&](const ODChannelSetPtr& s) { return s->storedName() == n; });
        }
        const auto& all = synth_.modes();
        return std::any_of(all.begin(), all.end(), [&](const ODModePtr& m) { return m->storedName() == n; });
    };
    // Modes and sets are referred to by name in written files, so a second new one gets a number.
    auto freeName = [&](const std::string& base, bool sets) {
        std::string n = base;
        // Numbering starts at 2 and goes on until a name is free: "New Mode", "New Mode 2", "New
        // Mode 3".
        for (int i = 2; taken(n, sets); ++i)
            n = base + " " + std::to_string(i);
        return n;
    };
    auto mode = std::make_shared<ODMode>();
    mode->setName(freeName("New Mode", false));
    auto set = std::make_shared<ODChannelSet>();
    // A new mode starts with one set on all sixteen channels, so another set can be added only
    // after this one gives some up.
    set->setChannels("1-16");
    set->setName(freeName("New Channel Set", true));
    set->setMode(mode);
    // The set already has its channels and its mode at this point, since the mode takes its
    // assignments from the set.
    mode->addChannelsFromSet(set);
    synth_.addChannelNameSet(set);
    synth_.addObjectToModes(mode);
    context_.notifications().post(notifications::channelSetUpdate, &synth_);
    markModified();
    refresh();
    // refresh() keeps the mode that was selected before, so the new one, taken to be last, is
    // selected explicitly.
    selectModeRow(int(synth_.countOfModes()) - 1);
    context_.notifications().post(notifications::modesUpdated, &synth_);
}

void DeviceTabPresenter::deleteMode() {
    auto mode = selectedMode();
    if (!mode || synth_.countOfModes() <= 1) return;
    // setsOfMode() also finds sets without a channel, so their banks are counted in the question
    // and deleted too.
    const auto sets = setsOfMode(mode);
    ODBankArray banks;
    // The banks are gathered into an array of their own because the deletions below change the
    // sets' lists.
    for (const auto& s : sets)
        banks.insert(banks.end(), s->banks().begin(), s->banks().end());
    if (!banks.empty()) {
        std::string msg, info;
        if (banks.size() == 1) {
            msg = "A Bank belongs to this mode - it will be deleted too.";
            info = "To keep the bank, use the Bank editor to change its channel set to one belonging to a "
                   "different mode.";
        } else {
            msg = std::to_string(banks.size()) + " Banks belong to this mode - They will be deleted too.";
            info =
                "To keep the banks, use the Bank editor to change their channel sets to those belonging to a "
                "different mode.";
        }
        // The answer is the index of the button, so anything but 1, "Delete All", leaves before
        // the model is changed.
        if (context_.ui().choose(msg, info, {"Cancel", "Delete All"}) != 1) return;
    }
    auto step = editStep(&synth_, "Delete Mode");
    // Banks go before the sets that own them, and sets before their mode. The local pointers keep
    // the objects alive until the method ends.
    for (const auto& b : banks)
        synth_.deletePatchBank(b);
    for (const auto& s : sets)
        synth_.removeChannelNameSet(s);
    synth_.removeObjectFromModes(mode.get());
    synth_.updateAllBanks();
    selectedMode_.reset();
    selectedChannelSet_.reset();
    // More than one mode existed at the start, so a first mode remains to be selected.
    selectedMode_ = synth_.objectInModesAtIndex(0);
    refresh();
    markModified();
    context_.notifications().post(notifications::modesUpdated, &synth_);
}

void DeviceTabPresenter::addChSet() {
    auto mode = selectedMode();
    if (!mode) return;
    const ODChannels available = mode->availableChannels();
    // The same condition turns the add button off; it is tested again because the sheet needs at
    // least one free channel to offer.
    if (available.allOff()) return;
    CNSSheetPresenter sheet(available);
    if (!context_.ui().runSheet(sheet) || !sheet.isValid()) return;
    auto step = editStep(&synth_, "New Channel Set");
    auto set = std::make_shared<ODChannelSet>();
    set->setName(sheet.name());
    // channels() holds only text that the sheet accepted against the free channels, so the new set
    // does not take a channel from another set.
    set->setChannels(sheet.channels());
    set->setMode(mode);
    mode->addChannelsFromSet(set);
    synth_.addChannelNameSet(set);
    context_.notifications().post(notifications::channelSetUpdate, &synth_);
    markModified();
    refresh();
}

void DeviceTabPresenter::deleteChSet() {
    auto set = selectedChannelSet();
    auto mode = selectedMode();
    if (!set || !mode || chSets_.size() <= 1) return;
    // This is a copy, because moving a bank out changes the set's own list while the loop runs.
    const ODBankArray banks = set->banks();
    std::optional<undo::Transaction> step; // begins once the user has chosen where the banks go
    if (!banks.empty()) {
        const std::string msg = banks.size() == 1
                                    ? std::string("This ChannelSet owns 1 bank")
                                    : "This ChannelSet owns " + std::to_string(banks.size()) + " banks";
        std::vector<ODChannelSetPtr> others;
        for (const auto& s : chSets_)
            if (s != set) others.push_back(s);
        ReassignCSSheetPresenter sheet(msg, others);
        if (!context_.ui().runSheet(sheet) || !sheet.isValid()) return;
        auto dest = sheet.selectedChSet();
        // The chosen set is looked up before anything changes; without a choice, or with a set the
        // synth does not hold, the deletion is dropped.
        const auto index = dest ? synth_.indexOfChannelSet(dest.get()) : kODNotFound;
        if (index == kODNotFound) return;
        step.emplace(&synth_.undoHistory(), "Delete Channel Set");
        // The banks move while the old set is still in the synth: the index was found with it in
        // place, and removing it first could shift the sets behind it.
        for (const auto& b : banks)
            synth_.moveBankToChannelSet(b, index);
    }
    // A set without banks skips the sheet, so its undo step has not begun yet.
    if (!step) step.emplace(&synth_.undoHistory(), "Delete Channel Set");
    synth_.removeChannelNameSet(set);
    synth_.updateAllBanks();
    markModified();
    refresh();
}

void DeviceTabPresenter::setActive(const std::string& text) {
    auto set = selectedChannelSet();
    auto mode = selectedMode();
    if (!set || !mode) return;
    const ODChannels named = ODChannels::channelsFromString(text);
    // A set on no channel, or on a channel another set of the mode answers on, would drop out of
    // the mode's assignments (a later set wins a shared channel): refuse such a text.
    if (named.allOff()) {
        context_.ui().alert1("A Channel Set must be on at least one MIDI channel",
                             "\"" + text + "\" names no channel from 1 to 16");
        // The set is unchanged, so reading it again replaces the refused text with the channels it
        // had.
        displayChannels();
        changed();
        return;
    }
    for (int c : named.onChannels()) {
        // Slots are indexed by the channel number itself, not by one less. Example: with this set
        // on 1-8 and another on 9-16, typing "1-9" passes 1 to 8 and is refused at 9.
        auto owner = slotChannelSet(mode->objectInChNameSetAssignsAtIndex(std::size_t(c)));
        if (owner && owner != set) {
            context_.ui().alert1("Channel " + std::to_string(c) + " belongs to another Channel Set",
                                 "\"" + owner->name() + "\" is on that channel in this mode");
            displayChannels();
            changed();
            return;
        }
    }
    // This must be worked out before setChannels() overwrites the old channels. It compares
    // channels, not text, so another spelling of the same channels does not mark the synth as
    // edited.
    const bool differs = !(named == set->channels());
    auto step = editStep(&synth_, "Change Channels");
    set->setChannels(text);
    // The mode's slots have to follow the set's new channels before availableChannels() is asked
    // what is left.
    mode->updateChannelAssignments();
    if (mode->availableChannels().allOff()) {
        addMsg_ = true;
        buttons_.addChSet = false;
    } else {
        addMsg_ = false;
        buttons_.addChSet = true;
    }
    if (differs) markModified();
    displayChannels();
    changed();
}

void DeviceTabPresenter::setMIDIChannel(const std::string& text) {
    auto set = selectedChannelSet();
    if (!set) return;
    const auto before = set->midiChannel();
    auto step = editStep(&synth_, "Change MIDI Channel");
    set->setMidiChannel(intValue(text));
    // What counts is the value the set holds afterwards, not the number typed, so an entry that
    // leaves it the same does not mark the synth as edited.
    if (set->midiChannel() != before) markModified();
    displayChannels();
    changed();
}

namespace {
// Hex bytes typed without brackets are a system exclusive message.
std::string withBrackets(const std::string& text) {
    bool hex = false;
    for (const char c : text) {
        // Any character besides hex digits, spaces, commas and tabs returns the text untouched, so
        // "(7, 100)" stays as it is while "F0 7E F7" becomes "<F0 7E F7>".
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex = true;
        else if (c != ' ' && c != ',' && c != '\t')
            return text;
    }
    // Blank text holds no digit and gets no brackets, which lets setSysex() treat it as clearing
    // the field.
    return hex ? "<" + text + ">" : text;
}
} // namespace

void DeviceTabPresenter::setSysex(const std::string& typed) {
    auto mode = selectedMode();
    if (!mode) return;
    const std::string text = withBrackets(typed);
    // The text is tried on a scratch block first, so the mode keeps its initialization when
    // nothing can be read from it.
    MIDIBlock parsed;
    parsed.setGUI(text);
    // An empty result is an error only if something was typed; blank text goes on and clears the
    // initialization.
    if (parsed.blockGui().empty() && text.find_first_not_of(" \t") != std::string::npos) {
        // Nothing understood: the field keeps what it had, and says what it takes.
        context_.ui().alert1("The MIDI initialization \"" + typed + "\" was not understood.",
                             "Write system exclusive bytes in hex, with or without angle brackets "
                             "(<F0 7E 7F 09 01 F7>), a control change in parentheses as (controller, "
                             "value), and a program change in square brackets ([5]).");
        changed();
        return;
    }
    auto step = editStep(&synth_, "Change Mode Initialization");
    mode->setGuiMIDIInitialization(text);
    // The field shows the text as the mode gives it back, which may differ from what was typed,
    // and an empty one turns the transmit button off.
    sysex_ = mode->midiInitialization().blockGui();
    buttons_.transmitBtn = !sysex_.empty();
    markModified();
    changed();
}

void DeviceTabPresenter::setChSetNoteList(int row) {
    auto set = selectedChannelSet();
    // The row may equal the count because row 0 is "None": with three lists, rows 0 to 3 are valid
    // and row 3 is list index 2.
    if (!set || row < 0 || std::size_t(row) > synth_.countOfNoteLists()) return;
    const ODNoteListPtr list = row == 0 ? nullptr : synth_.objectInNoteListsAtIndex(std::size_t(row - 1));
    if (list != set->noteList()) {
        auto step = editStep(&synth_, "Change Note Names");
        set->setNoteList(list);
        markModified();
    }
    displayChannels();
    changed();
}

void DeviceTabPresenter::transmit() {
    if (auto mode = selectedMode()) mode->transmit(synth_);
}

void DeviceTabPresenter::editMiddev() {
    WindowPorts* windows = context_.windowPorts();
    if (!windows) {
        ODLog("device tab: no middev window to open");
        return;
    }
    if (context_.instance<ODDeviceDB>().hasDuplicates()) {
        // dups_ does not own the window, so one that is still open is reused and a closed one is
        // made anew.
        auto window = dups_.lock();
        if (!window) {
            window = windows->makeDuplicatesWindow(synth_);
            dups_ = window;
        }
        if (!window) return;
        window->bringToFront();
        window->setTitle("Duplicate Middev Entries");
        return;
    }
    // No pointer is kept to this editor; the window port is asked for it each time.
    auto window = windows->makeMiddevEditor(synth_);
    if (!window) return;
    window->bringToFront();
    window->setTitle(synth_.manufacturer() + ".middev");
}

void DeviceTabPresenter::globalFinder() {
    synth_.showFinder();
}

} // namespace ondrelle
