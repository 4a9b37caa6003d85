// Feeds arbitrary bytes to the standard MIDI file reader and everything built on its result.
#include "midi/ODMIDIFile.h"
#include "midi/smf/SMFReader.h"
#include "midi/smf/Threads.h"
#include "util/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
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
    // Reading straight from the bytes gives the same records, tracks and shift, and the keys the
    // same warnings and tempo map, on one thread or several (every input read with them).
    for (const unsigned threads : {1u, 2u, 3u, 4u}) {
        ondrelle::smf::setReadingThreads({threads, 0});
        ondrelle::ODMIDIFile direct;
        if (!direct.parseSMFBytes(bytes) || direct.data() != f.data() ||
            direct.trackArray() != f.trackArray() || direct.startShift() != f.startShift())
            std::abort();
        ondrelle::smf::NoteKeys keys;
        std::string error;
        if (!ondrelle::smf::readNoteKeys(bytes, keys, error) || keys.warnings.size() != r.warnings.size())
            std::abort();
        for (std::size_t i = 0; i < r.warnings.size(); ++i)
            if (keys.warnings[i].offset != r.warnings[i].offset ||
                keys.warnings[i].message != r.warnings[i].message)
                std::abort();
        const auto& a = keys.tempoMap.changes();
        const auto& b = r.sequence->tempoMap.changes();
        if (a.size() != b.size()) std::abort();
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].tick != b[i].tick || a[i].microsPerQuarter != b[i].microsPerQuarter) std::abort();
    }
    ondrelle::smf::setReadingThreads({});
    const auto& list = f.midiPacketList();
    if (ondrelle::ODMIDIFile::packetCount(list) > static_cast<std::uint32_t>(f.numEvents())) std::abort();
    if (!f.trackArray().empty()) f.toggleTrack(0);
    (void)f.midiPacketList();
    auto back = ondrelle::ODMIDIFile::initWithCoder(f.encodeWithCoder());
    if (!back || back->data() != f.data() || back->trackArray() != f.trackArray()) std::abort();
    return 0;
}
