#pragma once
// Cakewalk instrument definitions: the parsed file, the read of one instrument into a device,
// and the writer.
#include "formats/SequencerFormats.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class ODSynth;

namespace formats::ins {

/// One named list of a name section: numbered names, and the list it is based on (its names
/// come first, this list's own names replace or add to them).
struct NameList {
    std::string basedOn;
    std::map<int, std::string> names;
};
using NameLists = std::map<std::string, NameList, std::less<>>;

/// A `Key[bank,program]=` or `Drum[bank,program]=` line; -1 stands for `*`.
struct Binding {
    int bank = -1;
    int program = -1;
    std::string value;
};

/// One entry of the instrument definitions.
struct Instrument {
    std::string name;
    /// 0: MSB and LSB, 1: MSB only, 2: LSB only, 3: program change only.
    int bankSelMethod = 0;
    std::string control;
    std::string rpn;
    std::string nrpn;
    /// `Patch[bank]=list` in file order; the bank is MSB * 128 + LSB, -1 for `*`.
    std::vector<std::pair<int, std::string>> patches;
    std::vector<Binding> keys;
    std::vector<Binding> drums;
};

/// The whole file.
struct InsFile {
    NameLists patchNames;
    NameLists noteNames;
    NameLists controllerNames;
    NameLists rpnNames;
    NameLists nrpnNames;
    std::vector<Instrument> instruments;
    /// From the "; Manufacturer: " comment this program writes at the top; empty otherwise.
    std::string manufacturer;
    /// Lines that do not read ("line 12: no \"=\" in \"Volume\""), in file order.
    std::vector<std::string> errors;
    /// Whether any section line was found.
    bool hasSections = false;
};

/// Parses the bytes (UTF-8 or Windows-1252, any line ends). Never fails: what does not read is
/// listed in `errors`.
[[nodiscard]] InsFile parse(std::string_view bytes);

/// The names of a list with those of the lists it is based on (a loop in the chain ends it).
/// The built-in lists "0..127" and "1..128" number the entries when no list of that name exists.
/// Null when there is no such list.
[[nodiscard]] const std::map<int, std::string>*
resolve(const NameLists& lists, const std::string& name,
        std::map<std::string, std::map<int, std::string>>& cache);

/// Reads one instrument (empty: the first) into the device: one mode and one channel name set on
/// channels 1-16, one bank per `Patch[]` line, the note name lists the `Key[]` lines bind, the
/// instrument's control name list. False with `error` set when the file has no instrument
/// definitions, the instrument is missing, or lines did not read (what read is kept).
bool readInstrument(ODSynth& synth, std::string_view bytes, const std::string& instrument,
                    std::string& error);

/// The device as one instrument definition file (CR LF, UTF-8).
[[nodiscard]] ExportOutput write(const ODSynth& synth);

} // namespace formats::ins
} // namespace ondrelle
