#pragma once
#include "model/ModelTypes.h"

#include <string>
#include <string_view>

namespace ondrelle {

/// The MIDI channels a channel name set is available on. Only 1 to 16 are meaningful; the
/// operations that walk channels walk 1 to 16.
class ODChannels {
public:
    ODChannels() = default;

    [[nodiscard]] static ODChannels channelsFromString(std::string_view text);
    [[nodiscard]] static ODChannels channelsFromIndexSet(const ODIndexSet& set);

    /// Reads the channel string: "All Channels" or "1-16" for all, else comma-separated numbers
    /// and from-to runs; numbers outside 1 to 16 are ignored.
    void setFromString(std::string_view text);
    void setFromIndexSet(const ODIndexSet& set) { channelsIndexSet_ = set; }

    void setOn(int c) { channelsIndexSet_.insert(c); }
    void setOff(int c) { channelsIndexSet_.erase(c); }
    [[nodiscard]] bool isOn(int c) const { return channelsIndexSet_.count(c) != 0; }
    void setAllOn();
    void setAllOff() { channelsIndexSet_.clear(); }
    /// Exactly the 16 channels / no channel.
    [[nodiscard]] bool allOn() const;
    [[nodiscard]] bool allOff() const { return channelsIndexSet_.empty(); }
    [[nodiscard]] bool containsChannels(const ODIndexSet& set) const;
    void addChannels(const ODIndexSet& set);
    void removeChannels(const ODIndexSet& set);

    [[nodiscard]] ODIndexSet onChannels() const { return channelsIndexSet_; }
    /// The numbers 1 to 16 that are off.
    [[nodiscard]] ODIndexSet offChannels() const;
    /// Runs of consecutive channels, "1, 3, 5-7"; empty for none.
    [[nodiscard]] std::string onChannelString() const;
    [[nodiscard]] std::string offChannelString() const;

    [[nodiscard]] const ODIndexSet& channelsIndexSet() const { return channelsIndexSet_; }

    /// The channel string of the numbers 1 to 16 in `set`.
    [[nodiscard]] static std::string channelString(const ODIndexSet& set);

    bool operator==(const ODChannels&) const = default;

private:
    ODIndexSet channelsIndexSet_;
};

} // namespace ondrelle
