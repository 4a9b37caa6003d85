// Middev text from anywhere: the file scanner must keep its records inside the text, in order and
// apart; an entry read from the bytes (or from a record, in whatever encoding) must write text
// that reads back to the same text.
#include "devicedb/ODDeviceFile.h"
#include "devicedb/ODMiddevEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace ondrelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const ODDeviceFile::Scan scan = ODDeviceFile::scan(text);
    std::uint64_t previousEnd = scan.listStart.value_or(0);
    for (const auto& r : scan.records) {
        const std::uint64_t end = static_cast<std::uint64_t>(r.start) + r.length;
        if (r.start < previousEnd || end > size || r.length == 0) __builtin_trap();
        previousEnd = end;
        // A record that reads (in any encoding) writes text that reads back to the same entry.
        const auto read = ODMiddevEntry::readFromFileText(text.substr(r.start, r.length), "fuzz");
        if (!read) continue;
        const std::string out = read->xmlDescriptionWithBreak("\n");
        const auto back = ODMiddevEntry::readFromFileText(out, "fuzz");
        if (!back || back->xmlDescriptionWithBreak("\n") != out) __builtin_trap();
    }

    const ODMiddevEntry entry = ODMiddevEntry::initFromXMLString(text);
    const std::string written = entry.xmlDescriptionWithBreak("\n");
    const ODMiddevEntry again = ODMiddevEntry::initFromXMLString(written);
    if (again.xmlDescriptionWithBreak("\n") != written) __builtin_trap();
    return 0;
}
