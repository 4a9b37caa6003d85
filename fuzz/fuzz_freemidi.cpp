// Bytes -> FreeMIDI reader -> repair -> FreeMIDI text -> reader again.
#include "FormatsFuzzSupport.h"
#include "formats/freemidi/FileReader.h"

using namespace ondrelle;

// Neither read's result is checked, so this target finds crashes, not text that fails to read
// back. The first text is made before the second device becomes the active one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto synth = fuzzing::newDevice();
    auto reader = FileReader::withBytes(fuzzing::bytesOf(data, size));
    (void)synth->readFreeMIDI(*reader);
    synth->postProcessFile(false);
    const std::string text = synth->freeMIDIdescription();
    auto again = fuzzing::newDevice();
    auto second = FileReader::withBytes(text);
    (void)again->readFreeMIDI(*second);
    return 0;
}
