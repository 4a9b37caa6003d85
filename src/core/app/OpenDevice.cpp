/*
 * Opens device files without a window and supplies the MIDNAM read and write options. Opening goes
 * through a temporary document, so reader choice and repair are the document's own; the results
 * are then moved out of it before it is destroyed.
 */
#include "app/OpenDevice.h"

#include "app/ODDeviceDocument.h"
#include "devicedb/MultiModelSheetPresenter.h"
#include "formats/SequencerFormats.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "midnam/MidnamReader.h"
#include "ui/Context.h"
#include "util/FileUtil.h"

#include <fstream>

namespace ondrelle {

std::string deviceFileFormat(const std::filesystem::path& path) {
    // The extension decides before any bytes are read, so a missing "x.midnam" still answers
    // "midnam". The comparison is exact: "x.MIDNAM" is judged by its content.
    if (path.extension() == ".midnam") return ODDeviceDocument::kMidnam;
    const auto bytes = readFileBytes(path);
    if (bytes)
        if (const auto* format = formats::sequencerFormatForFile(path, *bytes)) return format->id;
    return ODDeviceDocument::readerForContent(bytes ? std::string_view(*bytes) : std::string_view(),
                                              bytes.has_value());
}

MidnamReader::Options midnamReadOptions(Context& context, const std::optional<std::string>& model,
                                        bool* cancelled) {
    MidnamReader::Options o;
    o.context = &context;
    o.preferredModel = model;
    // The callback keeps a reference to the context's user interface and the raw flag pointer, so
    // both must outlive the returned options.
    o.chooseModel = [&ui = context.ui(), cancelled](const std::vector<std::string>& models) {
        return MultiModelSheetPresenter::chooseModel(ui, models, cancelled);
    };
    return o;
}

MidnamWriter::Options midnamWriteOptions(const MidiDevice& device) {
    return device.context() ? MidnamWriter::optionsFrom(device.context()->settings())
                            : MidnamWriter::Options{};
}

OpenedDevice openDeviceFile(Context& context, const std::filesystem::path& path,
                            const OpenDeviceOptions& options) {
    OpenedDevice result;
    std::error_code ec;
    // The error code overload reports a failed lookup as false instead of throwing. The stream
    // probe below then catches regular files that cannot be opened.
    if (!std::filesystem::is_regular_file(path, ec)) {
        result.error = "cannot read the file";
        return result;
    }
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe) {
            result.error = "cannot read the file";
            return result;
        }
    }
    // The document chooses the reader and repairs the device, exactly as when a window opens it.
    auto document = ODDeviceDocument::initWithContentsOfFileOfType(context, path, "", options.model);
    result.format = document->readerUsed();
    result.ok = document->readerSucceeded();
    if (!result.ok) result.error = document->readerError();
    // Taken even after a failed read, so the caller gets what was read before the error.
    result.synth = document->takeSynth();
    if (result.synth) result.synth->setStartingUp(false);
    return result;
}

} // namespace ondrelle
