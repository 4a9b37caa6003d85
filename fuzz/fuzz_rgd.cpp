// Bytes -> Rosegarden device file reader (every device it lists) -> repair -> device file writer.
// Bytes that are not gzip data are packed first, so the fuzzer reaches the XML reader as well as
// the unpacking.
#include "FormatsFuzzSupport.h"
#include "formats/SequencerFormats.h"
#include "formats/rgd/RgdGzip.h"

using namespace ondrelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& rgd = *formats::sequencerFormatById("rgd");
    std::string bytes(fuzzing::bytesOf(data, size));
    if (!formats::rgd::isGzip(bytes)) bytes = formats::rgd::gzip(bytes);
    (void)rgd.sniff(bytes);
    auto names = rgd.instruments(bytes);
    names.insert(names.begin(), std::string());
    for (const auto& name : names) {
        auto synth = fuzzing::newDevice();
        std::string error;
        (void)rgd.read(*synth, bytes, name, error);
        synth->updateAllBanks();
        synth->postProcessFile(false);
        (void)rgd.write(*synth);
    }
    return 0;
}
