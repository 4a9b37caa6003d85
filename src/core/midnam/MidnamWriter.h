#pragma once
#include "midnam/MidnamElements.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class MIDIMessage;
class ODSynth;
class Settings;

/// Builds a MIDNAM document in one growing buffer. Each call names an entry of the element table
/// by its number; values are placed into the entry's format XML-escaped (names, texts and numbers
/// alike, so callers never escape). No character that XML 1.0 forbids (control characters other
/// than tab, line feed and carriage return; bytes that are not UTF-8 become U+FFFD) reaches the
/// text, whichever call it comes through. Lines are indented with one tab per open element (at most 16)
/// and end in a line feed.
class MidnamWriter {
public:
    /// The ten write options (settings OD_...), read once per document.
    struct Options {
        bool singleModeAllChSets = false;
        bool writeModeName = true;
        bool writeModeSx = true;
        bool usesPatchlist = true;
        bool emptyBanks = true;
        bool writePatchMidi = true;
        bool patchLimit128 = false;
        bool writeNotelist = true;
        bool writeControllers = true;
        bool writeBankSx = true;
    };

    MidnamWriter() = default;

    [[nodiscard]] static Options optionsFrom(const Settings& settings);
    void setOptions(const Options& o) { options_ = o; }
    [[nodiscard]] const Options& options() const { return options_; }

    /// The format of an entry ("" for the placeholders and the reader-only entries).
    [[nodiscard]] static std::string_view formatOf(int number);

    /// Starts a document: the XML declaration, the DOCTYPE and an empty line; no open element.
    void initWriting();
    void openBlock(int number);
    void openBlockWithName(int number, std::string_view name);
    /// As openBlockWithName, closed later under the element name of `closeTag`.
    void openBlockWithNameCloseTag(int number, std::string_view name, int closeTag);
    /// One line of the entry's format filled with the values in order; nothing is pushed.
    void writeLineValues(int number, std::initializer_list<std::string_view> values);
    /// One indented line holding the text as it is (message lines, already XML), less the
    /// characters XML forbids.
    void write(std::string_view line);
    /// Pushes a closing name without writing (after a one-line opening tag of writeLineValues).
    void pushKey(std::string_view key);
    /// Closes the innermost open element; nothing when none is open.
    void closeBlock();

    [[nodiscard]] const std::string& contents() const { return contents_; }
    /// Hands the text over; the writer is empty afterwards.
    [[nodiscard]] std::string takeContents();
    [[nodiscard]] std::size_t depth() const { return tagStack_.size(); }

    static constexpr std::string_view kHeader =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE MIDINameDocument PUBLIC \"-//MIDI Manufacturers Association//DTD MIDINameDocument "
        "1.0//EN\" \"\">\n\n";

private:
    void indentLine();
    void appendFormat(int number, std::initializer_list<std::string_view> values);

    std::vector<std::string> tagStack_;
    std::string contents_;
    Options options_;
};

namespace midnam {
/// One MIDNAM line for the message: its ProgramChange, ControlChange or SysEx element (the parts
/// of a SysEx XML-escaped).
[[nodiscard]] std::string msgXML(const MIDIMessage& message);
/// The MIDNAM text of the device for save format 0 or 1 (1 leaves out the Author element),
/// written with the given options. The device's temporary patch lists are gone afterwards.
[[nodiscard]] std::string XMLdescription(ODSynth& synth, int saveFormat,
                                         const MidnamWriter::Options& options);
/// The same with the write options of the settings.
[[nodiscard]] std::string XMLdescription(ODSynth& synth, int saveFormat, const Settings& settings);
} // namespace midnam

} // namespace ondrelle
