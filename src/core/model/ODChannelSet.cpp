/*
 * Keeps the banks, channels and chosen MIDI channel of a set in step with each other and with the
 * device holding it. Changing the channels recomputes the chosen one, and banks take on the device
 * when they are added or when the set itself joins one. Edits that record undo do so before
 * touching a field, while the old state is still in place.
 */
#include "model/ODChannelSet.h"

#include "model/ModelUndo.h"
#include "model/ODBank.h"
#include "model/ODSynth.h"
#include "util/ArrayHelpers.h"

#include <algorithm>

namespace ondrelle {

ODChannelSet::ODChannelSet() {
    setDefaultMidiChannel();
}

ODChannelSet::ODChannelSet(const ODIndexSet& channels) {
    onChannels_.setFromIndexSet(channels);
    setDefaultMidiChannel();
}

ODChannelSet::~ODChannelSet() = default;

const std::string& ODChannelSet::name() {
    if (name_.empty()) {
        if (synth_) setName("OD ChannelSet " + std::to_string(synth_->cSetSeqNum().nextIndex()));
    }
    return name_;
}

void ODChannelSet::setName(const std::string& name) {
    if (name == name_) return;
    recordUndo(*this);
    name_ = name;
    if (synth_) synth_->markEdited();
}

void ODChannelSet::setSynth(ODSynth* synth) {
    // The banks of a set leaving its device leave with it; those of a set joining one join it.
    for (const auto& b : banks_)
        if (synth || b->synth() == synth_) b->setSynth(synth);
    // Assigned after the loop, which compares each bank with the old device so that a bank already
    // given to another device is not cleared.
    synth_ = synth;
}

void ODChannelSet::setNoteList(const ODNoteListPtr& list) {
    if (list == noteList_) return;
    recordUndo(*this);
    noteList_ = list;
    if (synth_) synth_->markEdited();
}

void ODChannelSet::setNameFromInt(std::int32_t n) {
    recordUndo(*this);
    // Written directly, so unlike setName this does not mark the device edited.
    name_ = "Name Set " + std::to_string(n);
    setNum_ = n;
}

void ODChannelSet::setAvailableForChannel(bool flag, int c) {
    recordUndo(*this);
    if (flag)
        onChannels_.setOn(c);
    else
        onChannels_.setOff(c);
    // Falls back to the lowest channel even if the chosen one is still on: with 3 and 5 on and 5
    // chosen, turning on 2 chooses 2.
    setDefaultMidiChannel();
}

void ODChannelSet::setChannels(std::string_view text) {
    recordUndo(*this);
    onChannels_.setFromString(text);
    setDefaultMidiChannel();
}

void ODChannelSet::setDefaultMidiChannel() {
    midiChannel_ = std::int32_t(kODNotFound);
    for (int c = 1; c <= 16; ++c)
        if (onChannels_.isOn(c)) {
            midiChannel_ = c;
            return;
        }
}

void ODChannelSet::setMidiChannel(std::int32_t c) {
    if (c < 1 || c > 16 || !onChannels_.isOn(c) || c == midiChannel_) return;
    recordUndo(*this);
    midiChannel_ = c;
}

std::uint16_t ODChannelSet::bits() const {
    std::uint16_t b = 0;
    for (int c = 1; c <= 16; ++c)
        if (onChannels_.isOn(c)) b = static_cast<std::uint16_t>(b | (1u << (c - 1)));
    // Channels 1 and 3 give 1 + 4 = 5; channel 16 is the top bit.
    return b;
}

void ODChannelSet::addBank(const ODBankPtr& bank) {
    if (!bank) return;
    recordUndo(*this);
    banks_.push_back(bank);
    // Without a device the bank keeps the one it has until setSynth passes one on.
    if (synth_) bank->setSynth(synth_);
}

void ODChannelSet::removeBank(const ODBank* bank) {
    recordUndo(*this);
    std::erase_if(banks_, [&](const ODBankPtr& b) {
        if (b.get() != bank) return false;
        // A bank moved to another set of the device is given it again there.
        if (synth_ && b->synth() == synth_) b->setSynth(nullptr);
        return true;
    });
}

bool ODChannelSet::containsBank(const ODBank* bank) const {
    return std::any_of(banks_.begin(), banks_.end(), [bank](const ODBankPtr& b) { return b.get() == bank; });
}

void ODChannelSet::moveBankToIndex(const ODBankPtr& bank, std::size_t index) {
    // A bank of another set is not pulled in: it would then be held by two sets.
    recordUndo(*this);
    moveObjectToIndex(banks_, bank, index);
}

std::string ODChannelSet::description() const {
    // Reads name_ rather than name(), which could name the set and record an edit.
    std::string s = "\r" + name_ + " (" + channelsString() + ")\r";
    for (const auto& b : banks_)
        s += "\t" + b->name() + "\r";
    return s;
}

} // namespace ondrelle
