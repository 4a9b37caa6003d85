#pragma once
#include "formats/freemidi/FreeMIDITypes.h"

#include <filesystem>
#include <string>

namespace ondrelle {

class FileReader;

namespace formats::freemidi {

// Writing (FreeMIDIWriter.cpp).
/// The whole FreeMIDI text of the device. A stored header without the generator line gets it
/// appended first.
[[nodiscard]] std::string freeMIDIdescription(ODSynth& synth);
/// A bank entry line, then the patch lines and an empty line when there are patches.
[[nodiscard]] std::string freeMIDIdescription(const ODBank& bank, const FreeMIDIBankInfo& info);

// Reading (FreeMIDIReader.cpp); the entry operation that also finishes the device is
// formats::parseFreeMIDI (formats/ReaderEntries.h).
/// The entries of the reader's data (the header and every bank and note list entry) into the
/// device. Always true.
bool readFreeMIDI(ODSynth& synth, FileReader& reader);
/// Manufacturer from the file's folder, model from its name (":" read as "/"), then the
/// entries. Always true.
bool readFreeMIDI(ODSynth& synth, const std::filesystem::path& path);

} // namespace formats::freemidi
} // namespace ondrelle
