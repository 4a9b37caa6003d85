/*
 * Supplies the number handling the record readers share: hexadecimal pairs, decimal runs and the
 * 0-127 limit.
 */
#include "model/MIDIMessage.h"

#include <algorithm>
#include <limits>

namespace ondrelle {

int MIDIMessage::hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::uint8_t MIDIMessage::getByte(char high, char low) {
    // The -1 of a character that is no digit becomes 0, so "4x" gives 64.
    const int h = std::max(hexDigitValue(high), 0);
    const int l = std::max(hexDigitValue(low), 0);
    return static_cast<std::uint8_t>(h * 16 + l);
}

namespace midimsg {

std::int32_t checkedDataValue(std::int64_t v) {
    // Only -1 passes as not set; -5 becomes 0 and 200 becomes 127.
    if (v == -1) return -1;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, 127));
}

std::int64_t readDecimal(std::string_view text, std::size_t& pos) {
    constexpr std::int64_t cap = std::numeric_limits<std::int32_t>::max();
    std::int64_t v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Capping at every digit keeps the 64-bit product from overflowing, however long the run.
        v = std::min(cap, v * 10 + (text[pos] - '0'));
        ++pos;
    }
    return v;
}

} // namespace midimsg
} // namespace ondrelle
