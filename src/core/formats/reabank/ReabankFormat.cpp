/*
 * Fills in the descriptor that plugs the reabank sniff, read and write functions into the common
 * sequencer format interface, with an instrument list that stays empty.
 */
#include "formats/SequencerFormats.h"
#include "formats/reabank/Reabank.h"

namespace ondrelle::formats {

SequencerFormat reabankFormat() {
    SequencerFormat f;
    f.id = "reabank";
    f.title = "REAPER bank/program files";
    f.extension = ".reabank";
    f.sniff = reabank::sniff;
    // A bank file holds one device.
    f.instruments = [](std::string_view) { return std::vector<std::string>(); };
    f.read = reabank::read;
    f.write = reabank::write;
    return f;
}

} // namespace ondrelle::formats
