/*
 * Builds and maintains the index of middev files. scanForMiddevFiles picks a folder and writes the
 * paths found to a list file; createDB reads that list back and opens the files not screened out,
 * passing itself along. registerRecord fills two tables that must agree: models_ lists the models
 * of a manufacturer, and files_ maps manufacturer plus model to the file with the entry. Edits go
 * through the file found in files_, and post tells observers which model to show. The constructor
 * only sets the cache paths, so a scan has to come before any lookup.
 */
#include "devicedb/ODDeviceDB.h"

#include "ui/Context.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/Unicode.h"

#include <algorithm>
#include <fstream>

namespace ondrelle {

namespace fs = std::filesystem;
using namespace devicedbkeys;

namespace {

// Follows links, so a link to a folder counts as one. The error_code overload turns a failed check
// into false where the plain one would throw.
bool isFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// Looks at the link itself, so a link whose target is gone still counts as existing and its name
// is not taken for free by createFileForMfgWithEntry.
bool pathExists(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::exists(fs::symlink_status(p, ec));
}

bool ensureFolder(const fs::path& p) {
    if (isFolder(p)) return true;
    std::error_code ec;
    // The result is judged by looking again, since create_directories also returns false when the
    // folder is already there, for instance because another process has just made it.
    fs::create_directories(p, ec);
    return isFolder(p);
}

/// Depth-first listing of every "*.middev" below the folder, each folder's entries in name order
/// so the "file read last wins" rule does not depend on the file system's order. Symbolic links
/// to folders are not followed (no cycles), as the find utility does by default.
void listMiddevs(const fs::path& folder, std::vector<std::string>& out) {
    std::error_code ec;
    struct Child {
        std::string name;
        fs::path path;
        bool folder;
    };
    // Collected and sorted before descending, so the folder's iterator is finished by the time a
    // subfolder is opened. An error ends the listing of this folder only.
    std::vector<Child> children;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code tec;
        // The type comes with the listing; a link is never taken for a folder.
        const bool isLink = it->is_symlink(tec);
        const bool isDir = !isLink && it->is_directory(tec);
        std::string name = it->path().filename().string();
        // Folders pass whatever their name is; for the rest the extension must match in case, so
        // "A.MIDDEV" is left out.
        if (!isDir && !name.ends_with(".middev")) continue;
        children.push_back({std::move(name), it->path(), isDir});
    }
    std::sort(children.begin(), children.end(),
              [](const Child& a, const Child& b) { return a.name < b.name; });
    for (const auto& child : children) {
        if (child.folder) {
            listMiddevs(child.path, out);
            continue;
        }
        std::string full = child.path.string();
        // The cache holds one path per line; a name with a line break cannot be listed safely.
        if (full.find_first_of("\r\n") != std::string::npos) {
            ODLogf("Skipping middev file with a line break in its path: %s", full.c_str());
            continue;
        }
        out.push_back(std::move(full));
    }
}

/// Whether the text begins with the prefix without regard to case. ASCII folds to itself
/// lowered, so an ASCII stretch needs no Unicode folding (the common case of file paths).
bool startsWithNoCase(std::string_view text, std::string_view prefix, const std::string& foldedPrefix) {
    auto ascii = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    // The stretch of text must be ASCII too, because some other characters fold to ASCII letters:
    // in Unicode the Kelvin sign folds to k. Such text, or text shorter than the prefix, goes to
    // the full folding below.
    if (ascii(prefix) && text.size() >= prefix.size() && ascii(text.substr(0, prefix.size()))) {
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char a = text[i], b = prefix[i];
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
            if (a != b) return false;
        }
        return true;
    }
    return caseFold(text).starts_with(foldedPrefix);
}

std::vector<std::string> sortedNoCase(std::vector<std::string> v) {
    // Each name is folded once and kept beside its original, so the sort does not fold again for
    // every comparison. The move in emplace_back is only a cast until the pair is built, so
    // caseFold still reads the whole name.
    std::vector<std::pair<std::string, std::string>> folded;
    folded.reserve(v.size());
    for (auto& s : v)
        folded.emplace_back(caseFold(s), std::move(s));
    std::stable_sort(folded.begin(), folded.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    v.clear();
    for (auto& [f, s] : folded)
        v.push_back(std::move(s));
    return v;
}

} // namespace

// Returns false for a name already listed. The set is either empty or holds exactly the names in
// order: short lists are searched directly, the 32nd name copies them all into the set, and from
// the 33rd on the set finds duplicates. It stays in use if removals shorten the list again.
bool ODDeviceDB::Models::add(const std::string& model) {
    constexpr std::size_t kLinear = 32;
    if (set.empty() && order.size() < kLinear) {
        if (std::find(order.begin(), order.end(), model) != order.end()) return false;
        order.push_back(model);
        if (order.size() == kLinear) set.insert(order.begin(), order.end());
        return true;
    }
    if (!set.insert(model).second) return false;
    order.push_back(model);
    return true;
}

void ODDeviceDB::Models::remove(const std::string& model) {
    auto pos = std::find(order.begin(), order.end(), model);
    if (pos == order.end()) return;
    order.erase(pos);
    // Keeps the set equal to the list; while the list is short the set is empty and this does
    // nothing.
    set.erase(model);
}

// The keys are the same as the column identifiers of DuplicatesPresenter.
Value DuplicateEntry::toValue() const {
    Value::Dict d;
    d["path"] = Value(path);
    d["mfg"] = Value(mfg);
    d["model"] = Value(model);
    return Value(std::move(d));
}

ODDeviceDB::ODDeviceDB(Context& context)
    : context_(context) {
    setCachePaths();
}

void ODDeviceDB::setCachePaths() {
    std::string cache = context_.settings().stringForKey(kCache);
    if (cache.empty()) cache = xdg::cacheHome() + "/Ondrelle";
    cacheFolder_ = expandTilde(cache);
    middevFilesCache_ = cacheFolder_ / "middevs.txt";
    dupCache_ = cacheFolder_ / "dups";
    if (!ensureFolder(cacheFolder_)) ODLogf("Cannot create the cache folder %s", cacheFolder_.c_str());
}

// The order is fixed: the root folder, then MOTU, then Digidesign. Callers index 0 to 2 without
// checking.
std::vector<std::string> ODDeviceDB::defaultFolders() const {
    std::vector<std::string> f;
    for (const Value& v : context_.settings().arrayForKey(kDefaultMiddevFolders))
        f.push_back(expandTilde(v.toString()));
    if (f.empty()) {
        const std::string root = xdg::dataHome() + "/Ondrelle/MIDI Devices";
        f = {root, root + "/MOTU", root + "/Digidesign"};
    }
    // A setting with fewer folders is padded with empty paths, which isFolder and pathExists
    // answer with false; further ones are dropped.
    f.resize(3);
    return f;
}

// Chooses the folder to scan and sets the flags that createDB turns into a path prefix to skip.
// With MOTU in use only its own folder is scanned; otherwise the root is scanned and the MOTU
// folder left out. It may ask the user, so it is not a plain getter. Empty means the root folder
// is missing.
std::optional<std::string> ODDeviceDB::middevPath() {
    screenOutMOTU_ = false;
    screenOutDIGI_ = false;
    const auto f = defaultFolders();
    if (!isFolder(f[0])) return std::nullopt;
    bool digi = pathExists(f[2]);
    bool motu = isFolder(f[1]);
    if (digi && motu) {
        const int choice = context_.ui().choose(
            "Your <MIDI Devices> folder contains middevs for both MOTU and Digidesign",
            "Ondrelle cannot use both. Select which set of middevs to use", {"MOTU", "Digidesign"});
        // The answer is an index into the choices given, so 1 is Digidesign.
        if (choice == 1)
            motu = false;
        else
            digi = false;
    }
    if (motu) {
        screenOutDIGI_ = true;
        return f[1];
    }
    screenOutMOTU_ = true;
    if (!digi) screenOutDIGI_ = true;
    return f[0];
}

void ODDeviceDB::scanForMiddevFiles() {
    const auto folder = middevPath();
    models_.clear();
    // Points into models_, which has just been cleared; registerRecord would otherwise follow it
    // to a model list that is gone.
    lastModels_ = nullptr;
    files_.clear();
    duplicates_.clear();
    currentUserFile_.reset();
    currentUserEntry_.reset();
    currentUserEntryUnreadable_ = false;
    if (!folder) {
        // Name the folder actually looked for: here it is a setting, not a fixed system path.
        context_.ui().alert1("Unable to find the MIDI Devices folder at: " + defaultFolders()[0],
                             "Neither AMS nor Ondrelle will work properly without this");
        noMiddevs_ = true;
        return;
    }
    context_.settings().setString(kMiddevFolder, *folder);
    noMiddevs_ = false;
    std::error_code ec;
    // The old list goes first, so that createDB does not read the result of an earlier scan if the
    // new list cannot be opened for writing.
    fs::remove(middevFilesCache_, ec);
    fs::remove(dupCache_, ec);

    std::vector<std::string> paths;
    listMiddevs(*folder, paths);
    std::string list;
    for (const auto& p : paths) {
        list += p;
        list += '\n';
    }
    ensureFolder(cacheFolder_);
    // The list is made afresh at every start, so it needs no flushing to disk.
    std::ofstream cacheFile(middevFilesCache_, std::ios::binary | std::ios::trunc);
    cacheFile << list;
    cacheFile.close();
    if (!cacheFile) ODLogf("Cannot write the middev file list %s", middevFilesCache_.c_str());
    createDB();
}

void ODDeviceDB::createDB() {
    auto list = readFileBytes(middevFilesCache_);
    if (!list) return;
    // Holds back the notification for each record while the files are read; a scan therefore posts
    // none from registerRecord.
    makingDB_ = true;
    // Room for a typical file's share of entries, so that building does not rehash often.
    const auto lines = static_cast<std::size_t>(std::count(list->begin(), list->end(), '\n'));
    files_.reserve(files_.size() + lines * 32);
    const auto f = defaultFolders();
    std::string prefix;
    // Only one prefix is applied. When both flags are set the Digidesign folder was not found, so
    // the MOTU prefix is enough.
    if (screenOutMOTU_)
        prefix = f[1];
    else if (screenOutDIGI_)
        prefix = f[2];
    const std::string foldedPrefix = caseFold(prefix);
    std::string_view rest(*list);
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        // A last line without a line break ends the loop after it has been used; without this
        // case, adding 1 to npos would wrap to 0 and repeat the line for ever.
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        if (line.empty()) continue;
        if (!prefix.empty() && startsWithNoCase(line, prefix, foldedPrefix)) continue;
        (void)ODDeviceFile::initFromPathDb(fs::path(std::string(line)), this);
    }
    makingDB_ = false;
}

void ODDeviceDB::registerModelForMfgInFile(const std::string& model, const std::string& mfg,
                                           const std::shared_ptr<ODDeviceFile>& file) {
    registerRecord(model, mfg, mfg + model, file);
}

void ODDeviceDB::registerRecord(const std::string& model, const std::string& mfg, std::string key,
                                const std::shared_ptr<ODDeviceFile>& file) {
    // A file's records are mostly of one manufacturer: look it up once per run of them.
    if (!lastModels_ || lastMfg_ != mfg) {
        // Creates the list for a new manufacturer. The pointer is kept for the next record, so
        // code that erases from models_ must reset lastModels_, as the scan and the deletion do.
        lastModels_ = &models_[mfg];
        lastMfg_ = mfg;
    }
    lastModels_->add(model);
    // A later file with the same key replaces the earlier one, while add leaves the model listed
    // once. The shared pointer stored here keeps the file object alive after reading.
    files_.insert_or_assign(std::move(key), file);
    if (!makingDB_) post(std::pair{mfg, model});
}

std::vector<std::string> ODDeviceDB::manufacturers() const {
    std::vector<std::string> m;
    m.reserve(models_.size());
    for (const auto& [mfg, list] : models_)
        m.push_back(mfg);
    // Equal folded names keep a fixed order.
    std::sort(m.begin(), m.end());
    return sortedNoCase(std::move(m));
}

// Empty for an unknown manufacturer, as opposed to an empty list. The result is a sorted copy; the
// stored order stays that of registration, which anyFileForMfg and deleteEntryForKey work with.
std::optional<std::vector<std::string>> ODDeviceDB::modelsForMfg(std::string_view mfg) const {
    auto it = models_.find(mfg);
    if (it == models_.end()) return std::nullopt;
    return sortedNoCase(it->second.order);
}

std::shared_ptr<ODDeviceFile> ODDeviceDB::anyFileForMfg(std::string_view mfg) const {
    auto it = models_.find(mfg);
    if (it == models_.end() || it->second.order.empty()) return nullptr;
    // Takes the file of the model registered last, so a new model joins that file.
    return fileForKey(std::string(mfg) + it->second.order.back());
}

std::shared_ptr<ODDeviceFile> ODDeviceDB::fileForKey(std::string_view key) const {
    auto it = files_.find(key);
    return it == files_.end() ? nullptr : it->second;
}

// Also remembers the file and entry as the current ones. They are reset first so that a failed
// lookup leaves nothing from the previous key, and the unreadable flag tells a missing entry from
// one that did not parse; the editor asks for it right after this call.
std::optional<ODMiddevEntry> ODDeviceDB::entryForKey(std::string_view key) {
    currentUserFile_.reset();
    currentUserEntry_.reset();
    currentUserEntryUnreadable_ = false;
    currentUserFile_ = fileForKey(key);
    if (currentUserFile_)
        currentUserEntry_ =
            currentUserFile_->middevEntryForKey(key, &currentUserEntryUnreadable_, &context_.ui());
    return currentUserEntry_;
}

bool ODDeviceDB::setEntryForManufacturerModel(const ODMiddevEntry& entry, const std::string& mfg,
                                              const std::string& model) {
    const std::string key = mfg + model;
    // Three cases: a known key updates its entry in place, a known manufacturer gets the entry
    // inserted in one of its files, and anything else gets a new file.
    if (auto file = fileForKey(key)) return file->updateEntryForKey(entry, key);
    if (models_.find(mfg) == models_.end()) return createFileForMfgWithEntry(mfg, entry);
    auto file = anyFileForMfg(mfg);
    if (!file) return createFileForMfgWithEntry(mfg, entry);
    const bool ok = file->insertEntryForKey(entry, key);
    if (!ok) ODLogf("Could not insert %s into %s", key.c_str(), file->path().c_str());
    // Registered even when the insertion failed, as the editor then still lists the model.
    registerModelForMfgInFile(model, mfg, file);
    return ok;
}

bool ODDeviceDB::deleteEntryForKey(std::string_view key) {
    auto file = fileForKey(key);
    if (!file) return false;
    auto record = file->entryForKey(key);
    if (!record) return false;
    // The names are copied before the deletion, while the record can still be read.
    const std::string mfg = record->manufacturer();
    const std::string model = record->model();
    if (!file->deleteEntryforKey(key)) return false;

    std::optional<std::pair<std::string, std::string>> next;
    files_.erase(files_.find(key));
    auto models = models_.find(mfg);
    if (models != models_.end()) {
        auto& list = models->second.order;
        // Found before the removal, so that the model which moves into the gap can be shown next.
        // Of A, B, C, deleting B leaves position 1 to C; deleting C leaves position 2 past the
        // end, so the last one, B, is taken.
        const std::size_t at =
            static_cast<std::size_t>(std::find(list.begin(), list.end(), model) - list.begin());
        models->second.remove(model);
        if (file->countOfEntries() > 0 && !list.empty())
            next = std::pair{mfg, at < list.size() ? list[at] : list.back()};
    }
    if (file->countOfEntries() == 0) {
        models_.erase(mfg);
        // The erased list may be the one this points to.
        lastModels_ = nullptr;
        currentUserFile_.reset();
        std::error_code ec;
        const fs::path folder = file->path().parent_path();
        fs::remove(file->path(), ec);
        // The folder goes with its last file, but never the MIDI Devices folder the scan needs.
        bool keep = !isFolder(folder) || !fs::is_empty(folder, ec);
        const std::string scanned = context_.settings().stringForKey(kMiddevFolder);
        // Compares the folders themselves and not their spelling, so a default folder reached
        // through a link is recognised too.
        for (const auto& f : defaultFolders())
            if (!f.empty() && fs::equivalent(folder, f, ec)) keep = true;
        if (!scanned.empty() && fs::equivalent(folder, scanned, ec)) keep = true;
        if (!keep) fs::remove(folder, ec);
    }
    currentUserEntry_.reset();
    currentUserEntryUnreadable_ = false;
    // Without a next model the payload names none, and the editor goes back to the manufacturer it
    // was opened for.
    post(next);
    return true;
}

std::string ODDeviceDB::safeFileName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '/')
            out += ':'; // as documents show a path separator
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            out += '_';
        else
            out += c;
    }
    // A leading dot would hide the file and "." or ".." would name a folder outside.
    if (!out.empty() && out.front() == '.') out.front() = '_';
    if (out.empty()) out = "_";
    return out;
}

// Ends inside the open root element, with a tab to indent the first entry; the caller has to add
// the closing tag.
std::string ODDeviceDB::middevHeader() const {
    std::string host = context_.settings().stringForKey(kMiddevDTDHost);
    if (host.empty()) host = std::string(kDefaultDTDHost);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE MIDIDeviceTypes PUBLIC \"-//MIDI Manufacturers Association//DTD MIDIDeviceTypes "
           "0.3//EN\" "
           "\"http://" +
           host +
           "/dtds/MIDIDeviceTypes.dtd\">\n"
           "\n"
           "<MIDIDeviceTypes>\n"
           "\t<Author>Ondrelle</Author>\n"
           "\n"
           "\t";
}

bool ODDeviceDB::createFileForMfgWithEntry(const std::string& mfg, const ODMiddevEntry& entry) {
    // The folder of the last successful scan, or the default root when none has been stored.
    fs::path folder = context_.settings().stringForKey(kMiddevFolder);
    if (folder.empty()) folder = defaultFolders()[0];
    const std::string base = safeFileName(mfg);
    if (context_.settings().boolForKey(kMiddevMfgFolders)) folder /= base;
    fs::path path = folder / (base + ".middev");
    // Takes the first free name: "X.middev", then "X 2.middev", up to "X 999.middev". Different
    // manufacturers can share a base name, as "A/B" and "A:B" do, so an existing file need not
    // belong to this one.
    for (int n = 2; pathExists(path) && n < 1000; ++n)
        path = folder / (base + " " + std::to_string(n) + ".middev");

    const std::string content =
        middevHeader() + entry.xmlDescriptionWithBreak("\n") + "\n\n</MIDIDeviceTypes>";
    // The first test catches the case where every number was taken, so no existing file is
    // overwritten. The order also means that no folder is made for a path that will not be
    // written.
    if (pathExists(path) || !ensureFolder(folder) || !writeFileAtomically(path, content)) {
        context_.ui().alert1("Could not write to middev file", "Path: " + path.string());
        return false;
    }
    (void)ODDeviceFile::initFromPathDb(path, this);
    post(std::pair{mfg, entry.model()});
    return true;
}

void ODDeviceDB::post(std::optional<std::pair<std::string, std::string>> mfgModel) {
    Value payload;
    if (mfgModel) {
        Value::Dict d;
        d["mfg"] = Value(mfgModel->first);
        d["model"] = Value(mfgModel->second);
        payload = Value(std::move(d));
    }
    context_.notifications().post(kUpdateMiddevs, this, std::move(payload));
}

} // namespace ondrelle
