// Bytes -> instrument list -> each of the first instruments read -> repair -> .ins text -> read
// again, which must succeed with the one instrument written.
#include "FormatsFuzzSupport.h"
#include "formats/SequencerFormats.h"

using namespace ondrelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& f = *formats::sequencerFormatById("ins");
    const std::string_view bytes = fuzzing::bytesOf(data, size);
    (void)f.sniff(bytes);
    auto names = f.instruments(bytes);
    if (names.size() > 3) names.resize(3);
    if (names.empty()) names.emplace_back();
    for (const auto& name : names) {
        auto synth = fuzzing::newDevice();
        std::string error;
        (void)f.read(*synth, bytes, name, error);
        synth->updateAllBanks();
        synth->postProcessFile(false);
        const formats::ExportOutput out = f.write(*synth);
        auto again = fuzzing::newDevice();
        if (!f.read(*again, out.bytes, {}, error) || f.instruments(out.bytes).size() != 1)
            __builtin_trap(); // our own output must read back
    }
    return 0;
}
