// Bytes -> instrument list -> each of the first instruments read -> repair -> .ins text -> each
// instrument written read again, which must succeed.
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
        const auto written = f.instruments(out.bytes);
        if (written.empty()) __builtin_trap(); // a device is at least one instrument
        for (const auto& again : written) {
            auto back = fuzzing::newDevice();
            if (!f.read(*back, out.bytes, again, error)) __builtin_trap(); // our own output must read back
        }
    }
    return 0;
}
