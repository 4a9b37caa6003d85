/*
 * Tests folders by really creating a file in them, and keeps one default patch folder per save
 * format in the settings. Creating a folder ends in the same write probe as testing one, so both
 * report an unwritable folder alike. The two path functions share an array indexed by the save
 * format, which is read afresh on each call.
 */
#include "ui/ODHelpers.h"

#include "ui/UserInterface.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/Settings.h"
#include "util/SettingsKeys.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrelle {
namespace {
constexpr const char* kProbeName = "dfgohw45t";

bool canList(const std::filesystem::path& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    ::closedir(d);
    return true;
}

// Creates the probe file without ever truncating or removing a file that was already there.
bool probe(const std::filesystem::path& folder) {
    const std::filesystem::path named = folder / kProbeName;
    // O_EXCL makes an existing file an error, so the unlink below can only remove a file made
    // here.
    int fd = ::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(named.c_str());
        return true;
    }
    // A taken name says nothing about write access, so only that case earns a second try under a
    // unique name.
    if (errno != EEXIST) return false;
    // mkstemp writes the chosen name back into this buffer, and unlink then needs that name.
    std::string tmpl = (folder / (std::string(kProbeName) + ".XXXXXX")).string();
    fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(tmpl.c_str());
    return true;
}
} // namespace

bool ODHelpers::testWritePermissions(const std::filesystem::path& folder, UserInterface& ui) {
    if (probe(folder)) return true;
    (void)ui.alert("Unable to write to folder: " + folder.string(), "Check POSIX permissions");
    return false;
}

bool ODHelpers::makeWriteableDirectory(const std::filesystem::path& folder, UserInterface& ui) {
    if (!canList(folder) && ::mkdir(folder.c_str(), 0755) != 0) {
        ui.alert1("Can't create directory at: " + folder.string(), "");
        return false;
    }
    return testWritePermissions(folder, ui);
}

std::string ODHelpers::fmtPath(const Settings& s) {
    const auto index = s.integerForKey(keys::saveFormat);
    const Value::Array folders = s.arrayForKey(keys::defaultPatchFolders);
    // With three folders stored, index 2 is the last that answers; 3 gives an empty string.
    if (index < 0 || index >= static_cast<std::int64_t>(folders.size())) return {};
    return expandTilde(folders[static_cast<std::size_t>(index)].toString());
}

void ODHelpers::setFmtPath(Settings& s, const std::string& path) {
    const auto index = s.integerForKey(keys::saveFormat);
    // Save formats are 0 to 3; the array grows to hold the entry when the stored one is short.
    if (index >= 0 && index <= 3) {
        Value::Array folders = s.arrayForKey(keys::defaultPatchFolders);
        // With one entry stored and index 2, the array grows to three and entry 1 stays empty
        // text.
        if (folders.size() <= static_cast<std::size_t>(index))
            folders.resize(static_cast<std::size_t>(index) + 1, Value(""));
        folders[static_cast<std::size_t>(index)] = Value(path);
        s.setObject(keys::defaultPatchFolders, Value(std::move(folders)));
    }
    // Done even when the save format is outside 0 to 3 and the array was left alone.
    s.setString(keys::panelStartFolder, path);
    s.synchronize();
    ODLog("FormatPath set to: " + path);
}

} // namespace ondrelle
