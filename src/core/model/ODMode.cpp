/*
 * Keeps a table from MIDI channel to channel name set and answers questions about it. Loops run
 * from 1 to 16 so that the index is the channel itself. Changes call undo before they write. The
 * queries build on one another: channelSets reduces the slots to distinct values, channelNameSets
 * keeps the connected sets among them, and banks joins the banks of those;
 * updateChannelAssignments rebuilds the table from the same distinct values.
 */
#include "model/ODMode.h"

#include "model/MIDIBlock.h"
#include "model/ModelUndo.h"
#include "model/ODChannelSet.h"
#include "model/ODChannels.h"
#include "model/ODSynth.h"

#include <algorithm>

namespace ondrelle {

ODMode::ODMode()
    : midiInitialization_(std::make_unique<MIDIBlock>()) {}

// Defined here, where MIDIBlock.h is included, because unique_ptr needs the complete type to
// delete the block.
ODMode::~ODMode() = default;

// Reading can change the mode: the first call on an unnamed mode with a device draws a number,
// stores the result and calls undo, so later calls return the same text. If the pool gives 3, the
// name becomes "ODMode 3".
const std::string& ODMode::name() {
    if (name_.empty()) {
        // Default names count through the device's pool; without a device there is no pool to
        // draw from and the mode stays unnamed.
        if (synth_) {
            recordUndo(*this);
            name_ = "ODMode " + std::to_string(synth_->modeSeqNum().nextIndex());
        }
    }
    return name_;
}

void ODMode::setMIDIInitialization(const MIDIBlock& block) {
    recordUndo(*this);
    midiInitialization_->setBlock(&block);
}

void ODMode::setGuiMIDIInitialization(const std::string& text) {
    recordUndo(*this);
    midiInitialization_->setGUI(text);
}

bool ODMode::hasMsgs() const {
    return midiInitialization_->hasMsgs();
}

void ODMode::transmit(MidiDevice& dest) const {
    midiInitialization_->transmit(dest);
}

// The static empty slot gives an out-of-range index something to refer to that outlives the call.
const ODChannelSlot& ODMode::objectInChNameSetAssignsAtIndex(std::size_t channel) const {
    static const ODChannelSlot empty{};
    return channel < channelAssignments_.size() ? channelAssignments_[channel] : empty;
}

void ODMode::replaceObjectInChNameSetAssignsAtIndexWithObject(std::size_t channel, ODChannelSlot slot) {
    if (channel < 1 || channel >= channelAssignments_.size()) return;
    recordUndo(*this);
    channelAssignments_[channel] = std::move(slot);
}

void ODMode::assignChannelsFromSet(const ODChannelSetPtr& set) {
    recordUndo(*this);
    if (!set) return;
    // Unlike addChannelsFromSet, this also clears: with a set available on channels 1 and 2 only,
    // slots 3 to 16 end empty whatever they held.
    for (int c = 1; c <= 16; ++c)
        channelAssignments_[c] = set->availableForChannel(c) ? ODChannelSlot(set) : ODChannelSlot{};
}

void ODMode::addChannelsFromSet(const ODChannelSetPtr& set) {
    recordUndo(*this);
    if (!set) return;
    for (int c = 1; c <= 16; ++c)
        if (set->availableForChannel(c)) channelAssignments_[c] = set;
}

void ODMode::turnOffChannelsFromSet(const ODChannelSet& set) {
    recordUndo(*this);
    // The slot's present value is not compared with the set; availability alone decides.
    for (int c = 1; c <= 16; ++c)
        if (set.availableForChannel(c)) channelAssignments_[c] = EmptyPlaceholder{};
}

ODChannels ODMode::availableChannels() const {
    ODChannels ch;
    for (int c = 1; c <= 16; ++c)
        if (isEmptySlot(channelAssignments_[c])) ch.setOn(c);
    return ch;
}

ODChannels ODMode::usedChannels() const {
    ODChannels ch;
    for (int c = 1; c <= 16; ++c)
        if (!isEmptySlot(channelAssignments_[c])) ch.setOn(c);
    return ch;
}

std::vector<ODChannelSlot> ODMode::channelSets() const {
    std::vector<ODChannelSlot> out;
    for (int c = 1; c <= 16; ++c) {
        const auto& slot = channelAssignments_[c];
        if (isEmptySlot(slot)) continue;
        // Slots are equal when they hold the same kind and an equal value, so A, A, B, A over four
        // channels gives A, B.
        if (std::find(out.begin(), out.end(), slot) == out.end()) out.push_back(slot);
    }
    return out;
}

std::vector<ODChannelSetPtr> ODMode::channelNameSets() const {
    std::vector<ODChannelSetPtr> out;
    for (const auto& slot : channelSets())
        if (auto set = slotChannelSet(slot)) out.push_back(set);
    return out;
}

ODBankArray ODMode::banks() const {
    ODBankArray out;
    for (const auto& set : channelNameSets())
        out.insert(out.end(), set->banks().begin(), set->banks().end());
    return out;
}

void ODMode::updateChannelAssignments() {
    // Must be collected before the fill below, which wipes the slots it is read from.
    auto sets = channelSets();
    recordUndo(*this);
    channelAssignments_.fill(EmptyPlaceholder{});
    for (const auto& slot : sets) {
        auto set = slotChannelSet(slot);
        if (!set) continue; // a name not yet connected has no channels of its own
        // With A on channels 1 and 2 and B on 2 and 3, in that order, slot 1 gets A while slots 2
        // and 3 get B.
        for (int c = 1; c <= 16; ++c)
            if (set->availableForChannel(c)) channelAssignments_[c] = set;
    }
}

} // namespace ondrelle
