#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ondrelle {

/// Reads the big-endian numbers and Pascal strings of an OMS name document. Every read is
/// bounds-checked: past the end a read gives 0 (or nothing) and marks the parser exhausted, so a
/// truncated or foreign file yields what was read before the data ran out.
class OMSParser {
public:
    /// An empty, exhausted parser when the file cannot be read.
    explicit OMSParser(const std::filesystem::path& path);
    explicit OMSParser(std::string bytes)
        : data_(std::move(bytes)) {}
    [[nodiscard]] static OMSParser initWithContentsOfFile(const std::filesystem::path& path) {
        return OMSParser(path);
    }

    [[nodiscard]] std::uint8_t byte();
    [[nodiscard]] std::uint16_t read2();
    [[nodiscard]] std::uint32_t read4();
    /// Skips up to 255 bytes.
    void skip(std::uint8_t count);
    /// A length byte and that many characters, as a name: `formats::oms::decodeName`.
    [[nodiscard]] std::string pString();
    /// The next `count` bytes as they are (fewer at the end of the data).
    [[nodiscard]] std::string copyInto(std::size_t count);
    [[nodiscard]] std::size_t position() const { return pos_; }
    [[nodiscard]] std::size_t length() const { return data_.size(); }
    /// Whether a read ran past the end of the data.
    [[nodiscard]] bool exhausted() const { return exhausted_; }
    [[nodiscard]] bool atEnd() const { return pos_ >= data_.size(); }

private:
    std::string data_;
    std::size_t pos_ = 0;
    bool exhausted_ = false;
};

namespace formats::oms {

/// A name of an OMS file as UTF-8. The files come from classic Mac OS, so their text is Mac Roman,
/// converted by the system's iconv ("MACINTOSH"). As in the names read from other files, control
/// characters are left out and a tab becomes a blank. A byte the converter does not take becomes
/// U+FFFD, so no character is lost without a trace.
[[nodiscard]] std::string decodeName(std::string_view macRoman);

} // namespace formats::oms
} // namespace ondrelle
