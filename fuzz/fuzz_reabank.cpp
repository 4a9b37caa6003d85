// Bytes -> REAPER bank reader -> repair -> bank text -> read again, which must succeed.
#include "FormatsFuzzSupport.h"
#include "formats/SequencerFormats.h"

using namespace ondrelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& f = *formats::sequencerFormatById("reabank");
    const std::string_view bytes = fuzzing::bytesOf(data, size);
    (void)f.sniff(bytes);
    auto synth = fuzzing::newDevice();
    std::string error;
    (void)f.read(*synth, bytes, {}, error);
    synth->updateAllBanks();
    synth->postProcessFile(false);
    const formats::ExportOutput out = f.write(*synth);
    auto again = fuzzing::newDevice();
    if (!f.read(*again, out.bytes, {}, error)) __builtin_trap(); // our own output must read back
    return 0;
}
