// Feeds arbitrary bytes to the standard MIDI file reader and everything built on its result.
#include "midi/ODMIDIFile.h"
#include "midi/smf/SMFReader.h"
#include "util/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        ondrelle::setLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ondrelle::smf::ReadResult r = ondrelle::smf::read(bytes);
    if (!r.ok()) return 0;
    // Output stays proportional to the input: every note costs at least three bytes.
    if (r.sequence->noteCount() > size) std::abort();
    ondrelle::ODMIDIFile f;
    f.parseSequence(*r.sequence);
    if (f.numEvents() != static_cast<std::int64_t>(2 * r.sequence->noteCount())) std::abort();
    for (std::size_t i = 1; i < static_cast<std::size_t>(f.numEvents()); ++i)
        if (ondrelle::ODMIDIFile::event_cmp(f.recordAtIndex(i - 1), f.recordAtIndex(i)) > 0) std::abort();
    // Reading straight from the bytes gives the same records, tracks and shift.
    ondrelle::ODMIDIFile direct;
    if (!direct.parseSMFBytes(bytes) || direct.data() != f.data() || direct.trackArray() != f.trackArray() ||
        direct.startShift() != f.startShift())
        std::abort();
    const auto& list = f.midiPacketList();
    if (ondrelle::ODMIDIFile::packetCount(list) > static_cast<std::uint32_t>(f.numEvents())) std::abort();
    if (!f.trackArray().empty()) f.toggleTrack(0);
    (void)f.midiPacketList();
    auto back = ondrelle::ODMIDIFile::initWithCoder(f.encodeWithCoder());
    if (!back || back->data() != f.data() || back->trackArray() != f.trackArray()) std::abort();
    return 0;
}
