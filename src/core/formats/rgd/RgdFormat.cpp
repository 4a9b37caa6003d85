// Rosegarden device files: gzip-compressed XML, one or more <device>s with <bank>s of
// <program>s, <keymapping>s of <key>s and one <controls> block.
#include "formats/SequencerFormats.h"
#include "formats/SequencerMapping.h"
#include "formats/rgd/RgdGzip.h"
#include "midnam/XMLReader.h"
#include "model/Note.h"
#include "model/ODBank.h"
#include "model/ODControllerList.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "util/StringExtensions.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>

namespace ondrelle::formats {

namespace {

using namespace rgd;

// The values index kKeys, so both lists must keep the same order; kElementCount stays last because
// it sizes the array.
enum Element : int { kDevice, kBank, kProgram, kKeymapping, kKey, kControls, kControl, kElementCount };
constexpr std::array<std::string_view, kElementCount> kKeys = {"device", "bank",     "program", "keymapping",
                                                               "key",    "controls", "control"};

const XMLElementTable& rgdTable() {
    static const XMLElementTable table{"RosegardenDevice", kKeys};
    return table;
}

// An attribute as a MIDI data byte; nothing when absent or outside 0-127.
std::optional<int> dataByte(const XMLElement& e, std::string_view attribute) {
    const std::string* raw = e.raw(attribute);
    if (!raw) return std::nullopt;
    const int v = intValue(*raw);
    // Out-of-range values are dropped, not clamped, and the caller picks the fallback: a bank byte
    // of 200 becomes 0, while a program or key numbered 200 is skipped.
    if (v < 0 || v > 127) return std::nullopt;
    return v;
}

// An absent attribute reads as an empty string; code that must tell the two apart uses raw()
// instead.
std::string text(const XMLElement& e, std::string_view attribute) {
    const std::string* raw = e.raw(attribute);
    return raw ? *raw : std::string();
}

// Device files list MIDI devices; audio and soft-synth devices of a studio carry no patch names.
bool isMidiDevice(const XMLElement& e) {
    // A device without a type attribute counts as MIDI.
    const std::string* type = e.raw("type");
    return !type || *type == "midi";
}

// Reads the devices of a file: either only their names, or one device into the model.
class RgdReader final : public XMLHandler {
public:
    // With a null synth the reader only gathers device names: inDevice_ then never becomes true,
    // so no later step touches synth_. An empty wanted name takes the first MIDI device.
    RgdReader(ODSynth* synth, std::string wanted)
        : synth_(synth)
        , wanted_(std::move(wanted)) {}

    [[nodiscard]] const std::vector<std::string>& deviceNames() const { return names_; }
    [[nodiscard]] bool found() const { return found_; }

    void startingElem(XMLElement& e, XMLReader& r) override {
        if (e.index() == kDevice) {
            if (!isMidiDevice(e)) return;
            // Names are gathered for every MIDI device, also after the wanted one was found, so
            // the list is complete.
            names_.push_back(text(e, "name"));
            // Once found_ is set no further device is taken, so the first of two devices with the
            // same name wins.
            inDevice_ = synth_ && !found_ && (wanted_.empty() || names_.back() == wanted_);
            if (inDevice_) {
                found_ = true;
                synth_->setModel(names_.back());
                addDefaultModeAndSet(*synth_);
            }
            return;
        }
        // Drops the contents of devices that were not chosen, and guards the uses of synth_ below.
        if (!inDevice_) return;
        switch (e.index()) {
        case kBank:
            // A channel's <instrument> state names the bank it sends, which is no bank of patches.
            if (!inDeviceOnly(r)) break;
            // The name and select bytes are only held here; the bank is added at its closing tag,
            // when its programs are known.
            bankName_ = text(e, "name");
            // A missing or invalid byte counts as 0: msb="200" lsb="3" gives the pair 0 and 3.
            select_ = ODBankSelect(std::uint8_t(dataByte(e, "msb").value_or(0)),
                                   std::uint8_t(dataByte(e, "lsb").value_or(0)));
            inBank_ = true;
            patches_.clear();
            break;
        case kProgram: {
            const auto id = dataByte(e, "id");
            // A program outside an accepted bank, or without a valid id, is skipped; no default
            // number is made up for it.
            if (!inBank_ || !id) break;
            auto patch = ODPatch::create();
            patch->setName(text(e, "name"));
            patch->setPatchNum(*id);
            // Rosegarden shows programs counted from 1.
            patch->setDisplayID(std::to_string(*id + 1));
            // Keeps the patch with the key map name until the device closes. An absent or empty
            // attribute leaves the patch without a note list.
            if (const std::string* map = e.raw("keymapping"); map && !map->empty())
                keymapRefs_.emplace_back(patch, *map);
            patches_.push_back(patch);
            break;
        }
        case kKeymapping:
            // The list's own name comes from the free names of the device and may differ from the
            // one in the file. That is why mapNames_ is keyed by the name as written, which is
            // what programs refer to.
            noteList_ = std::make_shared<ODNoteList>(freeNoteListNames(*synth_).take(text(e, "name")));
            // emplace keeps the first entry: of two key maps with the same name both join the
            // device, but programs are linked to the first.
            mapNames_.emplace(text(e, "name"), noteList_);
            synth_->addNoteList(noteList_);
            break;
        case kKey: {
            const auto number = dataByte(e, "number");
            // noteList_ is set only between the tags of a key map, so a key elsewhere is skipped,
            // as is one with an invalid number.
            if (noteList_ && number) noteList_->addNote(std::make_shared<Note>(*number, text(e, "name")));
            break;
        }
        case kControl:
            readControl(e);
            break;
        default:
            break;
        }
    }

    void endingElem(XMLElement& e, XMLReader&) override {
        if (!inDevice_) return;
        switch (e.index()) {
        case kBank:
            // False when the opening tag was passed over, so such a bank adds nothing here.
            if (!inBank_) break;
            addBank(*synth_, bankName_, select_, patches_);
            patches_.clear();
            inBank_ = false;
            break;
        case kKeymapping:
            // Ends the collecting of keys; mapNames_ still holds the list for the links made at
            // the end of the device.
            noteList_.reset();
            break;
        case kDevice:
            // Programs name their key maps, which may come after the banks.
            for (const auto& [patch, name] : keymapRefs_)
                if (auto it = mapNames_.find(name); it != mapNames_.end()) patch->setNoteList(it->second);
            // References to a key map that the device does not have were passed over above; their
            // patches keep no note list.
            keymapRefs_.clear();
            inDevice_ = false;
            break;
        default:
            break;
        }
    }

private:
    // Whether the element being started (not yet on the stack) sits right in the <device>.
    static bool inDeviceOnly(const XMLReader& r) {
        // The stack holds the open parents, so a bank right under the device passes and one inside
        // an instrument element of that device does not.
        const auto& stack = r.elementStack();
        return !stack.empty() && stack.back().name() == "device";
    }

    void readControl(const XMLElement& e) {
        // Pitch bend has no place in a control name list; only controllers are kept.
        if (text(e, "type") != "controller") return;
        const auto number = dataByte(e, "controllervalue");
        if (!number) return;
        // Created at the first valid controller, so a device without controllers gets no empty
        // list.
        if (!controls_) {
            controls_ = std::make_shared<ODControllerList>("Controls");
            synth_->addObjectToControllerLists(controls_);
        }
        // The controller number serves as the index into the list, so controlvalue 7 names the
        // entry at index 7; the entry is checked for null before use.
        ODController* c = controls_->objectInControllersAtIndex(std::size_t(*number));
        // Only an unnamed entry is filled, so the first of two controls with the same number keeps
        // its name.
        if (c && c->name().empty()) c->setName(text(e, "name"));
    }

    // Null when only the device names are wanted.
    ODSynth* synth_;
    std::string wanted_;
    std::vector<std::string> names_;
    // Stays true for the rest of the file, whereas inDevice_ falls back to false at the end of the
    // chosen device.
    bool found_ = false;
    bool inDevice_ = false;
    bool inBank_ = false;
    std::string bankName_;
    ODBankSelect select_;
    ODPatchArray patches_;
    ODNoteListPtr noteList_;
    std::map<std::string, ODNoteListPtr> mapNames_;
    // Patches waiting for their note list, each with the key map name as the file spells it.
    std::vector<std::pair<ODPatchPtr, std::string>> keymapRefs_;
    ODControllerListPtr controls_;
};

// Rosegarden writes device files compressed but opens plain XML as well; so does this reader.
bool parse(std::string_view bytes, RgdReader& handler, std::string& error) {
    if (!isGzip(bytes)) return readXml(bytes, rgdTable(), handler, error);
    auto xml = gunzip(bytes, error);
    // A failed unpacking stops here with the message gunzip set; otherwise the XML reader reports
    // its own.
    return xml && readXml(*xml, rgdTable(), handler, error);
}

bool sniffRgd(std::string_view bytes) {
    // The start of the XML says enough; a bomb is not unpacked to find out.
    const std::string head = isGzip(bytes) ? gunzipHead(bytes, 4096) : std::string(bytes.substr(0, 4096));
    // Only the first 4096 unpacked bytes are searched, so a root tag that starts later is not
    // recognised.
    return head.find("<rosegarden-data") != std::string::npos;
}

std::vector<std::string> rgdInstruments(std::string_view bytes) {
    RgdReader handler(nullptr, {});
    std::string error;
    (void)parse(bytes, handler, error);
    // The parse result is ignored: names gathered before an XML error are still returned, while
    // data that does not unpack gives an empty list.
    return handler.deviceNames();
}

bool readRgd(ODSynth& synth, std::string_view bytes, const std::string& instrument, std::string& error) {
    RgdReader handler(&synth, instrument);
    const bool ok = parse(bytes, handler, error);
    // A missing device is reported only when the parse went well; otherwise the parser's message,
    // which tells the real cause, is kept.
    if (!handler.found()) {
        if (ok)
            error =
                instrument.empty() ? "no MIDI device in the file" : "no device named \"" + instrument + "\"";
        return false;
    }
    // The synth is filled while parsing, so an error after the chosen device returns false but
    // leaves what was read in place.
    return ok;
}

// --- writing -----------------------------------------------------------------------------------

void attr(std::string& out, std::string_view name, std::string_view value) {
    appendXmlAttribute(out, name, value);
}

// Builds the whole XML in memory, counts on the way what the format cannot hold, and compresses at
// the end.
ExportOutput writeRgd(const ODSynth& synth) {
    ExportOutput result;
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE rosegarden-data>\n<rosegarden-data>\n"
        "<studio thrufilter=\"0\" recordfilter=\"0\">\n\n    <device id=\"0\"";
    attr(x, "name", deviceTitle(synth));
    x += " direction=\"play\" variation=\"\" type=\"midi\">\n\n";

    // Every bank in order, each collection split; a bank select always has both bytes.
    FlatOptions options;
    options.written = zeroForUnset;
    const FlatDevice flat = flatten(synth, options);
    // Counts the patches whose shown number would be lost: the file has only the id, which reads
    // back as id + 1. For program 4, "5" is not counted but "A05" is.
    std::size_t numbers = 0;
    for (const FlatBank& bank : flat.banks) {
        // One patch with a note list is enough to mark the whole bank as percussion.
        bool percussion = false;
        for (const auto& p : bank.patches)
            percussion = percussion || p.patch->noteList();
        x += "        <bank";
        attr(x, "name", bank.name);
        x += std::string(" percussion=\"") + (percussion ? "true" : "false") + "\" msb=\"" +
             std::to_string(bank.select.bs0()) + "\" lsb=\"" + std::to_string(bank.select.bs32()) + "\">\n";
        for (const auto& [p, select] : bank.patches) {
            if (p->hasDisplayID() && p->displayID() != std::to_string(p->patchNum() + 1)) ++numbers;
            x += "            <program id=\"" + std::to_string(p->patchNum()) + "\"";
            attr(x, "name", p->name());
            // Refers to the key map by list name, so it must be the same text as the name written
            // for the keymapping element below.
            if (auto list = p->noteList()) attr(x, "keymapping", list->name());
            x += "/>\n";
        }
        x += "        </bank>\n\n";
    }

    for (const auto& list : synth.noteLists()) {
        x += "        <keymapping";
        attr(x, "name", list->name());
        x += ">\n";
        // A copy, so sorting leaves the order in the device alone. The sort is stable: two names
        // for one note stay in list order.
        auto notes = list->notes();
        std::stable_sort(notes.begin(), notes.end(),
                         [](const auto& a, const auto& b) { return a->midiNote() < b->midiNote(); });
        for (const auto& note : notes) {
            x += "            <key number=\"" + std::to_string(note->midiNote()) + "\"";
            attr(x, "name", note->name());
            x += "/>\n";
        }
        x += "        </keymapping>\n\n";
    }

    // One <controls> block: the 7-bit controllers of every list, each number once.
    std::set<std::string> written;
    std::size_t otherTypes = 0;
    std::size_t twice = 0;
    std::string controls;
    for (const auto& list : synth.controllerLists())
        for (const auto& c : list->controllers()) {
            // Unnamed controllers are neither written nor counted as left out.
            if (c.name().empty()) continue;
            // Tested before the number is recorded, so a control of another type cannot use up the
            // number of a 7-bit one.
            if (c.type() != "7bit") {
                ++otherTypes;
                continue;
            }
            // insert reports false for a number already in the set: if two lists name controller
            // 7, the first name is written and the second counted.
            if (!written.insert(c.number()).second) {
                ++twice;
                continue;
            }
            controls += "            <control";
            attr(controls, "name", c.name());
            controls +=
                " type=\"controller\" description=\"&lt;none&gt;\" min=\"0\" max=\"127\" default=\"0\"";
            attr(controls, "controllervalue", c.number());
            controls += " colourindex=\"0\" ipbposition=\"-1\"/>\n";
        }
    // The controls were gathered in a string of their own so that the block can be left out when
    // there are none.
    if (!controls.empty()) x += "        <controls>\n" + controls + "        </controls>\n\n";
    x += "    </device>\n</studio>\n</rosegarden-data>\n";

    // This assignment must come before the lines below, which append to the same list and would
    // otherwise be overwritten.
    result.notWritten = notWritten(synth, {&flat}, {.unusedNoteLists = true});
    if (numbers) result.notWritten.push_back(countOf(numbers, "patch number") + " not written");
    if (otherTypes)
        result.notWritten.push_back(countOf(otherTypes, "14-bit, RPN or NRPN control") + " not written");
    if (twice) result.notWritten.push_back(countOf(twice, "control") + " named twice not written");
    result.bytes = gzip(x);
    return result;
}

} // namespace

// The functions above have internal linkage; other code reaches them through this descriptor.
SequencerFormat rgdFormat() {
    SequencerFormat f;
    f.id = "rgd";
    f.title = "Rosegarden device files";
    f.extension = ".rgd";
    f.sniff = sniffRgd;
    f.instruments = rgdInstruments;
    f.read = readRgd;
    f.write = writeRgd;
    return f;
}

} // namespace ondrelle::formats
