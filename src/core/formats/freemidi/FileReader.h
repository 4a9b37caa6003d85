#pragma once
#include "formats/freemidi/DataPointer.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ondrelle {

/// Walks the bytes of a text file with a movable marker: finds characters, reads delimited
/// strings and signed decimal numbers, and can confine searches to a stretch ahead (usually the
/// rest of the line). Every read stays inside the data; a failed search leaves the marker alone.
///
/// On loading, the bytes are taken as UTF-8 when valid, else as Windows-1252 (and turned into
/// UTF-8); line ends LF and CR LF become CR; then every control byte other than white space
/// (blank, tab, VT, FF, CR) is dropped.
/// The scanner's marks are ASCII, so the bytes of non-ASCII characters never match one.
class FileReader {
public:
    /// An empty reader (length 0) when the file cannot be read.
    explicit FileReader(const std::filesystem::path& path);
    [[nodiscard]] static std::unique_ptr<FileReader>
    initWithContentsOfFile(const std::filesystem::path& path) {
        return std::make_unique<FileReader>(path);
    }
    /// A reader over the given bytes (filtered the same way).
    [[nodiscard]] static std::unique_ptr<FileReader> withBytes(std::string_view bytes);

    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    /// The filtered bytes.
    [[nodiscard]] const std::string& fileData() const { return fileData_; }
    [[nodiscard]] DataPointer data() const { return DataPointer::dataPointerFromData(fileData_); }
    [[nodiscard]] std::size_t length() const { return fileData_.size(); }

    // Position.
    [[nodiscard]] std::size_t marker() const { return marker_; }
    [[nodiscard]] const char* markerPtr() const { return fileData_.data() + marker_; }
    [[nodiscard]] const char* startPtr() const { return fileData_.data(); }
    [[nodiscard]] const char* endPtr() const { return fileData_.data() + fileData_.size(); }
    void zeroMarker() { marker_ = 0; }
    /// Sets the marker, kept to the data.
    void setMarker(std::size_t m) { marker_ = std::min(m, fileData_.size()); }
    /// One byte forward unless at the end.
    void inc();
    /// One byte back unless at 0.
    void dec();
    /// Moves by n only when the new position is >= 0 and < length.
    void incMarkerBy(std::ptrdiff_t n);
    [[nodiscard]] bool endOfFile() const { return marker_ >= fileData_.size(); }
    /// Bytes from the marker to the search end (the limit when one is set); never negative.
    [[nodiscard]] std::size_t remainingLength() const;
    /// The byte at the marker, 0 at the end.
    [[nodiscard]] char getCharAtMark() const { return endOfFile() ? '\0' : fileData_[marker_]; }
    /// Saves / restores the marker (one saved position per reader).
    void saveMarker() { savedMarker_ = marker_; }
    void restoreMarker() { marker_ = std::min(savedMarker_, fileData_.size()); }

    // Tokens and limits.
    /// The token characters of getNextToken (copied).
    void setTokens(std::string_view tokens) { tokens_ = tokens; }
    /// Confines searches to the stretch before the next c; false (no limit set) when none.
    bool stopSearchAtNext(char c);
    void cancelStop() { limitSearch_ = false; }
    [[nodiscard]] bool limitSearch() const { return limitSearch_; }
    [[nodiscard]] std::size_t limitLength() const { return limitLength_; }

    // Searches: from the marker (the byte at the marker included), within remainingLength.
    /// The distance from the marker to the next c.
    bool offsetToNextIs(char c, std::size_t& offset) const;
    /// Moves onto the next c (a c at the marker is found at once).
    bool jumpTo(char c);
    /// Finds the next token byte, moves just past it and reports it.
    bool getNextToken(char& token);
    /// Within the stretch before the next c: the first byte that is in `set`. The marker stays.
    bool expressionTerminatedByContainsFoundChar(char c, std::string_view set, char& found);

    // Strings.
    /// The bytes from the marker to the next c (exclusive); the marker ends one past c, or stays
    /// where it was when `moveMark` is false. False, nothing changed, when there is no c.
    bool getStringTerminatedByMoveMark(std::string& out, char c, bool moveMark);
    /// The same, compacted: control bytes dropped and every run of blanks made one blank.
    bool getZappedStringTerminatedByMoveMark(std::string& out, char c, bool moveMark);

    // Numbers.
    /// Skips to the first digit or minus sign and reads the run of digits and minus signs there
    /// as a leading decimal integer ("12-3" is 12, "--5" is 0). False, number 0 and the marker
    /// back where it was, when there is none before the search end.
    bool getNumber(int& number);
    /// The same, but the number must start before the next c.
    bool getNumberTerminatedBy(int& number, char c);
    /// The same, but the number must lie before the absolute offset `stop`.
    bool getNumberBefore(int& number, std::size_t stop);

private:
    FileReader() = default;
    void load(std::string_view bytes);
    [[nodiscard]] std::size_t searchEnd() const;

    std::string fileData_;
    std::size_t marker_ = 0;
    std::size_t savedMarker_ = 0;
    std::string tokens_;
    bool limitSearch_ = false;
    std::size_t limitLength_ = 0;
};

} // namespace ondrelle
