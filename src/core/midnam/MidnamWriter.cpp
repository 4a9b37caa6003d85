/*
 * Fills numbered line templates with values and appends them to contents_, while tagStack_ holds
 * the closing names still owed. initWriting comes first because it writes the header and drops
 * earlier text and open elements. After that, each opening call or pushKey is paired with one
 * closeBlock, innermost first. Values and ready-made lines both pass through appendXmlText, which
 * escapes the former and leaves the markup of the latter intact. takeContents moves the text out
 * without closing elements that are still open.
 */
#include "midnam/MidnamWriter.h"

#include "util/Settings.h"
#include "util/SettingsKeys.h"
#include "util/Unicode.h"

#include <array>

namespace ondrelle {

namespace {

// The formats of the element table, one %@ per value in order. Entries 11 and 17 hold places;
// 32 and 33 are read but never written from here.
constexpr std::array<std::string_view, midnam::kElementCount> kFormats = {
    "<Author>%@</Author>",                                      // 0
    "<AvailableChannel Channel=\"%@\" Available=\"%@\" />",     // 1
    "<AvailableForChannels>",                                   // 2
    "<ChannelNameSet Name=\"%@\">",                             // 3
    "<ChannelNameSetAssign Channel=\"%@\" NameSet=\"%@\" />",   // 4
    "<ChannelNameSetAssignments>",                              // 5
    "<Control Type=\"%@\" Number=\"%@\" Name=\"%@\" />",        // 6
    "<ControlChange Control=\"%@\" Value=\"%@\" />",            // 7
    "<ControlNameList Name=\"%@\">",                            // 8
    "<CustomDeviceMode Name=\"%@\">",                           // 9
    "<Patch Number=\"%@\" Name=\"%@\">",                        // 10
    "",                                                         // 11
    "<DeviceModeEnable>",                                       // 12
    "<ExtendingDeviceNames>",                                   // 13
    "<Manufacturer>%@</Manufacturer>",                          // 14
    "<MasterDeviceNames>",                                      // 15
    "<MIDICommands>",                                           // 16
    "",                                                         // 17
    "<MIDINameDocument>",                                       // 18
    "<Model>%@</Model>",                                        // 19
    "<Note Number=\"%@\" Name=\"%@\" />",                       // 20
    "<NoteGroup Name=\"%@\">",                                  // 21
    "<NoteNameList Name=\"%@\">",                               // 22
    "<Patch Number=\"%@\" Name=\"%@\" ProgramChange=\"%@\" />", // 23
    "<PatchBank Name=\"%@\">",                                  // 24
    "<PatchBank Name=\"%@\" ROM=\"%@\">",                       // 25
    "<Patch Number=\"%@\" Name=\"%@\" ProgramChange=\"%@\">",   // 26
    "<PatchMIDICommands>",                                      // 27
    "<PatchNameList>",                                          // 28
    "<PatchNameList Name=\"%@\">",                              // 29
    "<ProgramChange Number=\"%@\" />",                          // 30
    "<StandardDeviceMode Name=\"%@\">",                         // 31
    "",                                                         // 32
    "",                                                         // 33
    "<UsesNoteNameList Name=\"%@\" />",                         // 34
    "<UsesPatchNameList Name=\"%@\" />",                        // 35
};

// Caps the tabs only: deeper elements still go on tagStack_ and get their closing tags.
constexpr int kMaxIndent = 16;

// The characters an XML 1.0 document may hold. Control characters reach the model from OMS and
// Gigastudio files and from pasted text; one of them in the output would make the file unreadable.
bool isXmlChar(char32_t c) {
    // The gaps between the ranges drop the surrogates U+D800 to U+DFFF and also U+FFFE and U+FFFF.
    // A vertical tab (0x0B) is refused, while a line feed (0x0A) passes.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends the text with every character XML forbids left out; bytes that are not UTF-8 become
// U+FFFD (the document is declared UTF-8). With `escape`, markup characters become entities.
void appendXmlText(std::string& out, std::string_view text, bool escape) {
    // The header has no step: the ASCII branch advances pos by one, and nextCodepoint moves it
    // past what it decodes.
    for (std::size_t pos = 0; pos < text.size();) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            // Advances before the continue statements below; otherwise a dropped or escaped
            // character would be read again forever.
            ++pos;
            if (!isXmlChar(byte)) continue;
            if (escape) {
                // Each continue here resumes the for loop, so the raw character is not added after
                // its entity. Values must arrive unescaped: "A&B" becomes "A&amp;B", but "A&amp;B"
                // would become "A&amp;amp;B".
                switch (byte) {
                case '&':
                    out += "&amp;";
                    continue;
                case '<':
                    out += "&lt;";
                    continue;
                case '>':
                    out += "&gt;";
                    continue;
                case '"':
                    out += "&quot;";
                    continue;
                case '\'':
                    out += "&apos;";
                    continue;
                default:
                    break;
                }
            }
            out.push_back(static_cast<char>(byte));
            continue;
        }
        // A well-formed sequence can still encode a forbidden character such as U+FFFE, hence the
        // second check. U+FFFD itself passes it.
        const char32_t c = nextCodepoint(text, pos);
        if (isXmlChar(c)) appendUtf8(out, c);
    }
}

} // namespace

// Every field is overwritten, so the defaults declared in Options play no part here. The result is
// a copy that later settings changes do not reach.
MidnamWriter::Options MidnamWriter::optionsFrom(const Settings& s) {
    Options o;
    o.singleModeAllChSets = s.boolForKey(keys::singleModeAllChSets);
    o.writeModeName = s.boolForKey(keys::writeModeName);
    o.writeModeSx = s.boolForKey(keys::writeModeSx);
    o.usesPatchlist = s.boolForKey(keys::usesPatchlist);
    o.emptyBanks = s.boolForKey(keys::emptyBanks);
    o.writePatchMidi = s.boolForKey(keys::writePatchMidi);
    o.patchLimit128 = s.boolForKey(keys::patchLimit128);
    o.writeNotelist = s.boolForKey(keys::writeNotelist);
    o.writeControllers = s.boolForKey(keys::writeControllers);
    o.writeBankSx = s.boolForKey(keys::writeBankSx);
    return o;
}

std::string_view MidnamWriter::formatOf(int number) {
    // Tested while still signed, since a negative number cast to size_t would become a huge index.
    // An empty format makes appendFormat add nothing.
    if (number < 0 || number >= midnam::kElementCount) return {};
    return kFormats[static_cast<std::size_t>(number)];
}

void MidnamWriter::initWriting() {
    contents_.clear();
    contents_.append(kHeader);
    tagStack_.clear();
}

void MidnamWriter::indentLine() {
    // The depth is taken before an opening name is pushed, so the root element gets no tab. Depth
    // 3 gives 3 tabs, depth 20 gives 16.
    const auto n = tagStack_.size() < std::size_t(kMaxIndent) ? tagStack_.size() : std::size_t(kMaxIndent);
    contents_.append(n, '\t');
}

// Entry 20 with "60" and "C&D" gives <Note Number="60" Name="C&amp;D" />. A place without a value
// stays empty, and surplus values are ignored.
void MidnamWriter::appendFormat(int number, std::initializer_list<std::string_view> values) {
    const std::string_view format = formatOf(number);
    auto value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only the format is scanned, so a name containing "%@" is written literally and takes no
        // later value. A lone percent sign is copied.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@') {
            if (value != values.end()) appendXmlText(contents_, *value++, true);
            ++i;
        } else {
            contents_.push_back(format[i]);
        }
    }
}

// The name is pushed last so that the opening tag sits at its parent's depth and only its children
// move in.
void MidnamWriter::openBlock(int number) {
    indentLine();
    appendFormat(number, {});
    contents_.push_back('\n');
    tagStack_.emplace_back(midnam::elementNameFor(number));
}

void MidnamWriter::openBlockWithName(int number, std::string_view name) {
    openBlockWithNameCloseTag(number, name, number);
}

// Needed where two entries share one element: a named patch list opens with kPatchNameListNamed
// and closes under the name of kPatchNameList.
void MidnamWriter::openBlockWithNameCloseTag(int number, std::string_view name, int closeTag) {
    indentLine();
    appendFormat(number, {name});
    contents_.push_back('\n');
    tagStack_.emplace_back(midnam::elementNameFor(closeTag));
}

// The depth stays as it was even if the format is an opening tag; without a following pushKey, the
// next closeBlock would close the parent instead.
void MidnamWriter::writeLineValues(int number, std::initializer_list<std::string_view> values) {
    indentLine();
    appendFormat(number, values);
    contents_.push_back('\n');
}

void MidnamWriter::write(std::string_view line) {
    indentLine();
    // Escaping here would turn the tags built by msgXML into text, so callers escape the free text
    // inside a line beforehand.
    appendXmlText(contents_, line, false);
    contents_.push_back('\n');
}

void MidnamWriter::pushKey(std::string_view key) {
    // The key is the bare element name, such as "Patch"; closeBlock adds the brackets.
    tagStack_.emplace_back(key);
}

void MidnamWriter::closeBlock() {
    if (tagStack_.empty()) return;
    std::string key = std::move(tagStack_.back());
    // Popped before indenting, so the closing tag lines up with its opening tag.
    tagStack_.pop_back();
    indentLine();
    contents_.append("</");
    contents_.append(key);
    contents_.append(">\n");
}

std::string MidnamWriter::takeContents() {
    std::string out = std::move(contents_);
    // A moved-from string has an unspecified value, so it is cleared explicitly. tagStack_ is left
    // alone until initWriting resets it.
    contents_.clear();
    return out;
}

} // namespace ondrelle
