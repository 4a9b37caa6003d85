#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ondrelle {

class ODSynth;

namespace formats {

/// The entry operations of the readers other than MIDNAM and FreeMIDI (FreeMIDI's is
/// `ODSynth::parseFreeMIDI`). Each fills the given device and, when its reader succeeded, rebuilds
/// the device's bank list and loads the device's stored settings. False when the reader refused
/// the file; the device then keeps what was read.
bool parseCubase(ODSynth& synth, const std::filesystem::path& path);
bool parseOMS(ODSynth& synth, const std::filesystem::path& path);
bool parseGiga(ODSynth& synth, const std::filesystem::path& path);

/// The steps every reader's entry ends with: updateAllBanks, then the stored settings.
void finishRead(ODSynth& synth);

/// Patch list names that are free in a device, for readers that give each bank a list of its own:
/// the name itself when no list holds it, else the name followed by " 2", " 3" and so on. Two
/// banks of one name in a file must never share a registry entry, or the first one's patches are
/// lost. One object per read remembers where each name's numbering got to, so a file of many
/// banks of one name is read in linear time.
class FreeListNames {
public:
    [[nodiscard]] std::string take(const ODSynth& synth, const std::string& name);

private:
    std::unordered_map<std::string, int> next_;
};

} // namespace formats
} // namespace ondrelle
