#pragma once
// The application's settings keys. Registered defaults are in resources/Defaults.plist; folder
// defaults there use ${XDG_DATA_HOME}, ${XDG_CACHE_HOME} and ${XDG_DOCUMENTS_DIR}. A subsystem may
// keep keys that only it reads next to its code; the keys shared across subsystems are here.
#include <array>
#include <string_view>

namespace ondrelle::keys {

/// Integer 0-3, the current save format (see SaveFormat). Deliberately not registered: start-up
/// sets 0 when the user has no value, and that change applies the Digital Performer preset.
inline constexpr std::string_view saveFormat = "OD_saveFormat";
/// Boolean: MIDI output on; when off nothing is sent.
inline constexpr std::string_view midiOn = "OD_midiOn";
/// Path: the application support folder, created at start when missing.
inline constexpr std::string_view appSupportPath = "OD_appSupportPath";
/// Path: the folder of the bank categories file.
inline constexpr std::string_view localAppSupportPath = "OD_localAppSupportPath";
/// Path (may start with ~): the device database caches.
inline constexpr std::string_view cache = "OD_cache";
/// Array of three paths: the MIDI Devices folder, then its MOTU and Digidesign middev folders.
inline constexpr std::string_view defaultMiddevFolders = "OD_defaultMiddevFolders";
/// Path: the middev folder of the last scan; new middev files go there.
inline constexpr std::string_view middevFolder = "OD_middevFolder";
/// Boolean: new middev files go into a folder per manufacturer.
inline constexpr std::string_view middevMfgFolders = "OD_middevMfgFolders";
/// Array of paths (may start with ~): the default patch folder per save format.
inline constexpr std::string_view defaultPatchFolders = "OD_defaultPatchFolders";
/// Boolean: file names include the manufacturer.
inline constexpr std::string_view includeMfgInFilename = "OD_includeMfgInFilename";
/// Boolean: the Pro Tools preset is in force (no alert about channel name sets without a mode).
inline constexpr std::string_view ptDefaults = "OD_ptDefaults";
/// Boolean: records that the Digital Performer preset is in force; nothing reads it.
inline constexpr std::string_view dpDefaults = "OD_dpDefaults";
/// Integer: how many edits each document's Edit > Undo can take back (at least 1).
inline constexpr std::string_view undoLimit = "OD_undoLimit";
// MIDNAM writer options.
inline constexpr std::string_view singleModeAllChSets = "OD_singleModeAllChSets";
inline constexpr std::string_view writeModeName = "OD_writeModeName";
inline constexpr std::string_view writeModeSx = "OD_writeModeSx";
inline constexpr std::string_view writeBankSx = "OD_writeBankSx";
inline constexpr std::string_view writePatchMidi = "OD_writePatchMidi";
inline constexpr std::string_view emptyBanks = "OD_emptyBanks";
inline constexpr std::string_view patchLimit128 = "OD_128PatchLimit";
inline constexpr std::string_view writeNotelist = "OD_writeNotelist";
inline constexpr std::string_view writeControllers = "OD_writeControllers";
inline constexpr std::string_view usesPatchlist = "OD_usesPatchlist";
/// Integer 0-3: delimiter of pasted plain text (0 line end, 1 comma, 2 double quote, 3 tab).
inline constexpr std::string_view pasteDelim = "OD_pasteDelim";
/// Boolean: exported patch text is opened in the desktop's text editor.
inline constexpr std::string_view useTextEditForExport = "OD_useTextEditForExport";
/// String: the name of the MIDI file chosen for audition.
inline constexpr std::string_view auditionFile = "OD_auditionFile";
/// Path: the folder of the audition files.
inline constexpr std::string_view auditionFolder = "OD_auditionFolder";
/// Boolean: cleared after the first launch.
inline constexpr std::string_view firstRun = "OD_firstRun";
/// The update check's value.
inline constexpr std::string_view versionCheck = "OD_versionCheck";
/// Dictionary: application-wide MIDI settings ("kbd", "transpose", "auditionSwitch", "tempo",
/// "exportPrefs").
inline constexpr std::string_view globalMidi = "OD";
/// Dictionary: per-device settings keyed by model name.
inline constexpr std::string_view synths = "Synths";
/// Path: the folder the file panels open in next; written together with the default patch folders.
inline constexpr std::string_view panelStartFolder = "NSNavLastRootDirectory";
/// Boolean: a document whose device the device database does not know shows a notice offering
/// to add it.
inline constexpr std::string_view askDeviceDatabase = "OD_askDeviceDatabase";
/// Boolean: the diagnostic log is written to standard error (as --verbose or ONDRELLE_VERBOSE do).
inline constexpr std::string_view verboseLog = "OD_verboseLog";
/// Boolean: the main window shows its control names pane.
inline constexpr std::string_view controlNamesShown = "OD_controlNamesShown";
/// Prefix of the keys of the window frames kept per kind of window ("OD_frame " + the kind).
inline constexpr std::string_view framePrefix = "OD_frame ";
/// String: "auto", "alsa", "jack" or "virtual".
inline constexpr std::string_view midiBackend = "OD_midiBackend";
/// String: the host of the system identifier in the DOCTYPE of written middev files; the address
/// is http://<host>/dtds/MIDIDeviceTypes.dtd.
inline constexpr std::string_view middevDTDHost = "OD_middevDTDHost";

/// String: the program Tools > MIDI Setup starts.
inline constexpr std::string_view midiSetupTool = "OD_midiSetupTool";
/// Array of paths: the recently opened documents, newest first.
inline constexpr std::string_view recentDocuments = "OD_recentDocuments";

/// The write options the save-format presets set.
inline constexpr std::array<std::string_view, 13> presetKeys = {
    ptDefaults,          writeBankSx,      includeMfgInFilename, patchLimit128,
    singleModeAllChSets, middevMfgFolders, writeControllers,     writeModeName,
    writeModeSx,         writeNotelist,    writePatchMidi,       emptyBanks,
    dpDefaults};

} // namespace ondrelle::keys

namespace ondrelle {

/// The values of "OD_saveFormat" (also the tags of the save panel's format choices).
enum class SaveFormat : int { DigitalPerformer = 0, ProTools = 1, Cubase = 2, FreeMIDI = 3 };

} // namespace ondrelle
