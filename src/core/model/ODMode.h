#pragma once
#include "model/ModelTypes.h"
#include "model/ModelUndo.h"

#include <array>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ondrelle {

class MidiDevice;
class ODChannels;
class ODSynth;

/// The marker that fills an empty channel assignment slot; it compares equal only to itself.
struct EmptyPlaceholder {
    bool operator==(const EmptyPlaceholder&) const = default;
};

/// One channel assignment of a mode: empty, the name of a channel name set (between reading a
/// file and connecting modes to sets), or the channel name set itself.
using ODChannelSlot = std::variant<EmptyPlaceholder, std::string, ODChannelSetPtr>;

[[nodiscard]] inline bool isEmptySlot(const ODChannelSlot& s) {
    return std::holds_alternative<EmptyPlaceholder>(s);
}
/// The channel name set of a slot, or null for an empty slot or a name.
[[nodiscard]] inline ODChannelSetPtr slotChannelSet(const ODChannelSlot& s) {
    auto* p = std::get_if<ODChannelSetPtr>(&s);
    return p ? *p : nullptr;
}

/// A device mode: its initialization messages and, for each MIDI channel 1 to 16, the channel
/// name set that channel answers with. Slot 0 is never used and stays empty.
class ODMode : public std::enable_shared_from_this<ODMode> {
public:
    static constexpr int kSlotCount = 17;

    ODMode();
    ~ODMode();
    ODMode(const ODMode&) = delete;
    ODMode& operator=(const ODMode&) = delete;

    /// The name; an unnamed mode first takes "ODMode %d" with the next number of its device's
    /// mode pool (a mode without a device stays unnamed).
    const std::string& name();
    /// The device whose modes hold this one (set and cleared by the device); not owned.
    [[nodiscard]] ODSynth* synth() const { return synth_; }
    void setSynth(ODSynth* synth) { synth_ = synth; }
    /// The stored name, without drawing a default.
    [[nodiscard]] const std::string& storedName() const { return name_; }
    /// Does not mark edits.
    void setName(std::string name) {
        recordUndo(*this);
        name_ = std::move(name);
    }

    [[nodiscard]] std::int32_t modeNum() const { return modeNum_; }
    void setModeNum(std::int32_t n) {
        recordUndo(*this);
        modeNum_ = n;
    }
    [[nodiscard]] std::string modeNumStr() const { return std::to_string(modeNum_); }

    [[nodiscard]] MIDIBlock& midiInitialization() { return *midiInitialization_; }
    [[nodiscard]] const MIDIBlock& midiInitialization() const { return *midiInitialization_; }
    /// The block takes the messages of the given one (the same records).
    void setMIDIInitialization(const MIDIBlock& block);
    /// The block is parsed from the message text form.
    void setGuiMIDIInitialization(const std::string& text);
    [[nodiscard]] bool hasMsgs() const;
    [[nodiscard]] bool hasSysex() const { return hasMsgs(); }
    /// Sends the initialization messages to the device.
    void transmit(MidiDevice& dest) const;

    [[nodiscard]] const std::array<ODChannelSlot, kSlotCount>& channelAssignments() const {
        return channelAssignments_;
    }
    [[nodiscard]] std::size_t countOfChNameSetAssigns() const { return channelAssignments_.size(); }
    /// The slot of a channel (0 to 16); an empty slot for any other index.
    [[nodiscard]] const ODChannelSlot& objectInChNameSetAssignsAtIndex(std::size_t channel) const;
    /// Replaces one slot (1 to 16; other indexes are ignored, slot 0 stays empty).
    void replaceObjectInChNameSetAssignsAtIndexWithObject(std::size_t channel, ODChannelSlot slot);
    // Inserting or removing would shift the channels, so slots are only ever replaced.

    /// Slot c = the set where it is available, else empty.
    void assignChannelsFromSet(const ODChannelSetPtr& set);
    /// Slot c = the set where it is available; other slots unchanged.
    void addChannelsFromSet(const ODChannelSetPtr& set);
    /// Slot c = empty where the set is available.
    void turnOffChannelsFromSet(const ODChannelSet& set);

    /// Channels 1 to 16 whose slot is empty / not empty.
    [[nodiscard]] ODChannels availableChannels() const;
    [[nodiscard]] ODChannels usedChannels() const;

    /// The distinct non-empty slot values, in order of their first channel.
    [[nodiscard]] std::vector<ODChannelSlot> channelSets() const;
    /// The channel name sets among `channelSets`.
    [[nodiscard]] std::vector<ODChannelSetPtr> channelNameSets() const;
    /// The banks of every channel name set of the mode, concatenated in `channelSets` order.
    [[nodiscard]] ODBankArray banks() const;
    /// Empties all slots, then puts each set of `channelSets` into the slots of its channels (a
    /// later set wins a shared channel).
    void updateChannelAssignments();

private:
    friend struct ModelUndo;
    friend struct ModelUndoStates;
    std::unique_ptr<MIDIBlock> midiInitialization_;
    std::string name_;
    std::array<ODChannelSlot, kSlotCount> channelAssignments_;
    std::int32_t modeNum_ = -1;
    ODSynth* synth_ = nullptr;
};

} // namespace ondrelle
