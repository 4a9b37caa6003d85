#pragma once
// REAPER bank/program files: "Bank MSB LSB Name" lines, each followed by "program name" lines;
// "//" starts a comment line.
#include "formats/SequencerFormats.h"

#include <string>
#include <string_view>

namespace ondrelle {

class ODSynth;

namespace formats::reabank {

/// Whether the first line that is neither empty nor a comment is a bank line.
[[nodiscard]] bool sniff(std::string_view bytes);

/// Reads the banks into the device: one mode and one channel name set on channels 1-16, one bank
/// per bank line. Manufacturer and model come from the "// Manufacturer:" and "// Model:"
/// comments this program writes. False with `error` set ("line 4: ...") when a line does not read
/// or there is no bank; the rest is read. `instrument` is not used (a file holds one device).
bool read(ODSynth& synth, std::string_view bytes, const std::string& instrument, std::string& error);

/// The device's banks, and one note-name file per note name list beside it ("note name" lines).
[[nodiscard]] ExportOutput write(const ODSynth& synth);

} // namespace formats::reabank
} // namespace ondrelle
