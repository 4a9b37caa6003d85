/*
 * Describes a stretch of memory by its first byte and its length, and answers whether an offset or
 * a pointer falls inside it. The view frees and copies nothing, so the bytes must outlive it. The
 * setters change start and length separately and check neither against the real buffer.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ondrelle {

/// A start-and-length view over bytes someone else owns.
class DataPointer {
public:
    DataPointer() = default;
    DataPointer(const char* start, std::size_t length)
        : start_(start)
        , length_(length) {}
    [[nodiscard]] static DataPointer dataPointerFromPtrLength(const char* start, std::size_t length) {
        return {start, length};
    }
    [[nodiscard]] static DataPointer dataPointerFromData(std::string_view data) {
        return {data.data(), data.size()};
    }

    [[nodiscard]] const char* start() const { return start_; }
    [[nodiscard]] std::size_t length() const { return length_; }
    [[nodiscard]] const char* end() const { return start_ + length_; }
    void setStart(const char* start) { start_ = start; }
    void setLength(std::size_t length) { length_ = length; }
    void expandLength(std::size_t by) { length_ += by; }

    // With length 4, offset 3 is inside while 4 and -1 are not; an empty view contains no offset.
    [[nodiscard]] bool containsOffset(std::int64_t offset) const {
        return offset >= 0 && static_cast<std::uint64_t>(offset) < length_;
    }
    [[nodiscard]] bool containsPtr(const char* p) const;
    /// Both its first byte and its end are inside this view.
    [[nodiscard]] bool containsDataPointer(const DataPointer& other) const;

private:
    const char* start_ = nullptr;
    std::size_t length_ = 0;
};

} // namespace ondrelle
