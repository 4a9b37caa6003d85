/*
 * Turns the text of one MIDIDeviceType element into an ODMiddevEntry and back. Reading puts a
 * fixed XML prolog in front of the element and runs an XMLReader over it, which reaches the entry
 * through EntryHandler, and startingElem copies the attributes of each element. Writing builds the
 * text piece by piece, passing each text value through escapeAttribute. Both directions walk the
 * same flag tables from the class, so a flag added there is read and written without changes here.
 * The middevtext functions work on plain strings and share no state.
 */
#include "devicedb/ODMiddevEntry.h"

#include "midnam/XMLReader.h"
#include "ui/UserInterface.h"
#include "util/StringExtensions.h"
#include "util/TextDecoding.h"
#include "util/Unicode.h"

#include <cstdint>
#include <cstdio>

namespace ondrelle {

namespace {

/// Hands the five elements of an entry to it; everything else is ignored.
struct EntryHandler final : XMLHandler {
    explicit EntryHandler(ODMiddevEntry& e)
        : entry(e) {}
    ODMiddevEntry& entry;
    void startingElem(XMLElement& element, XMLReader&) override { entry.startingElem(element); }
    void endingElem(XMLElement& element, XMLReader&) override { entry.endingElem(element); }
};

// A missing attribute gives an empty string, not an unset optional. A parsed record can therefore
// compare unequal to a default-built one although both are written alike.
std::string text(const XMLElement& e, std::string_view attribute) {
    const std::string* v = e.raw(attribute);
    return v ? *v : std::string();
}

const char* tf(bool b) {
    return b ? "true" : "false";
}

// An unset value still writes the attribute, as an empty pair of quotes.
void appendAttr(std::string& out, std::string_view name, const std::optional<std::string>& value) {
    out += name;
    out += "=\"";
    if (value) out += middevtext::escapeAttribute(*value);
    out += '"';
}

void appendBool(std::string& out, std::string_view name, bool value) {
    out += name;
    out += "=\"";
    out += tf(value);
    out += '"';
}

bool filled(const std::optional<std::string>& s) {
    return s && !s->empty();
}

} // namespace

namespace middevtext {

std::string escapeAttribute(std::string_view s) {
    std::string out;
    // The special characters are expanded first. Run after the loop, this step would also expand
    // the ampersands of the references added there, and a tab would no longer read back as a tab.
    const std::string amps = expandAmps(s);
    out.reserve(amps.size());
    // The unsigned cast in the last test keeps the bytes of multi-byte UTF-8 characters, which a
    // signed char would make negative and so drop.
    for (char c : amps) {
        // Line breaks and tabs would be normalised to blanks by any XML reader; the other
        // control characters cannot appear in an XML document at all and are left out.
        if (c == '\n')
            out += "&#10;";
        else if (c == '\r')
            out += "&#13;";
        else if (c == '\t')
            out += "&#9;";
        else if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out;
}

// ASCII passes through untouched, including markup and references already present, so this can run
// on text that is already escaped.
std::string asciiWithReferences(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        const char32_t cp = nextCodepoint(utf8, pos);
        if (cp < 0x80) {
            out += utf8.substr(start, pos - start);
        } else {
            // Eight hex digits, the most an unsigned 32-bit value needs, give 12 characters and
            // the terminator, so 16 is enough.
            char ref[16];
            std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(cp));
            out += ref;
        }
    }
    return out;
}

// Makes a single pass: decoded output is not looked at again, so "&amp;lt;" becomes "&lt;" and not
// "<".
std::string decodeAttribute(std::string_view s) {
    if (s.find('&') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '&') {
            out += s[i++];
            continue;
        }
        const std::size_t semi = s.find(';', i);
        // An ampersand with no semicolon within 12 characters is taken as plain text. The longest
        // plain reference, "&#x10FFFF;", has its semicolon at distance 9.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += s[i++];
            continue;
        }
        const std::string_view ref = s.substr(i + 1, semi - i - 1);
        bool done = true;
        if (ref == "amp")
            out += '&';
        else if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            std::uint32_t cp = 0;
            std::string_view digits = ref.substr(hex ? 2 : 1);
            // "&#;" and "&#x;" hold no digits and are left as they stand.
            done = !digits.empty();
            for (char c : digits) {
                int d = (c >= '0' && c <= '9')          ? c - '0'
                        : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                        : -1;
                // Testing the bound before each multiplication keeps cp from wrapping: at most
                // 0x10FFFF * 16 + 15 still fits 32 bits. For "&#xE9;" the steps give 14, then 14 *
                // 16 + 9 = 233.
                if (d < 0 || cp > 0x10FFFF) {
                    done = false;
                    break;
                }
                cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            }
            // The loop does not test the value after the last digit, so the upper bound is checked
            // again here. Zero and the surrogate range are refused because they are not characters
            // XML can hold.
            if (done && (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) done = false;
            if (done) appendUtf8(out, static_cast<char32_t>(cp));
        } else {
            done = false;
        }
        if (done) {
            i = semi + 1;
        } else {
            // Only the ampersand is copied; scanning resumes right behind it, so a real reference
            // that starts before the same semicolon is still found.
            out += s[i++];
        }
    }
    return out;
}

} // namespace middevtext

ODMiddevEntry ODMiddevEntry::initFromXMLString(std::string_view text, std::string_view sourceName,
                                               UserInterface* alerts) {
    ODMiddevEntry entry;
    if (text.empty()) return entry;
    std::string doc(kBlankMiddev);
    doc += text;
    (void)entry.parseXMLData(doc, sourceName, alerts);
    return entry;
}

std::optional<ODMiddevEntry>
ODMiddevEntry::readFromFileText(std::string_view bytes, std::string_view sourceName, UserInterface* alerts) {
    ODMiddevEntry entry;
    if (bytes.empty()) return std::nullopt;
    // The document put in front declares UTF-8, so the element's bytes are made UTF-8 first.
    std::string doc(kBlankMiddev);
    doc += decodeText(bytes);
    // Unlike initFromXMLString, a parse error discards the partly filled entry.
    if (!entry.parseXMLData(doc, sourceName, alerts)) return std::nullopt;
    return entry;
}

// The entry is not cleared first: elements absent from the document leave their records as they
// were. The static readers start from a new entry for that reason.
bool ODMiddevEntry::parseXMLData(std::string_view bytes, std::string_view sourceName, UserInterface* alerts) {
    EntryHandler handler(*this);
    XMLReader reader(ODmiddevRead());
    reader.setFileName(std::string(sourceName));
    reader.setShowsAlerts(alerts != nullptr);
    reader.setUserInterface(alerts);
    for (int n : {middev::kDeviceID, middev::kInquiryResponse, middev::kMIDIDeviceType, middev::kReceives,
                  middev::kTransmits})
        reader.setHandlerForElement(handler, n);
    return reader.readData(bytes);
}

void ODMiddevEntry::startingElem(const XMLElement& e) {
    switch (e.index()) {
    case middev::kMIDIDeviceType: {
        auto& r = midiDeviceType_;
        r.manufacturer = text(e, "Manufacturer");
        r.model = text(e, "Model");
        r.image = text(e, "Image");
        r.flags = 0;
        for (const auto& f : kDeviceTypeFlags)
            r.set(f.flag, e.bField(f.attribute));
        break;
    }
    case middev::kInquiryResponse:
        enquiryResponse_.manufacturer = text(e, "Manufacturer");
        enquiryResponse_.family = text(e, "Family");
        enquiryResponse_.member = text(e, "Member");
        break;
    case middev::kDeviceID:
        deviceID_.minVal = text(e, "Min");
        deviceID_.maxVal = text(e, "Max");
        deviceID_.defaultVal = text(e, "Default");
        deviceID_.baseVal = text(e, "Base");
        break;
    case middev::kReceives:
    case middev::kTransmits: {
        const bool receives = e.index() == middev::kReceives;
        auto& port = receives ? receives_ : transmits_;
        port.maxChannels = text(e, "MaxChannels");
        // Clearing the whole word also drops the pan bit for Transmits, whose flag list leaves it
        // out.
        port.flags = 0;
        for (const auto& f : portFlags(receives))
            port.set(f.flag, e.bField(f.attribute));
        break;
    }
    default:
        break;
    }
}

// Elements after the first start with the break, so the caller decides what stands before and
// after the text.
std::string ODMiddevEntry::xmlDescriptionWithBreak(std::string_view br) const {
    const auto& d = midiDeviceType_;
    std::string out;
    out.reserve(512);
    out += "<MIDIDeviceType ";
    appendAttr(out, "Manufacturer", d.manufacturer);
    out += ' ';
    appendAttr(out, "Model", d.model);
    out += ' ';
    if (filled(d.image)) {
        appendAttr(out, "Image", d.image);
        out += ' ';
    }
    for (const auto& f : kDeviceTypeFlags) {
        // Comparing addresses finds the first table element, which needs no blank in front.
        if (&f != kDeviceTypeFlags) out += ' ';
        appendBool(out, f.attribute, d.has(f.flag));
    }
    out += " >";

    const auto& q = enquiryResponse_;
    // The element is left out when all its values are empty; one filled value is enough to write
    // all three attributes. DeviceID below follows the same rule.
    if (filled(q.manufacturer) || filled(q.family) || filled(q.member)) {
        out += br;
        out += "\t\t<InquiryResponse ";
        appendAttr(out, "Manufacturer", q.manufacturer);
        out += ' ';
        appendAttr(out, "Family", q.family);
        out += ' ';
        appendAttr(out, "Member", q.member);
        out += " />";
    }
    const auto& id = deviceID_;
    if (filled(id.minVal) || filled(id.maxVal) || filled(id.defaultVal) || filled(id.baseVal)) {
        out += br;
        out += "\t\t<DeviceID ";
        appendAttr(out, "Min", id.minVal);
        out += ' ';
        appendAttr(out, "Max", id.maxVal);
        out += ' ';
        appendAttr(out, "Default", id.defaultVal);
        out += ' ';
        appendAttr(out, "Base", id.baseVal);
        out += " />";
    }
    // Receives comes first and both elements are written even when empty. With flags 0b101, MTC
    // and Notes are "true" and the rest "false".
    for (const bool receives : {true, false}) {
        const auto& port = receives ? receives_ : transmits_;
        out += br;
        out += receives ? "\t\t<Receives " : "\t\t<Transmits ";
        appendAttr(out, "MaxChannels", port.maxChannels);
        for (const auto& f : portFlags(receives)) {
            out += ' ';
            appendBool(out, f.attribute, port.has(f.flag));
        }
        out += " />";
    }
    out += br;
    out += "\t</MIDIDeviceType>";
    return out;
}

} // namespace ondrelle
