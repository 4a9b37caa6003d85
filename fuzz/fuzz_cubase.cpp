// Bytes (any encoding) -> Cubase reader -> repair -> Cubase text -> reader again.
#include "FormatsFuzzSupport.h"
#include "formats/TextDecoding.h"
#include "formats/cubase/ODCubaseModule.h"

using namespace ondrelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto synth = fuzzing::newDevice();
    (void)ODCubaseModule::readTextForSynth(formats::decodeText(fuzzing::bytesOf(data, size)), *synth);
    synth->updateAllBanks();
    synth->postProcessFile(false);
    const std::string text = ODCubaseModule::cubaseFileString(*synth);
    auto again = fuzzing::newDevice();
    if (!ODCubaseModule::readTextForSynth(text, *again))
        __builtin_trap(); // the writer's header has many lines
    return 0;
}
