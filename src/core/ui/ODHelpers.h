#pragma once
#include <filesystem>
#include <string>

namespace ondrelle {

class Settings;
class UserInterface;

/// File-system helpers: folders the program writes to (alerting through the user interface it is
/// given) and the default patch folder of a settings store.
class ODHelpers {
public:
    /// Whether a file can be created in the folder: creates an empty probe file there and removes it
    /// at once. When it cannot, alerts "Unable to write to folder: <folder>" / "Check POSIX
    /// permissions" (OK and Cancel) and answers false.
    [[nodiscard]] static bool testWritePermissions(const std::filesystem::path& folder, UserInterface& ui);
    /// Creates the folder when it cannot be listed (without parent folders); when that fails,
    /// alerts "Can't create directory at: <folder>" and answers false. Otherwise answers
    /// `testWritePermissions`.
    [[nodiscard]] static bool makeWriteableDirectory(const std::filesystem::path& folder, UserInterface& ui);
    /// The default patch folder of the current save format ("OD_saveFormat" into
    /// "OD_defaultPatchFolders"), with "~" expanded; empty when there is none.
    [[nodiscard]] static std::string fmtPath(const Settings& settings);
    /// Makes the path the default patch folder of the current save format and the folder the file
    /// panels open in next ("NSNavLastRootDirectory"), writes the settings, logs the change.
    static void setFmtPath(Settings& settings, const std::string& path);
};

} // namespace ondrelle
