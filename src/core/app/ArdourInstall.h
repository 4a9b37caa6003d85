#pragma once
// Installing a device for Ardour: the MIDNAM document goes into Ardour's user patch folder after
// a check of what Ardour needs to load it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class ODSynth;
class UserInterface;

/// One finding of the check. An error keeps the document out of the folder.
struct ArdourFinding {
    bool error = true;
    std::string text;
};

/// What an install found and did.
struct ArdourInstallReport {
    std::vector<ArdourFinding> findings;
    /// The files written (one per patch folder), empty when nothing was written.
    std::vector<std::filesystem::path> written;

    [[nodiscard]] bool hasErrors() const;
    /// The findings and the files written, one line each ("error: ...", "warning: ...",
    /// "installed: PATH"), for the one report the user sees.
    [[nodiscard]] std::string text() const;
};

/// The patch folders of the Ardour configurations under the config home: `patchfiles` inside
/// every folder named "ardour" followed by a version number ("ardour8"), newest version first.
[[nodiscard]] std::vector<std::filesystem::path> ardourPatchFolders(const std::filesystem::path& configHome);

/// Checks a MIDNAM document against what Ardour needs to load it: well-formed XML, a
/// MasterDeviceNames with a manufacturer and a model, every list, channel name set and mode a
/// document refers to defined in it, a device mode (a warning: without one Ardour lists no
/// patches), and models that no other MIDNAM file of the folder names (Ardour keeps only one
/// document per model). `fileName` is the name the document will have there (a file of that
/// name is the one being replaced, so it is not compared).
[[nodiscard]] std::vector<ArdourFinding>
checkForArdour(std::string_view midnam, const std::filesystem::path& folder, const std::string& fileName);

/// Checks the document for every target folder (`folder` when given, else the Ardour patch
/// folders under `configHome`, made when missing) and writes it as `fileName` into each folder
/// where the check found no error.
[[nodiscard]] ArdourInstallReport installMidnamForArdour(std::string_view midnam, const std::string& fileName,
                                                         const std::optional<std::filesystem::path>& folder,
                                                         const std::filesystem::path& configHome);

/// The same for a device: its MIDNAM text (save format 0, with the write options in force) named
/// "Manufacturer Model.midnam".
[[nodiscard]] ArdourInstallReport installForArdour(ODSynth& synth,
                                                   const std::optional<std::filesystem::path>& folder,
                                                   const std::filesystem::path& configHome);

/// The "Install for Ardour…" command: asks whether to install into the Ardour patch folders
/// found (or into a folder the user chooses; only that when none is found), installs, and shows
/// the report in one alert. True when a file was written.
bool runInstallForArdour(ODSynth& synth, UserInterface& ui, const std::filesystem::path& configHome);

} // namespace ondrelle
