#pragma once
// Exporting a document to the sequencer formats, and the file types the open panel offers.
#include "formats/SequencerFormats.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ondrelle {

class ODDeviceDocument;
class ODSynth;

/// The usual file name of the device in the format: "manufacturer model" and the format's
/// extension ("/" written as ":"); the model alone without a manufacturer, "Untitled" without
/// either.
[[nodiscard]] std::string sequencerFileName(const ODSynth& synth, const formats::SequencerFormat& format);

/// Writes the main file at the path and each side file beside it (atomically, one by one). False
/// with `error` naming the file that could not be written; the files written before it stay.
bool writeExportOutput(const std::filesystem::path& path, const formats::ExportOutput& output,
                       std::string& error);

/// File > Export > the format: the save panel with the usual file name in the document's folder;
/// when the format cannot hold all of the device, the one warning (OK exports the rest, Cancel
/// stops); then the files, with an alert when one cannot be written. True when written.
bool exportDocument(ODDeviceDocument& document, const formats::SequencerFormat& format);

} // namespace ondrelle
