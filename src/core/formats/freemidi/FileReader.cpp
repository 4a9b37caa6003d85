/*
 * Loads text into one filtered buffer and scans it with a marker and an optional search limit.
 * Searches go through searchEnd or remainingLength, so a limit set by stopSearchAtNext confines
 * token, string and number reads alike until cancelStop. Marker and limit are both absolute
 * offsets into the buffer. Reads that succeed usually move the marker on, so successive calls walk
 * along a line.
 */
#include "formats/freemidi/FileReader.h"

#include "util/FileUtil.h"
#include "util/StringExtensions.h"
#include "util/TextDecoding.h"

#include <algorithm>

namespace ondrelle {

namespace {
// Control bytes go; printable ASCII, white space and the bytes of non-ASCII characters stay.
bool keptByLoader(unsigned char c) {
    return (c >= 32 && c != 127) || (c >= '\t' && c <= '\r');
}
// Also decides where a number goes on; a plus sign is passed over, so "+5" reads as 5.
bool startsNumber(char c) {
    return (c >= '0' && c <= '9') || c == '-';
}
} // namespace

FileReader::FileReader(const std::filesystem::path& path) {
    if (auto bytes = readFileBytes(path)) load(*bytes);
}

std::unique_ptr<FileReader> FileReader::withBytes(std::string_view bytes) {
    std::unique_ptr<FileReader> r(new FileReader());
    r->load(bytes);
    return r;
}

void FileReader::load(std::string_view raw) {
    // Text in any encoding is read: UTF-8 when valid, else Windows-1252 (classic files).
    const std::string bytes = decodeText(raw);
    fileData_.clear();
    fileData_.reserve(bytes.size());
    // Lines end in CR in the classic files; files that went through other systems end them in LF
    // or CR LF, and those become the one CR the scanner looks for.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // The LF that follows writes the CR, so CR LF gives one line end and not two.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        if (c == '\n')
            fileData_ += '\r';
        else if (keptByLoader(static_cast<unsigned char>(c)))
            fileData_ += c;
    }
    marker_ = 0;
}

void FileReader::inc() {
    if (marker_ < fileData_.size()) ++marker_;
}

void FileReader::dec() {
    if (marker_ > 0) --marker_;
}

void FileReader::incMarkerBy(std::ptrdiff_t n) {
    // Signed arithmetic lets a step back past 0 show as a negative target. A target equal to the
    // length is refused here, although inc and setMarker can reach the end.
    const auto target = static_cast<std::ptrdiff_t>(marker_) + n;
    if (target >= 0 && target < static_cast<std::ptrdiff_t>(fileData_.size())) marker_ = std::size_t(target);
}

std::size_t FileReader::searchEnd() const {
    // The limit is an offset from the start of the data, not a count from the marker.
    return limitSearch_ ? std::min(limitLength_, fileData_.size()) : fileData_.size();
}

std::size_t FileReader::remainingLength() const {
    const std::size_t end = searchEnd();
    return marker_ < end ? end - marker_ : 0;
}

bool FileReader::stopSearchAtNext(char c) {
    std::size_t offset = 0;
    // The search obeys a limit already in force, so a second call can only keep or shorten the
    // stretch.
    if (!offsetToNextIs(c, offset)) return false;
    limitLength_ = marker_ + offset;
    limitSearch_ = true;
    return true;
}

bool FileReader::offsetToNextIs(char c, std::size_t& offset) const {
    const std::size_t n = remainingLength();
    const auto* begin = fileData_.data() + marker_;
    const auto* hit = std::find(begin, begin + n, c);
    if (hit == begin + n) return false;
    offset = std::size_t(hit - begin);
    return true;
}

bool FileReader::jumpTo(char c) {
    std::size_t offset = 0;
    if (!offsetToNextIs(c, offset)) return false;
    marker_ += offset;
    return true;
}

bool FileReader::getNextToken(char& token) {
    if (tokens_.empty()) return false;
    const std::size_t end = searchEnd();
    for (std::size_t p = marker_; p < end; ++p) {
        if (tokens_.find(fileData_[p]) != std::string::npos) {
            token = fileData_[p];
            // The marker moves only on a hit; when no token is found it stays, and token keeps its
            // old value.
            marker_ = p + 1;
            return true;
        }
    }
    return false;
}

bool FileReader::expressionTerminatedByContainsFoundChar(char c, std::string_view set, char& found) {
    // stopSearchAtNext overwrites the limit, so the caller's limit is kept here and put back
    // below.
    const bool hadLimit = limitSearch_;
    const std::size_t oldLimit = limitLength_;
    if (!stopSearchAtNext(c)) return false;
    bool ok = false;
    for (std::size_t p = marker_; p < limitLength_; ++p) {
        if (set.find(fileData_[p]) != std::string_view::npos) {
            found = fileData_[p];
            ok = true;
            break;
        }
    }
    cancelStop();
    // A limit that was set before stays in force.
    limitSearch_ = hadLimit;
    limitLength_ = oldLimit;
    return ok;
}

bool FileReader::getStringTerminatedByMoveMark(std::string& out, char c, bool moveMark) {
    std::size_t offset = 0;
    if (!offsetToNextIs(c, offset)) return false;
    out.assign(fileData_, marker_, offset);
    if (moveMark) marker_ += offset + 1;
    return true;
}

bool FileReader::getZappedStringTerminatedByMoveMark(std::string& out, char c, bool moveMark) {
    std::string raw;
    if (!getStringTerminatedByMoveMark(raw, c, moveMark)) return false;
    out.clear();
    for (char ch : raw) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 32 || u == 127) continue;
        // Control bytes are dropped before this test, so blank, tab, blank also shrinks to one
        // blank. A leading run keeps one blank.
        if (ch == ' ' && !out.empty() && out.back() == ' ') continue;
        out += ch;
    }
    return true;
}

bool FileReader::getNumberBefore(int& number, std::size_t stop) {
    // The stop offset is clamped to the search end, so a caller cannot read past a limit. With "12
    // 5)" ahead and stop at the parenthesis, the first call gives 12 and leaves the marker on the
    // blank, the second gives 5, and the third fails with the marker still on the parenthesis.
    stop = std::min(stop, searchEnd());
    const std::size_t start = marker_;
    std::size_t p = marker_;
    while (p < stop && !startsNumber(fileData_[p]))
        ++p;
    if (p >= stop) {
        marker_ = start;
        number = 0;
        return false;
    }
    std::size_t q = p;
    while (q < stop && startsNumber(fileData_[q]))
        ++q;
    number = intValue(std::string_view(fileData_).substr(p, q - p));
    marker_ = q;
    return true;
}

bool FileReader::getNumber(int& number) {
    return getNumberBefore(number, searchEnd());
}

bool FileReader::getNumberTerminatedBy(int& number, char c) {
    std::size_t offset = 0;
    if (!offsetToNextIs(c, offset)) {
        number = 0;
        return false;
    }
    // The marker ends just after the number, before or on c, so the terminator is still there for
    // the next call.
    return getNumberBefore(number, marker_ + offset);
}

} // namespace ondrelle
