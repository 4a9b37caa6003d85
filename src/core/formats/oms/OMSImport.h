#pragma once
#include "formats/oms/OMSRecords.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace ondrelle {

class ODSynth;
class ODChannelSet;
class ODBank;
class OMSParser;

namespace formats::oms {

/// Reads an OMS name document into the device: manufacturer and model from the file name (before
/// and after its first blank), one device mode "Mode 1" and one channel name set per OMS mode.
/// True also for a truncated file (what was read is kept).
bool readOMS(ODSynth& synth, const std::filesystem::path& path);
/// The same over bytes already loaded; `fileName` gives manufacturer and model.
bool readOMSData(ODSynth& synth, OMSParser& parser, const std::string& fileName);

/// Gives each mode that owns no channel one channel of the mode owning the most, when fewer
/// distinct modes occur in the map than there are modes. Bytes are mode indexes per channel.
void repairChannelMap(std::array<std::uint8_t, 16>& map, int modeCount);

/// Fills a channel name set from an OMS mode: name, channels, and one user bank per OMS bank.
void initFromOMSMode(ODSynth& synth, ODChannelSet& set, const OMSMode& mode);
/// The bank's patches from the OMS patches, in order.
void setOMSPatches(ODBank& bank, const std::vector<OMSPatch>& patches);

} // namespace formats::oms
} // namespace ondrelle
