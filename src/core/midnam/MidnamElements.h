#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace ondrelle {

/// The index of a name that is in no element table (equal to no element number).
inline constexpr int kXMLNotFound = 2147483647;

/// A fixed list of element names; an element's number is its position. The MIDNAM writer and
/// reader share one numbering, the middev reader has its own.
class XMLElementTable {
public:
    constexpr XMLElementTable(std::string_view name, std::span<const std::string_view> keys)
        : name_(name)
        , keys_(keys) {}

    /// The table's resource-style name ("ODXMLRead", "ODmiddevRead").
    [[nodiscard]] constexpr std::string_view name() const { return name_; }
    [[nodiscard]] constexpr int size() const { return static_cast<int>(keys_.size()); }
    /// The key at that number, or empty outside the table.
    [[nodiscard]] std::string_view keyAt(int number) const;
    /// The number of an element name (exact, case-sensitive), or kXMLNotFound.
    [[nodiscard]] int indexOf(std::string_view elementName) const;
    [[nodiscard]] std::span<const std::string_view> keys() const { return keys_; }

    /// A table by its name, or nullptr when there is none of that name.
    [[nodiscard]] static const XMLElementTable* named(std::string_view name);

private:
    std::string_view name_;
    std::span<const std::string_view> keys_;
};

/// MIDNAM element numbers. Keys sort case-insensitively in this order; four keys are second
/// forms of an element (other attributes) and two only hold places (their keys are empty, so
/// they match no element).
namespace midnam {
enum Element : int {
    kAuthor = 0,
    kAvailableChannel = 1,
    kAvailableForChannels = 2,
    kChannelNameSet = 3,
    kChannelNameSetAssign = 4,
    kChannelNameSetAssignments = 5,
    kControl = 6,
    kControlChange = 7,
    kControlNameList = 8,
    kCustomDeviceMode = 9,
    kCustomPatch = 10, ///< written as Patch (opening tag with Number and Name)
    kPlaceholder11 = 11,
    kDeviceModeEnable = 12,
    kExtendingDeviceNames = 13,
    kManufacturer = 14,
    kMasterDeviceNames = 15,
    kMIDICommands = 16,
    kPlaceholder17 = 17,
    kMIDINameDocument = 18,
    kModel = 19,
    kNote = 20,
    kNoteGroup = 21,
    kNoteNameList = 22,
    kPatch = 23,
    kPatchBank = 24,
    kPatchBankROM = 25, ///< written as PatchBank with ROM="true"
    kPatchBlock = 26,   ///< written as Patch (opening tag with ProgramChange)
    kPatchMIDICommands = 27,
    kPatchNameList = 28,
    kPatchNameListNamed = 29, ///< written as PatchNameList with a Name
    kProgramChange = 30,
    kStandardDeviceMode = 31,
    kSysEx = 32,
    kSysExDeviceID = 33,
    kUsesNoteNameList = 34,
    kUsesPatchNameList = 35,
    kElementCount = 36
};

/// Keys by number, as the reader looks elements up and the writer addresses its formats.
extern const std::array<std::string_view, kElementCount> kKeys;

/// The element name a key stands for: the key itself, except for the second forms
/// (CustomPatch and PatchBlock -> Patch, PatchBankROM -> PatchBank, PatchNameListNamed ->
/// PatchNameList). This is the name a closing tag is written with. Empty for placeholders.
[[nodiscard]] std::string_view elementNameFor(int number);
} // namespace midnam

/// Middev element numbers (the reader registers DeviceID, InquiryResponse, MIDIDeviceType,
/// Receives and Transmits).
namespace middev {
enum Element : int {
    kAuthor = 0,
    kDeviceID = 1,
    kInquiryResponse = 2,
    kMIDIDeviceType = 3,
    kMIDIDeviceTypes = 4,
    kPlaceholder5 = 5, ///< 5 to 7 hold places only (empty keys match no element)
    kPlaceholder6 = 6,
    kPlaceholder7 = 7,
    kReceives = 8,
    kTransmits = 9,
    kElementCount = 10
};
extern const std::array<std::string_view, kElementCount> kKeys;
} // namespace middev

/// The MIDNAM table (numbering of midnam::Element).
[[nodiscard]] const XMLElementTable& ODXMLRead();
/// The middev table (numbering of middev::Element).
[[nodiscard]] const XMLElementTable& ODmiddevRead();

} // namespace ondrelle
