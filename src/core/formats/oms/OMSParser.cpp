/*
 * Reads numbers and counted strings from a buffer held in memory. All reads move one shared
 * position that never passes the end of the data, so `skip` and `copyInto` can subtract it from
 * the size without wrapping.
 */
#include "formats/oms/OMSParser.h"

#include "util/FileUtil.h"
#include "util/StringExtensions.h"

namespace ondrelle {

OMSParser::OMSParser(const std::filesystem::path& path) {
    if (auto bytes = readFileBytes(path))
        data_ = std::move(*bytes);
    else
        exhausted_ = true;
}

std::uint8_t OMSParser::byte() {
    if (pos_ >= data_.size()) {
        exhausted_ = true;
        return 0;
    }
    return static_cast<std::uint8_t>(data_[pos_++]);
}

std::uint16_t OMSParser::read2() {
    // The high byte needs its own statement: the order of two calls within one expression is not
    // fixed.
    const std::uint16_t hi = byte();
    return static_cast<std::uint16_t>((hi << 8) | byte());
}

std::uint32_t OMSParser::read4() {
    const std::uint32_t hi = read2();
    return (hi << 16) | read2();
}

void OMSParser::skip(std::uint8_t count) {
    if (data_.size() - pos_ < count) {
        pos_ = data_.size();
        exhausted_ = true;
        return;
    }
    pos_ += count;
}

std::string OMSParser::copyInto(std::size_t count) {
    const std::size_t n = std::min(count, data_.size() - pos_);
    std::string out = data_.substr(pos_, n);
    pos_ += n;
    if (n < count) exhausted_ = true;
    return out;
}

std::string OMSParser::pString() {
    std::string s = copyInto(byte());
    zap(s);
    return s;
}

} // namespace ondrelle
