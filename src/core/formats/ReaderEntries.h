#pragma once
#include "formats/UniqueNames.h" // freePatchListNames, for the readers

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ondrelle {

class ODSynth;

namespace formats {

/// The entry operations of the readers other than MIDNAM. Each fills the given device and, when its reader
/// succeeded, rebuilds the device's bank list and loads the device's stored settings. False when the reader
/// refused the file; the device then keeps what was read.
bool parseFreeMIDI(ODSynth& synth, const std::filesystem::path& path);
bool parseCubase(ODSynth& synth, const std::filesystem::path& path);
bool parseOMS(ODSynth& synth, const std::filesystem::path& path);
bool parseGiga(ODSynth& synth, const std::filesystem::path& path);

/// The steps every reader's entry ends with: updateAllBanks, then the stored settings.
void finishRead(ODSynth& synth);

} // namespace formats
} // namespace ondrelle
