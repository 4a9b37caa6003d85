#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace ondrelle {

class ODSynth;

/// Cubase patch scripts: line-oriented text with bracketed tags ([mode], [g1], [p2, ...],
/// [k ...]). Writes a device as a script and reads a script into a device.
class ODCubaseModule {
public:
    /// The script text of the device, CR line ends.
    [[nodiscard]] static std::string cubaseFileString(ODSynth& synth);
    /// Reads the script file into the device. False (nothing read) when the file cannot be read
    /// or has fewer than three lines. The bytes are taken as UTF-8 when valid, else Windows-1252.
    static bool readFileNamedForSynth(const std::filesystem::path& path, ODSynth& synth);
    /// The same over text already in memory (UTF-8).
    static bool readTextForSynth(std::string_view text, ODSynth& synth);

    /// Matches a line against a tag pattern: every "%d" takes an optionally signed decimal number
    /// (white space before it skipped), every other character must match exactly. Stops at the
    /// first mismatch; answers how many numbers were read (at most 4).
    static int matchPattern(std::string_view line, std::string_view pattern, int numbers[4]);
    /// The name of a tag line: the text after the first "]", leading white space skipped, tabs made
    /// blanks, control characters left out, trailing blanks kept. Empty when there is no "]".
    [[nodiscard]] static std::string lineName(std::string_view line);
};

} // namespace ondrelle
