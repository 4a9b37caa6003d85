// Bytes (any encoding) -> Gigastudio reader -> repair -> Cubase text.
#include "FormatsFuzzSupport.h"
#include "formats/TextDecoding.h"
#include "formats/cubase/ODCubaseModule.h"
#include "formats/giga/ODGigastudio.h"

using namespace ondrelle;

// Repair and writer run whatever the reader returned, so the writer also has to cope with a device
// that a failed read left without content.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto synth = fuzzing::newDevice();
    (void)ODGigastudio::readTextForSynth(formats::decodeText(fuzzing::bytesOf(data, size)), *synth);
    synth->updateAllBanks();
    synth->postProcessFile(false);
    (void)ODCubaseModule::cubaseFileString(*synth);
    return 0;
}
