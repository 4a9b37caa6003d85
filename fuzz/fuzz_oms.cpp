// Bytes -> OMS import -> repair -> Cubase and FreeMIDI text. Every read must stay in the data.
#include "FormatsFuzzSupport.h"
#include "formats/cubase/ODCubaseModule.h"
#include "formats/freemidi/FreeMIDI.h"
#include "formats/oms/OMSImport.h"
#include "formats/oms/OMSParser.h"

using namespace ondrelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto synth = fuzzing::newDevice();
    OMSParser parser{std::string(fuzzing::bytesOf(data, size))};
    (void)formats::oms::readOMSData(*synth, parser, "Fuzz Device");
    if (parser.position() > parser.length()) __builtin_trap();
    synth->updateAllBanks();
    synth->postProcessFile(false);
    (void)ODCubaseModule::cubaseFileString(*synth);
    (void)formats::freemidi::freeMIDIdescription(*synth);
    return 0;
}
