#pragma once
// The patch-name formats of the Linux sequencers (Cakewalk instrument definitions for Qtractor,
// REAPER bank files, Rosegarden device files, MusE instrument definitions), read and written
// through one table so the document, the CLI and the GUI treat them alike.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrelle {

class ODSynth;

namespace formats {

/// What a writer produced from a device.
struct ExportOutput {
    /// The main file's bytes.
    std::string bytes;
    /// Files that go beside the main file: (file name without folder, bytes).
    std::vector<std::pair<std::string, std::string>> sideFiles;
    /// What the format cannot hold, one phrase each ("2 modes not written"); empty when nothing
    /// was left out. `exportWarning` joins them into the one warning the user sees.
    std::vector<std::string> notWritten;
};

/// One sequencer format. A format whose functions are null is not built yet and is skipped by
/// every lookup.
struct SequencerFormat {
    /// The `--to` value and the document's `readerUsed` name ("ins", "reabank", "rgd", "idf").
    const char* id = nullptr;
    /// For menus, filters and the export warning ("Cakewalk instrument definitions").
    const char* title = nullptr;
    /// The usual extension, with its dot (".ins").
    const char* extension = nullptr;
    /// True when the bytes are of this format (for a file whose extension says nothing).
    bool (*sniff)(std::string_view bytes) = nullptr;
    /// The names of the instruments (devices) a file holds, in file order; empty when it holds
    /// none or does not read.
    std::vector<std::string> (*instruments)(std::string_view bytes) = nullptr;
    /// Reads one instrument of the bytes into an empty device (`instrument` empty: the first).
    /// False with `error` set when the bytes do not read; the device keeps what was read.
    bool (*read)(ODSynth& synth, std::string_view bytes, const std::string& instrument,
                 std::string& error) = nullptr;
    /// Writes the device.
    ExportOutput (*write)(const ODSynth& synth) = nullptr;

    [[nodiscard]] bool usable() const { return id && read && write; }
};

/// Each format's entry, defined in its own folder.
SequencerFormat insFormat();
SequencerFormat reabankFormat();
SequencerFormat rgdFormat();
SequencerFormat idfFormat();

/// The usable formats, in menu order.
const std::vector<SequencerFormat>& sequencerFormats();
/// The format of a `--to` value or reader name; null when there is none.
const SequencerFormat* sequencerFormatById(std::string_view id);
/// The format of a file: by its extension, else by sniffing its bytes; null when none claims it.
const SequencerFormat* sequencerFormatForFile(const std::filesystem::path& path, std::string_view bytes);
/// The one warning for what an export left out ("Rosegarden device files: 2 modes not written;
/// 1 control list not written"); empty when nothing was left out.
std::string exportWarning(const SequencerFormat& format, const ExportOutput& output);

} // namespace formats
} // namespace ondrelle
