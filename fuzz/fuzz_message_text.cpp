// The message text form and the FreeMIDI form of initialization blocks: typed by users and read
// from files, so any bytes must parse without crashing, and what is written must read back.
#include "model/MIDIBlock.h"
#include "model/SXmsg.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ondrelle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    MIDIBlock block;
    block.setGUI(text);
    // Written text reads back to itself once it has been through one round (the first round
    // also drops control characters, which may bring digits together).
    MIDIBlock second;
    second.setGUI(block.blockGui());
    const std::string gui = second.blockGui();
    MIDIBlock third;
    third.setGUI(gui);
    if (third.blockGui() != gui) std::abort();
    for (const auto& m : block.messages())
        if (const auto* sx = dynamic_cast<const SXmsg*>(m.get())) (void)sx->hexBytes(0x10);

    MIDIBlock free;
    free.setFreeMIDI(text);
    (void)free.blockFreeMIDI();
    return 0;
}
