/*
 * Builds the table of usable formats on first use and answers lookups from it. The table lives
 * until the program ends, so the returned pointers stay valid.
 */
#include "formats/SequencerFormats.h"

#include <algorithm>
#include <cctype>

namespace ondrelle::formats {

const std::vector<SequencerFormat>& sequencerFormats() {
    static const std::vector<SequencerFormat> all = [] {
        std::vector<SequencerFormat> v;
        for (const SequencerFormat& f : {insFormat(), reabankFormat(), rgdFormat(), idfFormat()})
            if (f.usable()) v.push_back(f);
        return v;
    }();
    return all;
}

const SequencerFormat* sequencerFormatById(std::string_view id) {
    // usable() required an id for entry to the table, so this comparison meets no null.
    for (const SequencerFormat& f : sequencerFormats())
        if (id == f.id) return &f;
    return nullptr;
}

const SequencerFormat* sequencerFormatForFile(const std::filesystem::path& path, std::string_view bytes) {
    // Lowercasing lets ".INS" match ".ins". A matching extension decides without looking at the
    // bytes; sniffing starts only after all extensions fail.
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const SequencerFormat& f : sequencerFormats())
        if (f.extension && ext == f.extension) return &f;
    for (const SequencerFormat& f : sequencerFormats())
        if (f.sniff && f.sniff(bytes)) return &f;
    return nullptr;
}

std::string exportWarning(const SequencerFormat& format, const ExportOutput& output) {
    if (output.notWritten.empty()) return {};
    std::string text = std::string(format.title) + ": ";
    for (std::size_t i = 0; i < output.notWritten.size(); ++i) {
        if (i) text += "; ";
        text += output.notWritten[i];
    }
    return text;
}

} // namespace ondrelle::formats
