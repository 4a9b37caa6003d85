#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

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

/// A program number as it enters the model from a file: kept to 0-127.
[[nodiscard]] inline std::int32_t programNumber(long long v) {
    return static_cast<std::int32_t>(v < 0 ? 0 : v > 127 ? 127 : v);
}

/// The steps every reader's entry ends with: updateAllBanks, then the stored settings.
void finishRead(ODSynth& synth);

} // namespace formats
} // namespace ondrelle
