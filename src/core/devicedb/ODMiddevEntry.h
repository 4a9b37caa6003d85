#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondrelle {

class UserInterface;

class XMLElement;

/// One MIDIDeviceType element of a middev file as a value: parsed from the element's text and
/// written back in the layout the device files use. The key of a device type is manufacturer
/// followed by model, with no separator.
///
/// Each record keeps its flags in one 32-bit word, the first listed flag in the lowest bit. All
/// texts are opaque (stored and written as typed); an absent text counts as empty.
class ODMiddevEntry {
public:
    /// What a device receives or transmits: a channel count and the message kinds. `pan`
    /// ("PanDisruptsStereo") is an attribute of <Receives> only.
    struct PortCapabilities {
        enum Flag : std::uint32_t {
            MTC = 1u << 0,
            clock = 1u << 1,
            notes = 1u << 2,
            programChanges = 1u << 3,
            MSB = 1u << 4,
            LSB = 1u << 5,
            pan = 1u << 6
        };
        std::optional<std::string> maxChannels;
        std::uint32_t flags = 0;
        [[nodiscard]] bool has(Flag f) const { return (flags & f) != 0; }
        void set(Flag f, bool on) { flags = on ? (flags | f) : (flags & ~static_cast<std::uint32_t>(f)); }
        bool operator==(const PortCapabilities&) const = default;
    };
    using Transmits = PortCapabilities;
    using Receives = PortCapabilities;
    struct DeviceID {
        std::optional<std::string> minVal, maxVal, defaultVal, baseVal;
        bool operator==(const DeviceID&) const = default;
    };
    struct EnquiryResponse {
        std::optional<std::string> manufacturer, family, member;
        bool operator==(const EnquiryResponse&) const = default;
    };
    struct MIDIDeviceType {
        enum Flag : std::uint32_t {
            supportsGeneralMIDI = 1u << 0,
            supportsMMCock = 1u << 1,
            canRoute = 1u << 2,
            isSampler = 1u << 3,
            isDrumMachine = 1u << 4,
            isMixer = 1u << 5,
            isEffectUnit = 1u << 6
        };
        std::optional<std::string> manufacturer, model, image;
        std::uint32_t flags = 0;
        [[nodiscard]] bool has(Flag f) const { return (flags & f) != 0; }
        void set(Flag f, bool on) { flags = on ? (flags | f) : (flags & ~static_cast<std::uint32_t>(f)); }
        bool operator==(const MIDIDeviceType&) const = default;
    };

    /// A flag by its attribute name in the file, in the order the file writes them.
    template <class F> struct FlagAttribute {
        std::string_view attribute;
        F flag;
    };
    static constexpr FlagAttribute<MIDIDeviceType::Flag> kDeviceTypeFlags[] = {
        {"SupportsGeneralMIDI", MIDIDeviceType::supportsGeneralMIDI},
        {"SupportsMMC", MIDIDeviceType::supportsMMCock},
        {"CanRoute", MIDIDeviceType::canRoute},
        {"IsSampler", MIDIDeviceType::isSampler},
        {"IsDrumMachine", MIDIDeviceType::isDrumMachine},
        {"IsMixer", MIDIDeviceType::isMixer},
        {"IsEffectUnit", MIDIDeviceType::isEffectUnit}};
    /// The <Receives> flags; <Transmits> has all but the last.
    static constexpr FlagAttribute<PortCapabilities::Flag> kPortFlags[] = {
        {"MTC", PortCapabilities::MTC},
        {"Clock", PortCapabilities::clock},
        {"Notes", PortCapabilities::notes},
        {"ProgramChanges", PortCapabilities::programChanges},
        {"BankSelectMSB", PortCapabilities::MSB},
        {"BankSelectLSB", PortCapabilities::LSB},
        {"PanDisruptsStereo", PortCapabilities::pan}};
    /// The flags of <Transmits> or <Receives>.
    [[nodiscard]] static std::span<const FlagAttribute<PortCapabilities::Flag>> portFlags(bool receives) {
        return receives ? std::span(kPortFlags) : std::span(kPortFlags).first(std::size(kPortFlags) - 1);
    }

    /// The text put in front of one element so it parses as a document.
    static constexpr std::string_view kBlankMiddev =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE MIDIDeviceType>\n\n";

    ODMiddevEntry() = default;

    /// An entry filled from the text of one MIDIDeviceType element ("<MIDIDeviceType" through
    /// "</MIDIDeviceType>"). Empty text gives an empty entry. A text that is not well-formed keeps
    /// what was read, after the reader's "contains XML errors" alert naming `sourceName` to `alerts`
    /// when given.
    [[nodiscard]] static ODMiddevEntry initFromXMLString(std::string_view text,
                                                         std::string_view sourceName = "The middev entry",
                                                         UserInterface* alerts = nullptr);
    /// The entry of one element's bytes as they stand in a file (UTF-8, else read as
    /// Windows-1252, like every other reader); nothing when the text is not well-formed, after
    /// the "contains XML errors" alert naming `sourceName` to `alerts` when given. What did not read is never
    /// offered for writing back.
    [[nodiscard]] static std::optional<ODMiddevEntry>
    readFromFileText(std::string_view bytes, std::string_view sourceName, UserInterface* alerts = nullptr);
    /// Fills the entry from a whole XML document (UTF-8); false on a parse error.
    bool parseXMLData(std::string_view bytes, std::string_view sourceName = "The middev entry",
                      UserInterface* alerts = nullptr);
    /// Takes the attributes of one of the five elements it reads.
    void startingElem(const XMLElement& element);
    void endingElem(const XMLElement&) {}

    /// The entry as text with line break `br`: no leading indentation, no final line break.
    [[nodiscard]] std::string xmlDescriptionWithBreak(std::string_view br) const;
    [[nodiscard]] std::string xmlDataWithBreak(std::string_view br) const {
        return xmlDescriptionWithBreak(br);
    }

    [[nodiscard]] std::string key() const { return manufacturer() + model(); }
    [[nodiscard]] std::string manufacturer() const { return midiDeviceType_.manufacturer.value_or(""); }
    [[nodiscard]] std::string model() const { return midiDeviceType_.model.value_or(""); }

    // The records themselves (the editor and the assistant fill them in place).
    MIDIDeviceType& midiDeviceType() { return midiDeviceType_; }
    EnquiryResponse& enquiryResponse() { return enquiryResponse_; }
    DeviceID& deviceID() { return deviceID_; }
    Receives& receives() { return receives_; }
    Transmits& transmits() { return transmits_; }
    [[nodiscard]] const MIDIDeviceType& midiDeviceType() const { return midiDeviceType_; }
    [[nodiscard]] const EnquiryResponse& enquiryResponse() const { return enquiryResponse_; }
    [[nodiscard]] const DeviceID& deviceID() const { return deviceID_; }
    [[nodiscard]] const Receives& receives() const { return receives_; }
    [[nodiscard]] const Transmits& transmits() const { return transmits_; }

    bool operator==(const ODMiddevEntry&) const = default;

private:
    Transmits transmits_;
    Receives receives_;
    DeviceID deviceID_;
    EnquiryResponse enquiryResponse_;
    MIDIDeviceType midiDeviceType_;
};

namespace middevtext {
/// Attribute text as written into a middev file: the five XML special characters become
/// entities, so a name such as "Allen & Heath" keeps the file well-formed; line breaks and tabs
/// become character references so they read back exactly; other control characters, which no
/// XML document may hold, are left out.
[[nodiscard]] std::string escapeAttribute(std::string_view s);
/// The text with every character outside ASCII as a character reference ("&#xE9;"), for
/// attribute text written into a file whose encoding is not known to be UTF-8.
[[nodiscard]] std::string asciiWithReferences(std::string_view utf8);
/// Raw attribute text as found in a file, with the predefined entities and character
/// references decoded (the inverse of escapeAttribute; unknown references stay as they are).
[[nodiscard]] std::string decodeAttribute(std::string_view s);
} // namespace middevtext

} // namespace ondrelle
