// Bytes -> MusE instrument definition reader (every instrument it lists) -> repair -> writer.
#include "FormatsFuzzSupport.h"
#include "formats/SequencerFormats.h"

using namespace ondrelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& idf = *formats::sequencerFormatById("idf");
    const auto bytes = fuzzing::bytesOf(data, size);
    (void)idf.sniff(bytes);
    auto names = idf.instruments(bytes);
    // The empty name goes first, so read() runs at least once even when no instruments are listed.
    // With two names listed the loop makes three rounds, each on a device of its own.
    names.insert(names.begin(), std::string());
    for (const auto& name : names) {
        auto synth = fuzzing::newDevice();
        std::string error;
        (void)idf.read(*synth, bytes, name, error);
        synth->updateAllBanks();
        synth->postProcessFile(false);
        (void)idf.write(*synth);
    }
    return 0;
}
