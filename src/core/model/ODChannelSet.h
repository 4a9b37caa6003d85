#pragma once
#include "model/ModelTypes.h"
#include "model/ModelUndo.h"
#include "model/ODChannels.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

/// A channel name set: the names (banks) a device answers with on some of its MIDI channels in
/// one mode. It owns its banks; its device and mode are back references.
class ODChannelSet : public std::enable_shared_from_this<ODChannelSet> {
public:
    ODChannelSet();
    /// Available on the given channels.
    explicit ODChannelSet(const ODIndexSet& channels);
    [[nodiscard]] static ODChannelSetPtr initFromSet(const ODIndexSet& channels) {
        return std::make_shared<ODChannelSet>(channels);
    }
    ~ODChannelSet();
    ODChannelSet(const ODChannelSet&) = delete;
    ODChannelSet& operator=(const ODChannelSet&) = delete;

    /// The name; an unnamed set first takes "OD ChannelSet %d" with the next number of its
    /// device's channel set pool (through setName, so it marks the device edited); a set without
    /// a device stays unnamed.
    const std::string& name();
    [[nodiscard]] const std::string& storedName() const { return name_; }
    /// Ignores an equal name; marks the device edited.
    void setName(const std::string& name);
    /// "Name Set %d"; setNum = n.
    void setNameFromInt(std::int32_t n);
    [[nodiscard]] std::int32_t setNum() const { return setNum_; }

    /// The device whose channel name sets hold this one (set and cleared by the device); not
    /// owned. The set's banks follow it.
    [[nodiscard]] ODSynth* synth() const { return synth_; }
    void setSynth(ODSynth* synth);
    [[nodiscard]] ODModePtr mode() const { return mode_.lock(); }
    void setMode(const ODModePtr& mode) {
        recordUndo(*this);
        mode_ = mode;
    }
    [[nodiscard]] IndexRange range() const { return range_; }
    void setRange(IndexRange r) { range_ = r; }

    [[nodiscard]] const ODChannels& channels() const { return onChannels_; }
    [[nodiscard]] ODIndexSet channelsSet() const { return onChannels_.onChannels(); }
    [[nodiscard]] ODIndexSet channelsAsSet() const { return onChannels_.onChannels(); }
    [[nodiscard]] std::string channelsString() const { return onChannels_.onChannelString(); }
    [[nodiscard]] bool containsSetOfChannels(const ODIndexSet& set) const {
        return onChannels_.containsChannels(set);
    }
    [[nodiscard]] bool availableForChannel(int c) const { return onChannels_.isOn(c); }
    void setAvailableForChannel(bool flag, int c);
    /// The channels of a channel string (see ODChannels::setFromString).
    void setChannels(std::string_view text);
    void setDefaultMidiChannel();
    /// Lowest channel of the set; kODNotFound when the set is on no channel.
    [[nodiscard]] std::int32_t midiChannel() const { return midiChannel_; }
    /// Accepts only a channel 1 to 16 that the set is available on.
    void setMidiChannel(std::int32_t c);
    /// Bit c - 1 set for each channel c the set is available on.
    [[nodiscard]] std::uint16_t bits() const;

    [[nodiscard]] const ODBankArray& banks() const { return banks_; }
    void addBank(const ODBankPtr& bank);
    /// Removes every occurrence.
    void removeBank(const ODBank* bank);
    [[nodiscard]] bool containsBank(const ODBank* bank) const;
    /// Removes the bank and inserts it at the index; nothing when the index is not below the count.
    void moveBankToIndex(const ODBankPtr& bank, std::size_t index);

    /// The note name list of the whole set (a drum map for every patch of its banks), or none.
    /// A patch's own note list comes first where it has one.
    [[nodiscard]] const ODNoteListPtr& noteList() const { return noteList_; }
    /// Ignores an equal list; marks the device edited.
    void setNoteList(const ODNoteListPtr& list);

    /// Debug text: the name and channel string, then one line per bank.
    [[nodiscard]] std::string description() const;

private:
    friend struct ModelUndo;
    friend struct ModelUndoStates;
    std::string name_;
    ODChannels onChannels_;
    ODBankArray banks_;
    std::int32_t setNum_ = -1;
    ODSynth* synth_ = nullptr;
    IndexRange range_;
    std::int32_t midiChannel_ = std::int32_t(kODNotFound);
    std::weak_ptr<ODMode> mode_;
    ODNoteListPtr noteList_;
};

} // namespace ondrelle
