#pragma once
#include "midnam/MidnamReader.h"
#include "midnam/MidnamWriter.h"
#include "model/ODSynth.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ondrelle {

class Context;
class UserInterface;

/// How a device file is opened without a document window (the command-line tool, tests).
struct OpenDeviceOptions {
    /// The model to take when a file names several; otherwise the model-choice sheet asks
    /// through the UserInterface port (its default is the first model).
    std::optional<std::string> model;
};

/// What opening a device file gave.
struct OpenedDevice {
    /// The device as read and post-processed; also after a parse error (what was read before it
    /// stays). Null only when the file could not be read at all or is of no known format.
    std::unique_ptr<ODSynth> synth;
    /// The reader used: "midnam" (the other formats join here).
    std::string format;
    /// Whether the reader got through the whole file.
    bool ok = false;
    /// Why not, for messages ("cannot read the file", "line 3, column 7: mismatched tag").
    std::string error;
};

/// Opens a device file the way a document does: chooses the reader (by the extension, else by
/// the content), reads into a new device of the context, and runs the post-processing even after
/// a parse error. Alerts go through the context's UserInterface
/// port.
[[nodiscard]] OpenedDevice openDeviceFile(Context& context, const std::filesystem::path& path,
                                          const OpenDeviceOptions& options = {});

/// The MIDNAM reader's options of a document: the model given, else the model-choice sheet
/// (MultiModelSheetPresenter) through the UserInterface port. `cancelled`, when given, is set when the
/// user cancelled the choice.
[[nodiscard]] MidnamReader::Options
midnamReadOptions(Context& context, const std::optional<std::string>& model, bool* cancelled = nullptr);

/// The MIDNAM write options of the device's context's settings (the defaults for a detached device).
[[nodiscard]] MidnamWriter::Options midnamWriteOptions(const MidiDevice& device);

/// The reader a file would be read with ("midnam"), or empty when none knows it.
[[nodiscard]] std::string deviceFileFormat(const std::filesystem::path& path);

} // namespace ondrelle
