#pragma once
// What the sequencer formats share in mapping a device to their flat shape and back: one mode and
// one channel name set for everything read, banks keyed by one bank select each, unique names,
// the phrases of what a format leaves out.
#include "formats/UniqueNames.h"
#include "model/ModelTypes.h"
#include "model/ODBankSelect.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class ODBank;
class ODChannelSet;
class XMLElementTable;
class XMLHandler;
class ODPatch;
class ODSynth;

namespace formats {

/// A mode "Default" with a channel name set "Default" on channels 1-16, both current: where a
/// reader of a format without modes puts its banks. Returns the mode.
ODModePtr addDefaultModeAndSet(ODSynth& synth);

/// A new bank of the current channel name set with its own registered list holding the patches;
/// the bank select goes to the bank and to every patch. The name is made unique among the banks
/// and lists of the device ("Drums", "Drums 2", ...).
ODBankPtr addBank(ODSynth& synth, const std::string& name, const ODBankSelect& select,
                  const ODPatchArray& patches);

/// The bank select a patch is called up with: the bank's for a bank that is no collection (when
/// it has one), the patch's own otherwise (the bank's when the patch has none).
[[nodiscard]] ODBankSelect effectiveBankSelect(const ODBank& bank, const ODPatch& patch);

/// Every bank select the patches of the device are called up with, in order of first use (an
/// empty bank's own too).
[[nodiscard]] std::vector<ODBankSelect> usedSelects(const ODSynth& synth);

/// How a format writes a bank select.
using SelectMapping = std::function<ODBankSelect(const ODBankSelect&)>;
/// The bank select with 0 for each byte it leaves out: how a format that cannot leave out a byte
/// writes it.
[[nodiscard]] ODBankSelect zeroForUnset(const ODBankSelect& select);

/// How a format flattens a device.
struct FlatOptions {
    /// One bank per bank select over the whole device (formats that key their banks by bank
    /// select): the banks of one bank select merge, a patch whose bank select and program another
    /// patch already took is left out (counted) unless it has the same name and note list (the
    /// same patch reached through a shared list), an empty bank whose bank select is taken is left
    /// out (counted). Otherwise every bank of the device, in order.
    bool mergeSelects = false;
    /// A collection becomes one bank per bank select of its patches, in order of first use, each
    /// named "Bank MSB/LSB"; otherwise a collection stays one bank whose patches keep their own
    /// bank selects (for formats with a bank select on every patch).
    bool splitCollections = true;
    /// Whether a bank without patches is kept (where nothing else has its bank select); a format
    /// that reads its banks back from their patches leaves them out (counted).
    bool emptyBanks = true;
    /// How the format writes bank selects; unchanged without one (each changed bank select is
    /// counted).
    SelectMapping written;
    /// Only these channel name sets; every one when empty.
    std::vector<const ODChannelSet*> only;
};

/// One patch as a flat format calls it up.
struct FlatPatch {
    ODPatchPtr patch;
    ODBankSelect select;
};

/// One bank as a flat format writes it: its bank select (a collection kept whole has its own)
/// and its patches, in the order the device lists them.
struct FlatBank {
    std::string name;
    ODBankSelect select;
    std::vector<FlatPatch> patches;
    const ODBank* source = nullptr;
};

/// A device (or some of its channel name sets) flattened, with what the flattening left out.
struct FlatDevice {
    std::vector<FlatBank> banks;
    /// The note name lists the written patches use, in first-use order.
    std::vector<ODNoteListPtr> noteLists;
    /// The keys of the bank selects the mapping changed, each once.
    std::vector<std::int32_t> changedSelects;
    // What was left out, counted.
    std::size_t clashes = 0;
    std::size_t badPrograms = 0; ///< programs outside 0-127
    std::size_t bankInits = 0;
    std::size_t emptyBanks = 0;
    bool merged = false; ///< flattened with `mergeSelects`
};

/// The banks of the device as the format holds them (see `FlatOptions`).
[[nodiscard]] FlatDevice flatten(const ODSynth& synth, const FlatOptions& options = {});

/// What a format keeps of the parts `notWritten` would otherwise list.
struct FormatKeeps {
    /// The first mode's initialization (a format with one initialization for the device).
    bool modeInit = false;
    /// Every note name list, also those no written patch uses.
    bool unusedNoteLists = false;
    /// How many instruments the channel name sets became (a format with several per file).
    std::size_t instruments = 1;
};

/// The phrases of what a format leaves out of the device when it writes the flattened parts:
/// modes beyond one, the channel assignments of several channel name sets, initializations,
/// what the flattening counted, note name lists no written patch uses, note groups. One phrase
/// each ("2 modes not written"), in that order.
[[nodiscard]] std::vector<std::string>
notWritten(const ODSynth& synth, const std::vector<const FlatDevice*>& parts, const FormatKeeps& keeps = {});

/// "1 mode", "2 modes", "2 patches" (the plural made by adding "s", or "es" after s, x, ch, sh).
[[nodiscard]] std::string countOf(std::size_t n, std::string_view singular);

/// The text without blanks (spaces, tabs) at its ends.
[[nodiscard]] std::string_view trimBlanks(std::string_view text);
/// A name as one line of a text format: line breaks become spaces, blanks at the ends go.
[[nodiscard]] std::string oneLine(const std::string& text);

/// Text of a file as an error message quotes it: in quotes, its first 60 characters ("..." when
/// there are more), without control characters.
[[nodiscard]] std::string quotedLine(std::string_view text);

/// Appends ` name="value"`, the value XML-escaped and without the control characters XML 1.0
/// cannot hold (a tab becomes a blank).
void appendXmlAttribute(std::string& out, std::string_view name, std::string_view value);
/// Appends the text XML-escaped, without those control characters.
void appendXmlText(std::string& out, std::string_view text);

/// Parses the XML bytes with `handler` registered for every element of `table`, without alerts.
/// False, with `error` set ("line 3: mismatched tag"), when the bytes are not well-formed.
bool readXml(std::string_view bytes, const XMLElementTable& table, XMLHandler& handler, std::string& error);

/// "Manufacturer Model" (just the model when it already starts with the manufacturer or there
/// is none): the one name the formats without a manufacturer field give a device.
[[nodiscard]] std::string deviceTitle(const ODSynth& synth);

} // namespace formats
} // namespace ondrelle
