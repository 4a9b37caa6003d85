#include "app/OpenDevice.h"

#include "app/MidnamReadOptions.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "midnam/MidnamReader.h"
#include "ui/Context.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace ondrelle {

namespace {

std::string lowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The start of the file, enough to recognise a format by its marks.
std::string head(const std::filesystem::path& path, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    std::string s(size, '\0');
    in.read(s.data(), static_cast<std::streamsize>(size));
    s.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return s;
}

} // namespace

std::string deviceFileFormat(const std::filesystem::path& path) {
    if (lowerExtension(path) == ".midnam") return "midnam";
    if (head(path, 64 * 1024).find("<MIDINameDocument") != std::string::npos) return "midnam";
    return {};
}

OpenedDevice openDeviceFile(const std::filesystem::path& path, const OpenDeviceOptions& options) {
    OpenedDevice result;
    std::error_code ec;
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
    result.format = deviceFileFormat(path);
    if (result.format.empty()) {
        result.error = "not a device file of a known format";
        return result;
    }

    result.synth = std::make_unique<ODSynth>();
    ODSynth& synth = *result.synth;
    if (Context::hasCurrent()) GlobalPrefs::sharedInstance().setActiveSynth(&synth);

    MidnamReader reader(synth, midnamReadOptions(options.model));
    synth.setReading(true);
    result.ok = reader.readFile(path);
    if (result.ok) {
        synth.setReading(false);
        synth.readSysexID();
        synth.prefs().readPrefsFor(&synth);
    } else {
        result.error = reader.lastError().empty() ? std::string("cannot read the file") : reader.lastError();
    }
    synth.postProcessFile(result.format == "midnam");
    synth.setStartingUp(false);
    return result;
}

} // namespace ondrelle
