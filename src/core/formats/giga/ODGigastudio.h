#pragma once
#include <filesystem>
#include <string_view>

namespace ondrelle {

class ODSynth;

/// Gigastudio instrument lists: blocks of a bank line and instrument lines (name, tab, program),
/// separated by empty lines and lines of twelve equals signs.
class ODGigastudio {
public:
    /// Reads the list into the device. False (nothing read) when the file cannot be read, has no
    /// line break at all or fewer than three lines. Bytes are UTF-8 when valid, else Windows-1252.
    static bool readFileNamedForSynth(const std::filesystem::path& path, ODSynth& synth);
    /// The same over text already in memory (UTF-8).
    static bool readTextForSynth(std::string_view text, ODSynth& synth);
};

} // namespace ondrelle
