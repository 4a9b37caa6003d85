#pragma once
// What the sequencer formats share in mapping a device to their flat shape and back: one mode and
// one channel name set for everything read, banks keyed by one bank select each, the phrases of
// what a format leaves out.
#include "model/ModelTypes.h"
#include "model/ODBankSelect.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class ODBank;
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

/// A note list name not yet used by the device (`base`, "base 2", ...).
[[nodiscard]] std::string uniqueNoteListName(const ODSynth& synth, const std::string& base);

/// The bank select a patch is called up with: the bank's for a bank that is no collection (when
/// it has one), the patch's own otherwise.
[[nodiscard]] ODBankSelect effectiveBankSelect(const ODBank& bank, const ODPatch& patch);

/// One bank as a flat format writes it: one bank select and the patches that go with it.
struct FlatBank {
    std::string name;
    ODBankSelect select;
    ODPatchArray patches;
    const ODBank* source = nullptr;
};

/// Every bank of the device in order; a collection is split into one bank per bank select of
/// its patches (in order of first use), named "Bank (MSB/LSB)" after the first.
[[nodiscard]] std::vector<FlatBank> flatBanks(const ODSynth& synth);

/// "1 mode", "2 modes" (the plural made by adding "s").
[[nodiscard]] std::string countOf(std::size_t n, std::string_view singular);

/// The phrases for what every flat format leaves out: the device's modes beyond one, channel name
/// sets beyond one, mode initializations (unless `keepsModeInit`), bank initializations, note
/// groups. Appended to `notWritten`.
void notWrittenStructure(const ODSynth& synth, bool keepsModeInit, std::vector<std::string>& notWritten);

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
