/*
 * Fills the record through which the program handles .ins files: a check on the raw bytes, a
 * listing of the instruments in them, and the reader and writer from `ins`. The listing parses the
 * whole text by itself and keeps nothing for a later read.
 */
#include "formats/SequencerFormats.h"
#include "formats/ins/InsFile.h"

namespace ondrelle::formats {

namespace {

bool sniffIns(std::string_view bytes) {
    // A NUL byte marks binary data or UTF-16 text, neither of which can match.
    if (bytes.find('\0') != std::string_view::npos) return false;
    // A section line at the start of a line.
    for (std::string_view mark : {".Instrument Definitions", ".Patch Names"})
        for (auto pos = bytes.find(mark); pos != std::string_view::npos; pos = bytes.find(mark, pos + 1))
            if (pos == 0 || bytes[pos - 1] == '\n' || bytes[pos - 1] == '\r') return true;
    return false;
}

std::vector<std::string> insInstruments(std::string_view bytes) {
    std::vector<std::string> names;
    for (const auto& in : ins::parse(bytes).instruments)
        names.push_back(in.name);
    return names;
}

} // namespace

SequencerFormat insFormat() {
    SequencerFormat f;
    f.id = "ins";
    f.title = "Cakewalk instrument definitions";
    f.extension = ".ins";
    f.sniff = sniffIns;
    f.instruments = insInstruments;
    f.read = ins::readInstrument;
    f.write = ins::write;
    return f;
}

} // namespace ondrelle::formats
