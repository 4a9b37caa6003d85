/*
 * Holds the element names of two XML vocabularies in arrays where the position is the element
 * number, and wraps both arrays in an XMLElementTable for lookup in either direction. The order of
 * the strings has to match the Element enums, because code elsewhere addresses elements by those
 * numbers. A table is built on first call and merely views its array, so it relies on the arrays
 * lasting for the whole program.
 */
#include "midnam/MidnamElements.h"

namespace ondrelle {

namespace midnam {
const std::array<std::string_view, kElementCount> kKeys = {
    "Author",
    "AvailableChannel",
    "AvailableForChannels",
    "ChannelNameSet",
    "ChannelNameSetAssign",
    "ChannelNameSetAssignments",
    "Control",
    "ControlChange",
    "ControlNameList",
    "CustomDeviceMode",
    "CustomPatch",
    "",
    "DeviceModeEnable",
    "ExtendingDeviceNames",
    "Manufacturer",
    "MasterDeviceNames",
    "MIDICommands",
    "",
    "MIDINameDocument",
    "Model",
    "Note",
    "NoteGroup",
    "NoteNameList",
    "Patch",
    "PatchBank",
    "PatchBankROM",
    "PatchBlock",
    "PatchMIDICommands",
    "PatchNameList",
    "PatchNameListNamed",
    "ProgramChange",
    "StandardDeviceMode",
    "SysEx",
    "SysExDeviceID",
    "UsesNoteNameList",
    "UsesPatchNameList",
};

// Second forms fold back to the tag they are written with, so 26 gives Patch just as 23 does.
// Numbers outside 0 to 35 give an empty view.
std::string_view elementNameFor(int number) {
    switch (number) {
    case kCustomPatch:
    case kPatchBlock:
        return "Patch";
    case kPatchBankROM:
        return "PatchBank";
    case kPatchNameListNamed:
        return "PatchNameList";
    default:
        return (number >= 0 && number < kElementCount) ? kKeys[static_cast<std::size_t>(number)]
                                                       : std::string_view{};
    }
}
} // namespace midnam

namespace middev {
const std::array<std::string_view, kElementCount> kKeys = {
    "Author", "DeviceID", "InquiryResponse", "MIDIDeviceType", "MIDIDeviceTypes", "",
    "",       "",         "Receives",        "Transmits",
};
} // namespace middev

std::string_view XMLElementTable::keyAt(int number) const {
    if (number < 0 || number >= size()) return {};
    return keys_[static_cast<std::size_t>(number)];
}

int XMLElementTable::indexOf(std::string_view elementName) const {
    // Placeholder keys are empty, so without this test an empty name would match the first of
    // them, 11 in the MIDNAM table.
    if (elementName.empty()) return kXMLNotFound;
    // Tables are a few dozen names; a length check first keeps the scan cheap.
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].size() == elementName.size() && keys_[i] == elementName) return static_cast<int>(i);
    return kXMLNotFound;
}

const XMLElementTable& ODXMLRead() {
    static const XMLElementTable table{"ODXMLRead", midnam::kKeys};
    return table;
}

const XMLElementTable& ODmiddevRead() {
    static const XMLElementTable table{"ODmiddevRead", middev::kKeys};
    return table;
}

const XMLElementTable* XMLElementTable::named(std::string_view name) {
    if (name == ODXMLRead().name()) return &ODXMLRead();
    if (name == ODmiddevRead().name()) return &ODmiddevRead();
    return nullptr;
}

} // namespace ondrelle
