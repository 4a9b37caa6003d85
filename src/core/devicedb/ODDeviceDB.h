#pragma once
#include "devicedb/ODDeviceFile.h"
#include "devicedb/ODMiddevEntry.h"
#include "util/SettingsKeys.h"
#include "util/Value.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ondrelle {

class Context;

/// A key that occurs more than once in one middev file.
struct DuplicateEntry {
    std::string path, mfg, model;
    bool operator==(const DuplicateEntry&) const = default;
    /// {"path", "mfg", "model"}
    [[nodiscard]] Value toValue() const;
};

/// The program's one view of the middev files below the MIDI Devices folder: which
/// manufacturers and models have device type entries and which file holds each. It is the only
/// way the rest of the program reads, adds, replaces or deletes an entry.
///
/// Posts "updateMiddevs" (object: the database) after a change, with the payload
/// {"mfg", "model"} naming the entry to show next, or a null payload.
class ODDeviceDB {
public:
    static constexpr std::string_view kUpdateMiddevs = "updateMiddevs";

    explicit ODDeviceDB(Context& context);
    ODDeviceDB(const ODDeviceDB&) = delete;
    ODDeviceDB& operator=(const ODDeviceDB&) = delete;

    /// Rebuilds the database from disk: chooses the folder, lists its middev files into the
    /// cache file, reads them.
    void scanForMiddevFiles();
    /// The folder to scan, or nothing; sets the two screen flags and may ask the user.
    [[nodiscard]] std::optional<std::string> middevPath();
    /// Reads the cached file list and opens every listed file not under the screened folder.
    void createDB();

    void registerModelForMfgInFile(const std::string& model, const std::string& mfg,
                                   const std::shared_ptr<ODDeviceFile>& file);
    void addDuplicate(DuplicateEntry d) { duplicates_.push_back(std::move(d)); }
    [[nodiscard]] bool hasDuplicates() const { return !duplicates_.empty(); }
    [[nodiscard]] const std::vector<DuplicateEntry>& dups() const { return duplicates_; }
    [[nodiscard]] bool hasMiddevs() const { return !noMiddevs_; }

    /// Every manufacturer, sorted without regard to case.
    [[nodiscard]] std::vector<std::string> manufacturers() const;
    /// The manufacturer's models sorted without regard to case, or nothing for an unknown one.
    [[nodiscard]] std::optional<std::vector<std::string>> modelsForMfg(std::string_view mfg) const;
    [[nodiscard]] bool deviceExists(std::string_view key) const { return files_.find(key) != files_.end(); }
    /// The file of the manufacturer's most recently registered model.
    [[nodiscard]] std::shared_ptr<ODDeviceFile> anyFileForMfg(std::string_view mfg) const;
    /// The file that holds the key, or nullptr.
    [[nodiscard]] std::shared_ptr<ODDeviceFile> fileForKey(std::string_view key) const;

    /// Makes the key's file and parsed entry the current pair and returns the entry.
    std::optional<ODMiddevEntry> entryForKey(std::string_view key);
    [[nodiscard]] const std::optional<ODMiddevEntry>& currentUserEntry() const { return currentUserEntry_; }
    /// Whether the last entryForKey found the key's entry but could not read it (not
    /// well-formed); such an entry is never written over.
    [[nodiscard]] bool currentUserEntryUnreadable() const { return currentUserEntryUnreadable_; }
    [[nodiscard]] const std::shared_ptr<ODDeviceFile>& currentUserFile() const { return currentUserFile_; }

    /// Writes the entry into the right file, creating the manufacturer's file when needed.
    /// False when nothing could be written.
    bool setEntryForManufacturerModel(const ODMiddevEntry& entry, const std::string& mfg,
                                      const std::string& model);
    /// Deletes the key's entry (the file and its emptied folder go with the last entry).
    /// False when no file holds the key or the file could not be rewritten.
    bool deleteEntryForKey(std::string_view key);
    /// Creates a new middev file for the manufacturer holding one entry. Never replaces an
    /// existing file: when the name is taken, "M 2.middev", "M 3.middev", ... is used.
    bool createFileForMfgWithEntry(const std::string& mfg, const ODMiddevEntry& entry);

    /// Lines 1 to 6 of a new middev file and the tab in front of its first entry.
    [[nodiscard]] std::string middevHeader() const;
    /// A manufacturer name as a file or folder name that stays inside its folder.
    [[nodiscard]] static std::string safeFileName(std::string_view name);

    [[nodiscard]] const std::filesystem::path& middevFilesCache() const { return middevFilesCache_; }
    [[nodiscard]] const std::filesystem::path& dupCache() const { return dupCache_; }
    [[nodiscard]] bool screenOutMOTU() const { return screenOutMOTU_; }
    [[nodiscard]] bool screenOutDIGI() const { return screenOutDIGI_; }

private:
    friend class ODDeviceFile;
    /// registerModelForMfgInFile with the key already made (the file's read makes it once).
    void registerRecord(const std::string& model, const std::string& mfg, std::string key,
                        const std::shared_ptr<ODDeviceFile>& file);
    void post(std::optional<std::pair<std::string, std::string>> mfgModel);
    void setCachePaths();
    [[nodiscard]] std::vector<std::string> defaultFolders() const;

    Context& context_;
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class T> using StringMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;
    /// A manufacturer's models in the order registered. Past a few dozen they are also kept as a
    /// set, so that registering tens of thousands of one manufacturer's models stays linear.
    struct Models {
        std::vector<std::string> order;
        std::unordered_set<std::string> set;
        /// Adds the model unless it is there; false when it was.
        bool add(const std::string& model);
        void remove(const std::string& model);
    };
    StringMap<Models> models_;
    Models* lastModels_ = nullptr; ///< the entry of lastMfg_ in models_ (nodes do not move)
    std::string lastMfg_;
    StringMap<std::shared_ptr<ODDeviceFile>> files_;
    std::vector<DuplicateEntry> duplicates_;
    bool makingDB_ = false;
    bool noMiddevs_ = false;
    bool screenOutMOTU_ = false;
    bool screenOutDIGI_ = false;
    std::shared_ptr<ODDeviceFile> currentUserFile_;
    std::optional<ODMiddevEntry> currentUserEntry_;
    bool currentUserEntryUnreadable_ = false;
    std::filesystem::path cacheFolder_;
    std::filesystem::path middevFilesCache_;
    std::filesystem::path dupCache_;
};

/// Setting keys of the device database.
namespace devicedbkeys {
inline constexpr std::string_view kCache = keys::cache;
inline constexpr std::string_view kDefaultMiddevFolders = keys::defaultMiddevFolders;
inline constexpr std::string_view kMiddevFolder = keys::middevFolder;
inline constexpr std::string_view kMiddevMfgFolders = keys::middevMfgFolders;
/// Host of the system identifier in the DOCTYPE of a new middev file.
inline constexpr std::string_view kMiddevDTDHost = keys::middevDTDHost;
inline constexpr std::string_view kDefaultDTDHost = "www.midi.org";
} // namespace devicedbkeys

} // namespace ondrelle
