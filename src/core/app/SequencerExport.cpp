/*
 * Turns the device of a document into files of a sequencer format. exportDocument leads the way:
 * it asks for a path, lets the format build the whole output in memory, shows a warning if
 * something is left out, and only then passes the bytes to writeExportOutput. Both ways to cancel
 * come before that last step, so a cancelled export writes nothing.
 */
#include "app/SequencerExport.h"

#include "app/ODDeviceDocument.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "ui/UserInterface.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/StringExtensions.h"

namespace ondrelle {

std::string sequencerFileName(const ODSynth& synth, const formats::SequencerFormat& format) {
    std::string name = synth.manufacturer();
    if (!synth.model().empty()) name += (name.empty() ? "" : " ") + synth.model();
    if (name.empty()) name = "Untitled";
    // A slash would split the name into folders. Model "X/1" without a manufacturer and with
    // extension ".abc" gives "X:1.abc".
    replaceCharWithChar(name, '/', ':');
    return name + format.extension;
}

bool writeExportOutput(const std::filesystem::path& path, const formats::ExportOutput& output,
                       std::string& error) {
    if (!writeFileAtomically(path, output.bytes)) {
        error = path.string();
        return false;
    }
    for (const auto& [name, bytes] : output.sideFiles) {
        // Side files go to the main file's folder, which need not be the document's own.
        const auto side = path.parent_path() / name;
        if (!writeFileAtomically(side, bytes)) {
            error = side.string();
            return false;
        }
    }
    return true;
}

bool exportDocument(ODDeviceDocument& document, const formats::SequencerFormat& format) {
    ODSynth* synth = document.synth();
    if (!synth) return false;
    auto& ui = document.context().ui();
    PanelOptions options;
    options.title = std::string("Export as ") + format.title;
    options.directory = document.savePath().value_or(std::string());
    options.fileName = sequencerFileName(*synth, format);
    // The panel gets the extension without its leading dot. substr(1) throws on an empty string,
    // so the extension needs at least one character.
    options.fileTypes = {std::string(format.extension).substr(1)};
    const auto result = ui.savePanel(options);
    if (!result || result->paths.empty()) {
        ODLog("Export cancelled");
        return false;
    }
    const formats::ExportOutput output = format.write(*synth);
    if (const std::string warning = formats::exportWarning(format, output); !warning.empty()) {
        ODLog("Export leaves out: " + warning);
        if (!ui.alert(warning, "The rest of the device is written. Cancel writes nothing.")) return false;
    }
    std::string failed;
    if (!writeExportOutput(result->paths.front(), output, failed)) {
        ui.alert1("Could not write the file", "Check your permissions: " + failed);
        return false;
    }
    ODLog("Exported " + std::string(format.id) + " to " + result->paths.front());
    return true;
}

} // namespace ondrelle
