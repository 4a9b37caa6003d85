#pragma once
#include "devicedb/ODMiddevEntry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ondrelle {

class ODDeviceDB;
class ODDeviceFile;

/// The byte range of one MIDIDeviceType element inside its file: from the "<" of
/// "<MIDIDeviceType" through the ">" of the next "</MIDIDeviceType>".
class ODDeviceEntry {
public:
    ODDeviceEntry(std::uint32_t pos, std::uint32_t length)
        : filePos_(pos)
        , length_(length) {}

    void setPos(std::uint32_t p) { filePos_ = p; }
    void setLength(std::uint32_t l) { length_ = l; }
    [[nodiscard]] std::uint32_t filePos() const { return filePos_; }
    [[nodiscard]] std::uint32_t length() const { return length_; }
    /// (filePos, length)
    [[nodiscard]] std::pair<std::uint32_t, std::uint32_t> range() const { return {filePos_, length_}; }
    /// (0, filePos): the bytes in front of the record.
    [[nodiscard]] std::pair<std::uint32_t, std::uint32_t> rangeBefore() const { return {0, filePos_}; }
    /// The offset of the first byte after the record.
    [[nodiscard]] std::uint32_t rangeAfter() const { return filePos_ + length_; }
    void changePositionBy(std::int32_t delta) { filePos_ = static_cast<std::uint32_t>(filePos_ + delta); }

    /// The entry's text in the file's line break; sets the length to the new byte length and
    /// stores new minus old length in `delta`.
    [[nodiscard]] std::string parseMiddevForFileSetDelta(const ODMiddevEntry& entry, const ODDeviceFile& file,
                                                         std::int32_t& delta);
    /// Reads the record's bytes from the file and parses them; nothing for an empty record, an
    /// unreadable file or a record that is not well-formed (then `notWellFormed` is set).
    /// `alerts`, when given, hears the "contains XML errors" alert.
    [[nodiscard]] std::optional<ODMiddevEntry> middevEntryforFile(const ODDeviceFile& file,
                                                                  bool* notWellFormed = nullptr,
                                                                  UserInterface* alerts = nullptr) const;

    /// The names as the file's scan found them (attribute text with entities decoded).
    [[nodiscard]] const std::string& manufacturer() const { return manufacturer_; }
    [[nodiscard]] const std::string& model() const { return model_; }
    void setNames(std::string mfg, std::string model) {
        manufacturer_ = std::move(mfg);
        model_ = std::move(model);
    }

private:
    std::uint32_t filePos_;
    std::uint32_t length_;
    std::string manufacturer_;
    std::string model_;
};

/// One middev file indexed by the byte positions of its entries. Edits change the bytes of one
/// entry (and its separator) and nothing else; they write the whole new content to a temporary
/// file beside the original and rename it over, so a crash or a full disk never leaves a
/// damaged file. On any failure the file and the index stay as they were and the edit returns
/// false. After a successful edit the positions in memory follow by arithmetic.
class ODDeviceFile : public std::enable_shared_from_this<ODDeviceFile> {
public:
    struct Division {
        std::string before, record, after;
    };

    /// Opens and indexes the file, registering its records with the database (may be null).
    [[nodiscard]] static std::shared_ptr<ODDeviceFile> initFromPathDb(const std::filesystem::path& path,
                                                                      ODDeviceDB* db);
    [[nodiscard]] static std::shared_ptr<ODDeviceFile> deviceFileAtPath(const std::filesystem::path& path) {
        return initFromPathDb(path, nullptr);
    }

    /// What a scan of a file's text finds: its line break, the offset after "<MIDIDeviceTypes>"
    /// and the records with their names (attribute text with entities decoded).
    struct ScannedRecord {
        std::uint32_t start, length;
        std::string manufacturer, model;
    };
    struct Scan {
        std::string newline;
        std::optional<std::uint32_t> listStart;
        std::vector<ScannedRecord> records;
    };
    /// Scans a file's text for its records; stops where a marker is missing.
    [[nodiscard]] static Scan scan(std::string_view text);

    /// Builds the records, the index and the line break from the file on disk.
    void read();

    [[nodiscard]] std::size_t countOfEntries() const { return entries_.size(); }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] const std::string& newline() const { return newline_; }
    [[nodiscard]] bool hasDuplicates() const { return haveDuplicates_; }
    /// Whether the file's bytes, as last read or written, are all UTF-8. What is written into a
    /// file that is not keeps to ASCII, with character references for the rest.
    [[nodiscard]] bool isUtf8() const { return utf8_; }
    [[nodiscard]] const std::vector<std::shared_ptr<ODDeviceEntry>>& entries() const { return entries_; }
    /// Keys in the index (for a duplicated key, the later record), in byte order.
    [[nodiscard]] std::vector<std::string> keys() const;

    [[nodiscard]] std::shared_ptr<ODDeviceEntry> entryForKey(std::string_view key) const;
    [[nodiscard]] std::optional<std::size_t> recordNumForKey(std::string_view key) const;
    [[nodiscard]] std::optional<std::uint32_t> positionForKey(std::string_view key) const;
    [[nodiscard]] std::optional<std::uint32_t> lengthForKey(std::string_view key) const;
    [[nodiscard]] std::optional<ODMiddevEntry> middevEntryForKey(std::string_view key,
                                                                 bool* notWellFormed = nullptr,
                                                                 UserInterface* alerts = nullptr) const;

    /// Bytes between the end of that record and the start of the next; 0 for the last.
    [[nodiscard]] std::uint32_t gapAfterRecord(std::size_t record) const;
    /// The bytes before the record, the record, and everything after it.
    [[nodiscard]] Division divideFileAtRecord(std::string_view bytes, std::size_t record) const;
    /// Adds the delta to the position of that record and every later one.
    void adjustPositionsByStartingAtRecord(std::int32_t delta, std::size_t record);

    /// Inserts the entry in front of the first key (case-insensitive order) that sorts after it,
    /// or behind the last record.
    [[nodiscard]] bool insertEntryForKey(const ODMiddevEntry& entry, const std::string& key);
    /// Replaces the record of the key with the entry's text.
    [[nodiscard]] bool updateEntryForKey(const ODMiddevEntry& entry, std::string_view key);
    /// Removes the record of the key and the gap that follows it.
    [[nodiscard]] bool deleteEntryforKey(std::string_view key);

    /// The separator between records: line break, line break, tab.
    [[nodiscard]] std::string separator() const { return newline_ + newline_ + "\t"; }

    explicit ODDeviceFile(std::filesystem::path path, ODDeviceDB* db);

private:
    /// The current bytes when they still match what the index was built from; else nothing
    /// (the file changed under us, or cannot be read or written).
    [[nodiscard]] std::optional<std::string> bytesForEdit() const;
    [[nodiscard]] bool writeBytes(const std::string& bytes);

    std::vector<std::shared_ptr<ODDeviceEntry>> entries_;
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void ensureIndex() const;
    mutable std::unordered_map<std::string, std::shared_ptr<ODDeviceEntry>, StringHash, std::equal_to<>>
        index_;
    mutable bool indexBuilt_ = true;
    std::string newline_ = "\n";
    std::filesystem::path path_;
    ODDeviceDB* db_;
    bool haveDuplicates_ = false;
    std::optional<std::uint32_t> listStart_; ///< offset after "<MIDIDeviceTypes>", when present
    std::uint64_t size_ = 0;                 ///< the file's size as last read or written
    bool utf8_ = true;
};

} // namespace ondrelle
