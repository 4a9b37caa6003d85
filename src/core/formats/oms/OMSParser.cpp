/*
 * Reads big-endian numbers and length-prefixed Mac Roman strings from bytes held in memory. byte()
 * supplies the number reads and the length bytes, while copyInto() takes runs of bytes; both move
 * one shared position that never passes the end of the data. Running short sets a flag that no
 * function here clears, and the read still returns zeros or a shorter string, so a caller can read
 * several fields and test the flag afterwards. Text goes through decodeName(), which converts to
 * UTF-8 first and then filters control characters.
 */
#include "formats/oms/OMSParser.h"

#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/Unicode.h"

#include <cerrno>
#include <iconv.h>

namespace ondrelle {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One conversion descriptor per thread: a descriptor carries state and is not shared.
class MacRomanConverter {
public:
    MacRomanConverter()
        : cd_(iconv_open("UTF-8", "MACINTOSH")) {
        if (!ready())
            ODLog("OMS: no Mac Roman converter (iconv \"MACINTOSH\"); non-ASCII characters read as U+FFFD");
    }
    ~MacRomanConverter() {
        if (ready()) iconv_close(cd_);
    }
    // A copy would close the same descriptor a second time, so copying is ruled out.
    MacRomanConverter(const MacRomanConverter&) = delete;
    MacRomanConverter& operator=(const MacRomanConverter&) = delete;

    /// The bytes as UTF-8; a byte that does not convert (or every non-ASCII byte, without a
    /// converter) becomes U+FFFD.
    std::string toUtf8(std::string_view bytes) {
        std::string out;
        std::string in(bytes);
        char* inPtr = in.data();
        std::size_t inLeft = in.size();
        // Every Mac Roman character is in the Basic Multilingual Plane: at most 3 bytes each.
        std::string buffer(in.size() * 3 + 4, '\0');
        while (inLeft > 0) {
            if (!ready()) {
                const auto b = static_cast<unsigned char>(*inPtr);
                appendUtf8(out, b < 0x80 ? char32_t(b) : kReplacement);
                ++inPtr, --inLeft;
                continue;
            }
            char* outPtr = buffer.data();
            std::size_t outLeft = buffer.size();
            // iconv moves inPtr and inLeft past what it converted even when it fails, so the
            // output is kept before the error is looked at, and inPtr then stands on the offending
            // byte.
            const std::size_t done = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer.data(), buffer.size() - outLeft);
            if (done != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // A byte outside the table (or cut short): mark it and go on after it.
            appendUtf8(out, kReplacement);
            ++inPtr, --inLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    [[nodiscard]] bool ready() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_;
};

} // namespace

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
    // The high byte is read in a statement of its own because the operands of | have no fixed
    // evaluation order; bytes 0x12 0x34 give 0x1234.
    const std::uint16_t hi = byte();
    return static_cast<std::uint16_t>((hi << 8) | byte());
}

std::uint32_t OMSParser::read4() {
    const std::uint32_t hi = read2();
    return (hi << 16) | read2();
}

void OMSParser::skip(std::uint8_t count) {
    // pos_ never exceeds the size, so the subtraction cannot wrap.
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
    return formats::oms::decodeName(copyInto(byte()));
}

namespace formats::oms {

std::string decodeName(std::string_view macRoman) {
    thread_local MacRomanConverter converter;
    const std::string text = converter.toUtf8(macRoman);
    std::string name;
    name.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = nextCodepoint(text, pos);
        // Tab is tested first because it is itself a control character and would otherwise be
        // dropped.
        if (cp == U'\t')
            name += ' ';
        else if (!isControlCharacter(cp))
            name.append(text, start, pos - start);
    }
    return name;
}

} // namespace formats::oms

} // namespace ondrelle
