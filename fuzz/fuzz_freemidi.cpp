// Bytes -> FreeMIDI reader -> repair -> FreeMIDI text -> reader again.
#include "FormatsFuzzSupport.h"
#include "formats/freemidi/FileReader.h"
#include "formats/freemidi/FreeMIDI.h"

using namespace ondrelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto synth = fuzzing::newDevice();
    auto reader = FileReader::withBytes(fuzzing::bytesOf(data, size));
    (void)formats::freemidi::readFreeMIDI(*synth, *reader);
    // The read result is ignored, so a device left partly filled by a failed read is repaired and
    // written as well.
    synth->postProcessFile(false);
    const std::string text = formats::freemidi::freeMIDIdescription(*synth);
    auto again = fuzzing::newDevice();
    // The reader is declared after text, so the bytes it was given outlive it.
    auto second = FileReader::withBytes(text);
    (void)formats::freemidi::readFreeMIDI(*again, *second);
    return 0;
}
