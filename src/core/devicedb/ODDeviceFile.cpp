/*
 * Indexes the device type entries of one middev file by byte position and edits them in place, so
 * text outside the edited entry is kept as it was. Reading scans the text for record ranges and
 * names, reports them to the database when there is one, and leaves the key index to the first
 * lookup. An edit re-reads the file, checks it against the remembered size and positions, builds
 * the whole new text and writes it, and only then changes the records in memory. The record list
 * stays in file order, since gaps, shifts and insert positions are all worked out from
 * neighbouring records.
 */
#include "devicedb/ODDeviceFile.h"

#include "devicedb/ODDeviceDB.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/TextDecoding.h"
#include "util/Unicode.h"

#include <algorithm>
#include <limits>
#include <unistd.h>

namespace ondrelle {

namespace {
constexpr std::string_view kListOpen = "<MIDIDeviceTypes>";
// Has no ">" because attributes follow. It is also the beginning of the list's own tag, so a match
// counts only after the character behind it has been checked.
constexpr std::string_view kRecordOpen = "<MIDIDeviceType";
constexpr std::string_view kRecordClose = "</MIDIDeviceType>";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What could be read of one start tag. Without an end the tag was cut off or malformed, even if
// some attributes were already found. The names are views into the scanned text, still undecoded,
// and must not outlive it.
struct StartTag {
    std::optional<std::size_t> end; ///< offset after the tag's ">"
    bool empty = false;             ///< the tag ends in "/>"
    std::optional<std::string_view> manufacturer, model;
};

/// The attributes of the start tag whose name ends at `at`. The names are taken from this tag
/// only (in any order, either quote), so a tag that lacks one never borrows it from a later
/// element and no record spans two elements.
StartTag scanStartTag(std::string_view text, std::size_t at) {
    StartTag tag;
    std::size_t i = at;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i >= text.size()) break;
        // Tested only between attributes, so a ">" or "/>" inside a quoted value does not end the
        // tag.
        if (text[i] == '>' || (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '>')) {
            tag.empty = text[i] == '/';
            // The offset is one past the tag: with ">" at 40 it is 41, with "/>" at 40 it is 42.
            tag.end = i + (tag.empty ? 2 : 1);
            return tag;
        }
        const std::size_t nameStart = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '<')
            ++i;
        const std::string_view name = text.substr(nameStart, i - nameStart);
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '=' || name.empty()) return tag; // not a well-formed tag
        ++i;
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return tag;
        const char quote = text[i++];
        // The value runs to the same kind of quote that opened it, so Model='7" pad' gives 7" pad.
        const std::size_t valueEnd = text.find(quote, i);
        if (valueEnd == std::string_view::npos) return tag;
        const std::string_view value = text.substr(i, valueEnd - i);
        // XML allows no raw "<" in an attribute value. Finding one means that the closing quote is
        // missing and the search ran on into later markup, so the tag is given up.
        if (value.find('<') != std::string_view::npos) return tag;
        if (name == "Manufacturer")
            tag.manufacturer = value;
        else if (name == "Model")
            tag.model = value;
        i = valueEnd + 1;
    }
    return tag;
}

/// Positions are 32-bit; larger files are not indexed.
constexpr std::uint64_t kMaxFileSize = std::numeric_limits<std::uint32_t>::max();

// Record positions are moved by a signed 32-bit amount, while a file may be up to the unsigned
// 32-bit limit. A shift therefore has to be tested before it is narrowed.
bool fitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}
} // namespace

// ---- ODDeviceEntry ----

std::string ODDeviceEntry::parseMiddevForFileSetDelta(const ODMiddevEntry& entry, const ODDeviceFile& file,
                                                      std::int32_t& delta) {
    // Uses the file's own line break, so a rewritten entry does not mix line endings.
    std::string bytes = entry.xmlDataWithBreak(file.newline());
    // A file that is not all UTF-8 gets text that reads the same in any encoding it is taken in.
    if (!file.isUtf8()) bytes = middevtext::asciiWithReferences(bytes);
    // New size minus old size: an entry going from 400 to 460 bytes gives +60. A record made with
    // length 0 gives the full size of its text. This must be computed before the length is
    // overwritten below.
    delta = static_cast<std::int32_t>(static_cast<std::int64_t>(bytes.size()) -
                                      static_cast<std::int64_t>(length_));
    length_ = static_cast<std::uint32_t>(bytes.size());
    return bytes;
}

// Reads the file again on each call and parses just this record's range. The flag is set only when
// there was text that did not parse; an unreadable file or a range outside it gives nothing with
// the flag left false, so a caller can tell the two cases apart.
std::optional<ODMiddevEntry> ODDeviceEntry::middevEntryforFile(const ODDeviceFile& file, bool* notWellFormed,
                                                               UserInterface* alerts) const {
    if (notWellFormed) *notWellFormed = false;
    auto bytes = readFileBytes(file.path());
    if (!bytes || filePos_ > bytes->size() || length_ == 0) return std::nullopt;
    const std::string_view text = std::string_view(*bytes).substr(filePos_, length_);
    if (text.empty()) return std::nullopt;
    auto entry = ODMiddevEntry::readFromFileText(text, file.path().filename().string(), alerts);
    if (!entry && notWellFormed) *notWellFormed = true;
    return entry;
}

// ---- ODDeviceFile ----

ODDeviceFile::ODDeviceFile(std::filesystem::path path, ODDeviceDB* db)
    : path_(std::move(path))
    , db_(db) {}

// Reading is separate from construction because it calls shared_from_this, which works only once a
// shared_ptr owns the object.
std::shared_ptr<ODDeviceFile> ODDeviceFile::initFromPathDb(const std::filesystem::path& path,
                                                           ODDeviceDB* db) {
    auto file = std::make_shared<ODDeviceFile>(path, db);
    file->read();
    return file;
}

ODDeviceFile::Scan ODDeviceFile::scan(std::string_view text) {
    Scan result;
    // A single CRLF anywhere decides for CRLF. Text with no line break at all ends up with "\r".
    if (text.find("\r\n") != std::string_view::npos)
        result.newline = "\r\n";
    else if (text.find('\n') != std::string_view::npos)
        result.newline = "\n";
    else
        result.newline = "\r";
    // Leaves before any offset is narrowed to 32 bits; the result then holds just the line break.
    if (text.size() > kMaxFileSize) return result;

    std::size_t at = text.find(kListOpen);
    if (at == std::string_view::npos) return result;
    at += kListOpen.size();
    // Offset just behind the list's opening tag: for a tag at 200, which is 17 bytes long, it is
    // 217. An insert into a list without records goes here.
    result.listStart = static_cast<std::uint32_t>(at);
    while (at < text.size()) {
        std::size_t start = text.find(kRecordOpen, at);
        if (start == std::string_view::npos) break;
        const std::size_t afterName = start + kRecordOpen.size();
        if (afterName < text.size() && !isSpace(text[afterName]) && text[afterName] != '>' &&
            text[afterName] != '/') {
            at = afterName; // another element whose name begins the same way
            continue;
        }
        const StartTag tag = scanStartTag(text, afterName);
        // Scanning stops at the first record that is malformed or lacks a name. The records before
        // it stay indexed; this one and everything behind it do not.
        if (!tag.end || !tag.manufacturer || !tag.model) break;
        std::size_t end = *tag.end;
        if (!tag.empty) {
            // The search starts behind the start tag and takes the nearest closing tag. The
            // constant includes ">", so the list's closing tag cannot match.
            const std::size_t close = text.find(kRecordClose, *tag.end);
            if (close == std::string_view::npos) break;
            end = close + kRecordClose.size();
        }
        // Names are decoded so they compare equal to the same names read through the XML
        // reader (a document's "Allen &amp; Heath" is the manufacturer Allen & Heath), and an
        // entry that is not UTF-8 is read as Windows-1252, as its entry is.
        const bool utf8 = isValidUtf8(text.substr(start, end - start));
        auto name = [utf8](std::string_view raw) {
            return middevtext::decodeAttribute(utf8 ? std::string(raw) : decodeWindows1252(raw));
        };
        result.records.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start),
                                  name(*tag.manufacturer), name(*tag.model)});
        // Continues behind the whole record, so ranges never overlap and come out in file order.
        at = end;
    }
    return result;
}

// Starts from the state of an empty file. If the file cannot be read or is too large, that state
// remains: lookups find nothing, and inserts are refused because there is no list start.
void ODDeviceFile::read() {
    entries_.clear();
    index_.clear();
    indexBuilt_ = true;
    haveDuplicates_ = false;
    listStart_.reset();
    size_ = 0;
    auto bytes = readFileBytes(path_);
    if (!bytes) return;
    if (bytes->size() > kMaxFileSize) {
        ODLogf("middev file too large to index: %s", path_.c_str());
        return;
    }
    size_ = bytes->size();
    utf8_ = isValidUtf8(*bytes);
    Scan found = scan(*bytes);
    newline_ = found.newline;
    listStart_ = found.listStart;

    // Repeats of a key: sorting the keys finds them without building the index, which is made
    // only when the file is first looked into (most files of a scan never are).
    const std::size_t n = found.records.size();
    std::vector<std::string> keys(n);
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = found.records[i].manufacturer + found.records[i].model;
        order[i] = i;
    }
    // Equal keys are ordered by their place in the file, so the first occurrence leads its group
    // and only the later ones are marked. Records A, B, A sort as 0, 2, 1, and record 2 is the
    // repeat.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = keys[a].compare(keys[b]);
        return c < 0 || (c == 0 && a < b);
    });
    std::vector<bool> repeat(n, false);
    for (std::size_t i = 1; i < n; ++i)
        if (keys[order[i]] == keys[order[i - 1]]) repeat[order[i]] = true;

    auto self = shared_from_this();
    entries_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto& r = found.records[i];
        if (repeat[i]) {
            ODLogf("Duplicate: %s:  %s -> %s", path_.c_str(), r.manufacturer.c_str(), r.model.c_str());
            if (db_) db_->addDuplicate({path_.string(), r.manufacturer, r.model});
            haveDuplicates_ = true;
        }
        // The key is moved out here, after all comparisons are done. The names are still needed
        // for this call and are moved into the record only afterwards.
        if (db_) db_->registerRecord(r.model, r.manufacturer, std::move(keys[i]), self);
        auto record = std::make_shared<ODDeviceEntry>(r.start, r.length);
        record->setNames(std::move(r.manufacturer), std::move(r.model));
        entries_.push_back(std::move(record));
    }
    // With no records the empty index is already complete; otherwise the first lookup builds it.
    indexBuilt_ = entries_.empty();
}

// Has to run before any direct use of the index. The key is the manufacturer directly followed by
// the model: "Acme" and "X1" give "AcmeX1".
void ODDeviceFile::ensureIndex() const {
    if (indexBuilt_) return;
    index_.reserve(entries_.size());
    for (const auto& record : entries_) // a later record of a key replaces the earlier
        index_.insert_or_assign(record->manufacturer() + record->model(), record);
    indexBuilt_ = true;
}

std::vector<std::string> ODDeviceFile::keys() const {
    ensureIndex();
    std::vector<std::string> k;
    k.reserve(index_.size());
    for (const auto& [key, record] : index_)
        k.push_back(key);
    std::sort(k.begin(), k.end());
    return k;
}

std::shared_ptr<ODDeviceEntry> ODDeviceFile::entryForKey(std::string_view key) const {
    ensureIndex();
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second;
}

std::optional<std::size_t> ODDeviceFile::recordNumForKey(std::string_view key) const {
    auto record = entryForKey(key);
    if (!record) return std::nullopt;
    // Compares pointers, not names, so among records with the same key it finds exactly the one
    // the index holds.
    auto it = std::find(entries_.begin(), entries_.end(), record);
    if (it == entries_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - entries_.begin());
}

std::optional<std::uint32_t> ODDeviceFile::positionForKey(std::string_view key) const {
    auto record = entryForKey(key);
    if (!record) return std::nullopt;
    return record->filePos();
}

std::optional<std::uint32_t> ODDeviceFile::lengthForKey(std::string_view key) const {
    auto record = entryForKey(key);
    if (!record) return std::nullopt;
    return record->length();
}

std::optional<ODMiddevEntry> ODDeviceFile::middevEntryForKey(std::string_view key, bool* notWellFormed,
                                                             UserInterface* alerts) const {
    // Cleared before the lookup, so an unknown key is not reported as a malformed entry.
    if (notWellFormed) *notWellFormed = false;
    auto record = entryForKey(key);
    if (!record) return std::nullopt;
    return record->middevEntryforFile(*this, notWellFormed, alerts);
}

// Bytes between this record's end and the next one's start, or 0 for the last record. A record
// ending at 400 followed by one at 403 gives 3. The unsigned subtraction relies on the records
// being in file order.
std::uint32_t ODDeviceFile::gapAfterRecord(std::size_t record) const {
    if (record + 1 >= entries_.size()) return 0;
    return entries_[record + 1]->filePos() - entries_[record]->rangeAfter();
}

// The three parts are views into the given bytes, which must stay alive while they are used.
// Joined, they give the whole text again; a record number out of range gives three empty parts.
ODDeviceFile::Division ODDeviceFile::divideFileAtRecord(std::string_view bytes, std::size_t record) const {
    Division d;
    if (record >= entries_.size()) return d;
    const auto& r = *entries_[record];
    const std::size_t pos = std::min<std::size_t>(r.filePos(), bytes.size());
    const std::size_t end = std::min<std::size_t>(r.rangeAfter(), bytes.size());
    d.before = bytes.substr(0, pos);
    d.record = bytes.substr(pos, end - pos);
    d.after = bytes.substr(end);
    return d;
}

// Moves the given record and all behind it. Call it only after the new text has been written, or
// the positions no longer match the disk.
void ODDeviceFile::adjustPositionsByStartingAtRecord(std::int32_t delta, std::size_t record) {
    for (std::size_t i = record; i < entries_.size(); ++i)
        entries_[i]->changePositionBy(delta);
}

// Each edit starts here. It yields the current bytes only if the file is readable and writable,
// its size is the remembered one, and each record range still starts and ends like a record.
std::optional<std::string> ODDeviceFile::bytesForEdit() const {
    if (::access(path_.c_str(), R_OK | W_OK) != 0) return std::nullopt;
    auto bytes = readFileBytes(path_);
    if (!bytes) return std::nullopt;
    // The index was built from the file as it was; when another program changed it since,
    // editing by the old positions would damage it, so the edit is refused.
    bool same = bytes->size() == size_;
    for (std::size_t i = 0; same && i < entries_.size(); ++i) {
        const auto& r = *entries_[i];
        // Widened to 64 bits, since the sum of two 32-bit values could wrap and pass the test.
        if (static_cast<std::uint64_t>(r.filePos()) + r.length() > bytes->size()) {
            same = false;
            break;
        }
        const std::string_view text = std::string_view(*bytes).substr(r.filePos(), r.length());
        same = text.starts_with(kRecordOpen) && text.ends_with(">");
    }
    if (!same) {
        ODLogf("middev file changed on disk since it was read, not edited: %s", path_.c_str());
        return std::nullopt;
    }
    return bytes;
}

bool ODDeviceFile::writeBytes(const std::string& bytes) {
    if (bytes.size() > kMaxFileSize) return false;
    // Write through a symbolic link to the file it names, so the link stays a link.
    std::error_code ec;
    std::filesystem::path target = std::filesystem::canonical(path_, ec);
    if (ec) target = path_;
    if (!writeFileAtomically(target, bytes)) {
        ODLogf("Could not rewrite middev file: %s", path_.c_str());
        return false;
    }
    // The next edit compares against this size, and the next entry text is encoded according to
    // this flag. Record positions are left to the caller.
    size_ = bytes.size();
    utf8_ = isValidUtf8(bytes);
    return true;
}

bool ODDeviceFile::insertEntryForKey(const ODMiddevEntry& entry, const std::string& key) {
    auto bytes = bytesForEdit();
    if (!bytes || !listStart_) return false;

    // The first key, in case-insensitive order, that sorts after the new one; of keys that
    // differ only in case, the one whose record comes first in the file.
    ensureIndex();
    const std::string foldedKey = caseFold(key);
    std::shared_ptr<ODDeviceEntry> next;
    std::string nextFolded;
    for (const auto& [k, record] : index_) {
        std::string f = caseFold(k);
        // Keys equal to the new one apart from case are passed over too, so the new record goes in
        // front of the first strictly greater key. The index has no order, so all of it is
        // searched for the smallest such key.
        if (f <= foldedKey) continue;
        if (!next || f < nextFolded || (f == nextFolded && record->filePos() < next->filePos())) {
            next = record;
            nextFolded = std::move(f);
        }
    }

    std::size_t recordNum = entries_.size();
    std::uint32_t insertAt = 0;
    const bool atEnd = !next;
    if (next) {
        recordNum =
            static_cast<std::size_t>(std::find(entries_.begin(), entries_.end(), next) - entries_.begin());
        insertAt = next->filePos();
    } else {
        // Behind the last record; in a list without records, right after the list's opening tag.
        insertAt = entries_.empty() ? *listStart_ : entries_.back()->rangeAfter();
    }
    const std::string_view head = std::string_view(*bytes).substr(0, insertAt);
    const std::string_view tail = std::string_view(*bytes).substr(insertAt);

    // Length 0 makes the delta below the full size of the new text.
    auto record = std::make_shared<ODDeviceEntry>(insertAt, 0);
    record->setNames(entry.manufacturer(), entry.model());
    std::int32_t delta = 0;
    const std::string text = record->parseMiddevForFileSetDelta(entry, *this, delta);
    const std::string sep = separator();

    std::string out;
    out.reserve(bytes->size() + text.size() + 2 * sep.size());
    out += head;
    std::int64_t shift = delta;
    std::uint32_t newPos = insertAt;
    if (atEnd) {
        out += sep;
        newPos += static_cast<std::uint32_t>(sep.size());
    }
    out += text;
    // Keeps the new record apart from markup that would follow it directly. In front of an
    // existing record this always applies, as a record starts with "<". With 50 bytes of text and
    // a 2-byte separator inserted at 200, the new record sits at 200 and the old one moves by 52
    // to 252.
    if (!tail.empty() && tail.front() == '<') {
        out += sep;
        shift += static_cast<std::int64_t>(sep.size());
    }
    out += tail;
    // Up to here only local values have changed, so a refusal leaves the index and records
    // matching the file.
    if (!fitsInt32(shift) || !writeBytes(out)) return false;

    record->setPos(newPos);
    index_[key] = record;
    if (atEnd) {
        entries_.push_back(record);
    } else {
        // Shift first, insert second: the new record takes this same place in the list and already
        // has its final position.
        adjustPositionsByStartingAtRecord(static_cast<std::int32_t>(shift), recordNum);
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(recordNum), record);
    }
    return true;
}

bool ODDeviceFile::updateEntryForKey(const ODMiddevEntry& entry, std::string_view key) {
    auto bytes = bytesForEdit();
    if (!bytes) return false;
    const auto recordNum = recordNumForKey(key);
    if (!recordNum) return false;
    const Division parts = divideFileAtRecord(*bytes, *recordNum);
    // An entry that does not read was never shown as it is; writing over it would lose it.
    if (!ODMiddevEntry::readFromFileText(parts.record, path_.filename().string())) {
        ODLogf("middev entry %s in %s does not read; left as it is", std::string(key).c_str(), path_.c_str());
        return false;
    }
    // Work on a copy so a failed write leaves the record's length as it was.
    ODDeviceEntry updated = *entries_[*recordNum];
    std::int32_t delta = 0;
    const std::string text = updated.parseMiddevForFileSetDelta(entry, *this, delta);
    // Empty text would remove the record from the file while it stayed in the list.
    if (text.empty()) return false;
    std::string out;
    out.reserve(parts.before.size() + text.size() + parts.after.size());
    out += parts.before;
    out += text;
    out += parts.after;
    if (!writeBytes(out)) return false;
    entries_[*recordNum]->setLength(updated.length());
    // Starts one record later, because the rewritten record keeps its start and only what follows
    // it moves.
    adjustPositionsByStartingAtRecord(delta, *recordNum + 1);
    return true;
}

bool ODDeviceFile::deleteEntryforKey(std::string_view key) {
    auto bytes = bytesForEdit();
    if (!bytes) return false;
    const auto recordNum = recordNumForKey(key);
    if (!recordNum) return false;
    const Division parts = divideFileAtRecord(*bytes, *recordNum);
    // The gap goes together with the record, so the next record takes over its exact position. For
    // the last record the gap is 0 and the text behind it stays.
    const std::uint32_t gap = gapAfterRecord(*recordNum);
    std::string out;
    out.reserve(bytes->size());
    out += parts.before;
    out += std::string_view(parts.after).substr(std::min<std::size_t>(gap, parts.after.size()));
    if (!writeBytes(out)) return false;
    // Must be taken before the record is erased. A record at 300 with length 100 and a gap of 3
    // removes 103 bytes, which brings the next one from 403 to 300.
    const std::int64_t removed = static_cast<std::int64_t>(entries_[*recordNum]->length()) + gap;
    index_.erase(index_.find(key));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*recordNum));
    // After the erase this number means the former next record, the first one that has to move.
    adjustPositionsByStartingAtRecord(static_cast<std::int32_t>(-removed), *recordNum);
    return true;
}

} // namespace ondrelle
