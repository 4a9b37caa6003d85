// MusE instrument definitions: plain XML, one or more <MidiInstrument>s with <Patch>es (in
// <PatchGroup>s), <Controller>s, <Drummaps> and an <Init> of SysEx events.
#include "formats/SequencerFormats.h"
#include "formats/SequencerMapping.h"
#include "midnam/XMLReader.h"
#include "model/MIDIBlock.h"
#include "model/Note.h"
#include "model/ODBank.h"
#include "model/ODControllerList.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "model/SXmsg.h"
#include "util/StringExtensions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

namespace ondrelle::formats {

namespace {

// Indexes into kKeys, returned by XMLElement::index(), so the two orders must match. Elements told
// apart by position alone, such as "drummap", have no entry here; the handler knows them by their
// name on the element stack.
enum Element : int {
    kInstrument,
    kPatchGroup,
    kPatch,
    kController,
    kDrummaps,
    kEntry,
    kPatchCollection,
    kName,
    kInit,
    kEvent,
    kElementCount
};
// A name too many fails to compile, but a name too few leaves an empty key at the end without a
// word, so add to the enum and to this array together.
constexpr std::array<std::string_view, kElementCount> kKeys = {
    "MidiInstrument", "PatchGroup",       "Patch", "Controller", "Drummaps",
    "entry",          "patch_collection", "name",  "Init",       "event"};

const XMLElementTable& idfTable() {
    static const XMLElementTable table{"MusEInstrument", kKeys};
    return table;
}

// A number as MusE writes them: decimal, or hexadecimal after 0x.
std::optional<long> number(std::string_view text) {
    // std::from_chars skips no white space itself, so leading blanks and tabs are removed first.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    int base = 10;
    // The size test leaves a bare "0x" to the decimal path, where it reads as 0. "0x1F" loses its
    // prefix and gives 31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    long v = 0;
    // Parsing stops at the first character that is no digit of the base, so "12 " and "12abc" both
    // give 12. A minus sign is accepted, which is why callers check the range; a value too big for
    // long gives nothing.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return v;
}

// Missing, unreadable and out-of-range values all come back empty and are never clamped: "128"
// gives nothing, and so does the word "pitch" in a controller's l attribute.
std::optional<int> dataByte(const XMLElement& e, std::string_view attribute) {
    const std::string* raw = e.raw(attribute);
    if (!raw) return std::nullopt;
    const auto v = number(*raw);
    if (!v || *v < 0 || *v > 127) return std::nullopt;
    return int(*v);
}

// A missing attribute and an empty one look the same here; a caller that must tell them apart asks
// raw() itself, as readController does for the type.
std::string text(const XMLElement& e, std::string_view attribute) {
    const std::string* raw = e.raw(attribute);
    return raw ? *raw : std::string();
}

// "a-b", "a" or absent (every value): the values a patch collection takes.
struct Range {
    int first = 0;
    int last = 127;
    [[nodiscard]] bool has(int v) const { return v >= first && v <= last; }
};

// The dash is sought from the second character, so a leading minus counts as a sign. "36-40" gives
// 36 to 40, "10" gives 10 to 10 and "100-200" is cut to 100 to 127. When either half is
// unreadable, as in "5-", the full range is used; a reversed range such as "40-36" matches
// nothing.
Range rangeOf(const XMLElement& e, std::string_view attribute) {
    const std::string* raw = e.raw(attribute);
    if (!raw) return {};
    const auto dash = raw->find('-', 1);
    const auto a = number(raw->substr(0, dash));
    const auto b = dash == std::string::npos ? a : number(raw->substr(dash + 1));
    if (!a || !b) return {};
    return {int(std::clamp<long>(*a, 0, 127)), int(std::clamp<long>(*b, 0, 127))};
}

// A patch waiting for its bank. Both bank bytes stay optional because "not given" differs from 0
// when finishInstrument groups the patches and binds drum maps.
struct ReadPatch {
    ODPatchPtr patch;
    std::optional<int> hbank;
    std::optional<int> lbank;
    bool drum = false;
    std::string group;
};

// One drum map as read. The three ranges matter only once everyPatch is false; the notes are
// emptied when makeList turns them into a note list.
struct ReadMap {
    bool everyPatch = true; ///< no patch_collection: the instrument's default map
    Range prog, hbank, lbank;
    std::vector<std::shared_ptr<Note>> notes;
};

// Collects the name of each instrument but loads at most one into the device. Patches, drum maps
// and SysEx are gathered while its elements go by and are put together by finishInstrument at its
// end tag. Nothing is reset afterwards, so a handler serves one parse. With a null device it just
// lists names.
class IdfReader final : public XMLHandler {
public:
    IdfReader(ODSynth* synth, std::string wanted)
        : synth_(synth)
        , wanted_(std::move(wanted)) {}

    [[nodiscard]] const std::vector<std::string>& names() const { return names_; }
    [[nodiscard]] bool found() const { return found_; }

    void startingElem(XMLElement& e, XMLReader& r) override {
        if (e.index() == kInstrument) {
            names_.push_back(text(e, "name"));
            // The first match wins, and an empty wanted name matches the first instrument. A null
            // device keeps this false, and that guards every later use of synth_ and mode_.
            inInstrument_ = synth_ && !found_ && (wanted_.empty() || names_.back() == wanted_);
            if (inInstrument_) {
                found_ = true;
                synth_->setModel(names_.back());
                mode_ = addDefaultModeAndSet(*synth_);
            }
            return;
        }
        if (!inInstrument_) return;
        // At a start tag the element is not on the stack yet, hence false here and true in
        // endingElem.
        const std::string parent = parentName(r, false);
        switch (e.index()) {
        case kPatchGroup:
            group_ = text(e, "name");
            break;
        case kPatch: {
            ReadPatch p;
            p.patch = ODPatch::create();
            p.patch->setName(text(e, "name"));
            // A patch without a program (some drum-only files) is called up on program 1.
            const int prog = dataByte(e, "prog").value_or(0);
            p.patch->setPatchNum(prog);
            // The display number counts from 1, so program 0 shows as "1". writeIdf reports
            // display numbers that differ from this rule, since the file has no attribute for
            // them.
            p.patch->setDisplayID(std::to_string(prog + 1));
            p.hbank = dataByte(e, "hbank");
            p.lbank = dataByte(e, "lbank");
            p.drum = number(text(e, "drum")).value_or(0) != 0;
            // group_ is not cleared when a PatchGroup ends, so the parent check keeps a later
            // patch outside any group from inheriting the last group's name.
            p.group = parent == "PatchGroup" ? group_ : std::string();
            patches_.push_back(std::move(p));
            break;
        }
        case kController:
            readController(e);
            break;
        case kEntry:
            // "entry" has two meanings: directly in Drummaps it opens a new map, inside a drummap
            // it is one note. The note's name is cleared here so that one without a name does not
            // take over that of the note before it.
            if (parent == "Drummaps")
                maps_.emplace_back();
            else if (parent == "drummap" && !maps_.empty()) {
                pitch_ = dataByte(e, "pitch");
                noteName_.clear();
            }
            break;
        case kPatchCollection:
            if (parent == "entry" && !maps_.empty()) {
                ReadMap& m = maps_.back();
                // From here on the map no longer counts as a default map. If an entry holds
                // several collections, the last one's ranges replace the earlier ones.
                m.everyPatch = false;
                m.prog = rangeOf(e, "prog");
                m.hbank = rangeOf(e, "hbank");
                m.lbank = rangeOf(e, "lbank");
            }
            break;
        default:
            break;
        }
    }

    void endingElem(XMLElement& e, XMLReader& r) override {
        if (!inInstrument_) return;
        switch (e.index()) {
        case kName:
            // The text is complete only at the end tag. The name is kept until the enclosing entry
            // closes, where it is joined with pitch_ into a note.
            if (parentName(r, true) == "entry") noteName_ = e.text().value_or("");
            break;
        case kEntry:
            // A note entry without a name only hides or remaps the note, which no note list holds.
            if (parentName(r, true) == "drummap" && !maps_.empty() && pitch_ && !noteName_.empty())
                maps_.back().notes.push_back(std::make_shared<Note>(*pitch_, noteName_));
            break;
        case kEvent:
            readInitEvent(e, r);
            break;
        case kInstrument:
            // Banks and drum maps wait for this end tag because a map may stand before the patches
            // it covers. A parse that stops earlier leaves the patches without a bank.
            finishInstrument();
            inInstrument_ = false;
            break;
        default:
            break;
        }
    }

private:
    // The name of the element around the current one (`open`: the current one is on the stack).
    static std::string parentName(const XMLReader& r, bool open) {
        const auto& stack = r.elementStack();
        // While a name inside an entry is closing, the stack ends in entry, name, so the parent is
        // second from the top; when it opens, entry is still the top. A stack too short gives an
        // empty name, which matches no check.
        const std::size_t skip = open ? 2 : 1;
        return stack.size() >= skip ? stack[stack.size() - skip].name() : std::string();
    }

    // Makes a controller list at its first use, so a kind of control that does not occur leaves no
    // empty list. The name is built from the model, which must be set before; startingElem does
    // that at the instrument's tag.
    ODControllerList& list(const std::string& suffix) {
        auto& l = lists_[suffix];
        if (!l) {
            l = std::make_shared<ODControllerList>(synth_->model() + suffix);
            synth_->addObjectToControllerLists(l);
        }
        return *l;
    }

    void readController(const XMLElement& e) {
        // Without a type attribute the controller is a plain 7-bit one; writeIdf relies on this
        // and leaves the type out for those.
        const std::string type = e.raw("type") ? text(e, "type") : std::string("Controller7");
        const auto h = dataByte(e, "h");
        const auto l = dataByte(e, "l");
        std::string suffix;
        std::string midnamType;
        std::optional<int> n;
        // A control name list numbers controls 0-127; controllers past that (most NRPNs), per-note
        // ones (l="pitch") and pitch bend, program and aftertouch have no place in it.
        if (type == "Controller7") {
            midnamType = "7bit";
            n = l;
        } else if (type == "Controller14") {
            midnamType = "14bit";
            // A 14-bit control is listed under its high controller number; l is not looked at.
            n = h;
        } else if (type == "RPN" || type == "RPN14" || type == "NRPN" || type == "NRPN14") {
            // The search is tied to position 0, so "RPN14" passes and "NRPN" does not. The 14-bit
            // kinds share the list and type of the plain ones.
            const bool rpn = type.rfind("RPN", 0) == 0;
            suffix = rpn ? " RPN" : " NRPN";
            midnamType = rpn ? "RPN" : "NRPN";
            // With h at 0 the parameter number equals l. With h=1 and l=5 it would be 133, past
            // the end of the list, so the controller is left out.
            if (h && l && *h == 0) n = l;
        }
        if (!n || midnamType.empty()) return;
        ODControllerList& target = list(suffix);
        ODController* c = target.objectInControllersAtIndex(std::size_t(*n));
        // The first name given to a number stays. Controller7 and Controller14 share the list
        // without a suffix, so they also compete for the same numbers.
        if (!c || !c->name().empty()) return;
        c->setName(text(e, "name"));
        c->setType(midnamType);
    }

    void readInitEvent(const XMLElement& e, const XMLReader& r) {
        if (parentName(r, true) != "Init" || text(e, "type") != "2") return;
        // The body is the message without its F0 and F7.
        std::string hex;
        // A blank after each piece keeps the last byte of one and the first of the next from
        // running together.
        for (const auto& piece : e.textArr())
            hex += piece + " ";
        std::string body = "F0";
        std::istringstream words(hex);
        for (std::string w; words >> w;) {
            const auto v = number("0x" + w);
            // One word that is no hex number or exceeds FF drops the whole event, so no shortened
            // message gets into the initialization.
            if (!v || *v < 0 || *v > 255) return;
            static const char* const digits = "0123456789ABCDEF";
            body += ' ';
            body += digits[(*v >> 4) & 15];
            body += digits[*v & 15];
        }
        // The text "43 10 4c" becomes "F0 43 10 4C F7".
        init_.addMsg(std::make_shared<SXmsg>(body + " F7"));
    }

    // Builds the banks, then binds the drum maps. Both steps keep pointers into patches_, so that
    // vector must not grow or be reordered while this runs.
    void finishInstrument() {
        if (init_.hasMsgs()) mode_->setMIDIInitialization(init_);
        // Banks: one per bank select, in order of first use; named after the patch group when
        // all of a bank's patches come from one group that holds nothing else.
        struct Key {
            std::optional<int> h, l;
            // An unset optional sorts before every value, so a missing bank byte and a bank byte
            // of 0 make two separate banks.
            bool operator<(const Key& o) const { return std::tie(h, l) < std::tie(o.h, o.l); }
        };
        // The map sorts by key, so the order of first use is kept here on its own.
        std::vector<Key> order;
        std::map<Key, std::vector<const ReadPatch*>> banks;
        std::map<std::string, std::set<Key>> groupKeys;
        for (const auto& p : patches_) {
            const Key k{p.hbank, p.lbank};
            if (!banks.count(k)) order.push_back(k);
            banks[k].push_back(&p);
            groupKeys[p.group].insert(k);
        }
        for (const auto& k : order) {
            const auto& members = banks[k];
            std::string name = members.front()->group;
            const bool oneGroup = std::all_of(members.begin(), members.end(),
                                              [&](const ReadPatch* p) { return p->group == name; });
            // If the group "Piano" has patches on 0/0 and 0/1, its name would fit two banks, so
            // both are named after the model: "Model 0/0" and "Model 0/1". An unset byte shows as
            // "-", and a bank with neither byte set gets the model name alone.
            if (name.empty() || !oneGroup || groupKeys[name].size() != 1) {
                name = synth_->model();
                if (k.h || k.l)
                    name +=
                        " " + (k.h ? std::to_string(*k.h) : "-") + "/" + (k.l ? std::to_string(*k.l) : "-");
            }
            ODPatchArray list;
            for (const auto* p : members)
                list.push_back(p->patch);
            addBank(*synth_, name,
                    ODBankSelect(std::uint8_t(k.h.value_or(ODBankSelect::kUnset)),
                                 std::uint8_t(k.l.value_or(ODBankSelect::kUnset))),
                    list);
        }
        // Drum maps: a map with a patch collection goes to the drum patches it covers that have
        // none yet; a map without one to the drum patches left.
        std::set<const ReadPatch*> bound;
        // Gives one map to the drum patches it covers that are still free. A bank byte the patch
        // does not state is not tested against the map's range. The list is made at the first
        // covered patch, named after it and shared with the others.
        auto bind = [&](ReadMap& m, bool everyPatch) {
            if (m.notes.empty() || m.everyPatch != everyPatch) return;
            ODNoteListPtr noteList;
            for (const auto& p : patches_) {
                if (bound.count(&p)) continue;
                // Drum maps are for drum patches only (MusE uses them on drum tracks).
                const bool covered = p.drum && (everyPatch || (m.prog.has(p.patch->patchNum()) &&
                                                               (!p.hbank || m.hbank.has(*p.hbank)) &&
                                                               (!p.lbank || m.lbank.has(*p.lbank))));
                if (!covered) continue;
                if (!noteList) noteList = makeList(m, std::string(p.patch->name()));
                p.patch->setNoteList(noteList);
                bound.insert(&p);
            }
            // A map that covers no free drum patch still becomes a note list, so its note names
            // are kept.
            if (!noteList) makeList(m, synth_->model() + " Drum Map");
        };
        // Maps with a collection go first wherever they stand in the file; a default map tried
        // before them would take every drum patch. Within a pass the earlier map wins.
        for (auto& m : maps_)
            bind(m, false);
        for (auto& m : maps_)
            bind(m, true);
    }

    ODNoteListPtr makeList(ReadMap& m, const std::string& base) {
        auto list = std::make_shared<ODNoteList>(freeNoteListNames(*synth_).take(base));
        list->setNotes(m.notes);
        synth_->addNoteList(list);
        // Empty notes mark the map as used, as bind skips such maps.
        m.notes.clear();
        return list;
    }

    ODSynth* synth_;
    std::string wanted_;
    std::vector<std::string> names_;
    bool found_ = false;
    bool inInstrument_ = false;
    ODModePtr mode_;
    std::string group_;
    std::vector<ReadPatch> patches_;
    std::vector<ReadMap> maps_;
    std::optional<int> pitch_;
    std::string noteName_;
    std::map<std::string, ODControllerListPtr> lists_;
    MIDIBlock init_;
};

bool parse(std::string_view bytes, IdfReader& handler, std::string& error) {
    return readXml(bytes, idfTable(), handler, error);
}

// Both tags must begin within the first 4096 bytes. They are sought without the closing bracket
// because attributes may follow.
bool sniffIdf(std::string_view bytes) {
    const auto head = bytes.substr(0, 4096);
    return head.find("<muse") != std::string_view::npos &&
           head.find("<MidiInstrument") != std::string_view::npos;
}

// The result of the parse is dropped on purpose: names met before an XML error are still listed.
std::vector<std::string> idfInstruments(std::string_view bytes) {
    IdfReader handler(nullptr, {});
    std::string error;
    (void)parse(bytes, handler, error);
    return handler.names();
}

bool readIdf(ODSynth& synth, std::string_view bytes, const std::string& instrument, std::string& error) {
    IdfReader handler(&synth, instrument);
    const bool ok = parse(bytes, handler, error);
    // An XML error keeps its own message; the "no instrument" text is set only after a clean
    // parse. If the instrument was found but the XML fails later, the result is false although the
    // device has already been changed.
    if (!handler.found()) {
        if (ok)
            error = instrument.empty() ? "no MidiInstrument in the file"
                                       : "no instrument named \"" + instrument + "\"";
        return false;
    }
    return ok;
}

// --- writing -----------------------------------------------------------------------------------

void attr(std::string& out, std::string_view name, std::string_view value) {
    appendXmlAttribute(out, name, value);
}

// The bank select attributes of a patch; an unset byte is MusE's "don't care" (no attribute).
void selectAttrs(std::string& out, const ODBankSelect& bs) {
    // 0 and 32 are the MIDI controller numbers of the high and low bank select bytes.
    if (bs.bankSelectIsSet(0)) attr(out, "hbank", std::to_string(bs.bs0()));
    if (bs.bankSelectIsSet(32)) attr(out, "lbank", std::to_string(bs.bs32()));
}

std::string initEvents(const MIDIBlock& block, std::size_t& otherMessages) {
    std::string out;
    int tick = 0;
    for (const auto& m : block.messages()) {
        const auto* sx = dynamic_cast<const SXmsg*>(m.get());
        if (!sx) {
            ++otherMessages;
            continue;
        }
        // The 0 stands in for the device ID; writeIdf counts the messages this affects and reports
        // them.
        auto bytes = sx->hexBytes(0);
        if (bytes.size() < 2 || bytes.front() != 0xF0 || bytes.back() != 0xF7) continue;
        std::string hex;
        static const char* const digits = "0123456789abcdef";
        // Leaves out the first and last byte, F0 and F7, as datalen does: F0 43 10 F7 is written
        // as "43 10" with a length of 2.
        for (std::size_t i = 1; i + 1 < bytes.size(); ++i) {
            if (!hex.empty()) hex += ' ';
            hex += digits[bytes[i] >> 4];
            hex += digits[bytes[i] & 15];
        }
        out += "      <event tick=\"" + std::to_string(tick) + "\" type=\"2\" datalen=\"" +
               std::to_string(bytes.size() - 2) + "\">" + hex + "</event>\n";
        // Give a device time to act on each message, as MusE's own files do.
        tick += 250;
    }
    return out;
}

ExportOutput writeIdf(const ODSynth& synth) {
    ExportOutput result;
    std::string x = "<?xml version=\"1.0\"?>\n<muse version=\"2.1\">\n  <MidiInstrument";
    attr(x, "name", deviceTitle(synth));
    x += ">\n";

    std::size_t otherInit = 0;
    std::size_t deviceIDs = 0;
    // Only the first mode's initialization is written, and the Init element is left out when it
    // yields no events.
    if (!synth.modes().empty()) {
        const MIDIBlock& init = synth.modes().front()->midiInitialization();
        for (const auto& m : init.messages())
            if (auto* sx = dynamic_cast<const SXmsg*>(m.get()); sx && sx->hasDeviceID()) ++deviceIDs;
        const std::string events = initEvents(init, otherInit);
        if (!events.empty()) x += "    <Init>\n" + events + "    </Init>\n";
    }

    // Every patch carries its own bank select, so a bank stays one group even when it is a
    // collection; a bank is read back from its patches, so one without patches would not come back.
    FlatOptions options;
    options.splitCollections = false;
    options.emptyBanks = false;
    const FlatDevice flat = flatten(synth, options);

    // Maps are bound by program and bank select: patches that share both and use different note
    // lists cannot each keep theirs.
    std::map<std::int32_t, std::set<const ODNoteList*>> listsByKey;
    std::map<std::int32_t, std::size_t> usersByKey;
    for (const auto& bank : flat.banks)
        for (const auto& [p, select] : bank.patches)
            if (auto list = p->noteList()) {
                // The program takes the low eight bits: a select key of 2 with program 5 gives
                // 517.
                const auto key = select.bankSelectKey() * 256 + p->patchNum();
                listsByKey[key].insert(list.get());
                ++usersByKey[key];
            }
    std::size_t ambiguous = 0;
    // Every patch on such a key is counted, not just the surplus ones: three patches with two
    // different lists add 3.
    for (const auto& [key, lists] : listsByKey)
        if (lists.size() > 1) ambiguous += usersByKey[key];

    std::size_t numbers = 0;
    for (const auto& bank : flat.banks) {
        x += "    <PatchGroup";
        attr(x, "name", bank.name);
        x += ">\n";
        for (const auto& [p, select] : bank.patches) {
            if (p->hasDisplayID() && p->displayID() != std::to_string(p->patchNum() + 1)) ++numbers;
            x += "      <Patch";
            attr(x, "name", p->name());
            x += " prog=\"" + std::to_string(p->patchNum()) + "\"";
            selectAttrs(x, select);
            // The reader binds drum maps to drum patches alone, so without this flag a patch would
            // come back without its note list.
            if (p->noteList()) x += " drum=\"1\"";
            x += " />\n";
        }
        x += "    </PatchGroup>\n";
    }

    // Controllers: every named control once per kind and number.
    std::set<std::pair<std::string, std::string>> seen;
    std::size_t twice = 0;
    for (const auto& list : synth.controllerLists())
        for (const auto& c : list->controllers()) {
            if (c.name().empty()) continue;
            // Compared across all controller lists; the first name is written. Unnamed controls
            // are passed over before this, so they do not block a named one.
            if (!seen.insert({c.type(), c.number()}).second) {
                ++twice;
                continue;
            }
            const int n = intValue(c.number());
            x += "    <Controller";
            attr(x, "name", c.name());
            if (c.type() == "14bit") {
                // MIDI puts the low half of a 14-bit controller 32 above the high half: control 7
                // gives h=7 and l=39.
                x += " type=\"Controller14\" h=\"" + std::to_string(n) + "\" l=\"" + std::to_string(n + 32) +
                     "\"";
            } else if (c.type() == "RPN" || c.type() == "NRPN") {
                // The parameter number is split into two 7-bit halves: 133 gives h=1 and l=5.
                x += " type=\"" + c.type() + "\" h=\"" + std::to_string(n / 128) + "\" l=\"" +
                     std::to_string(n % 128) + "\"";
            } else {
                x += " l=\"" + std::to_string(n) + "\"";
            }
            x += " />\n";
        }

    // Drum maps: one entry per run of programs in one bank select that use the list; a list no
    // patch uses becomes a default map.
    std::string maps;
    std::size_t unnamedLists = 0;
    for (const auto& list : synth.noteLists()) {
        // A copy, so sorting leaves the device's own list in its order. The stable sort keeps
        // notes on the same pitch in their given sequence.
        auto notes = list->notes();
        std::stable_sort(notes.begin(), notes.end(),
                         [](const auto& a, const auto& b) { return a->midiNote() < b->midiNote(); });
        std::string drummap = "        <drummap>\n";
        for (const auto& note : notes) {
            drummap += "          <entry pitch=\"" + std::to_string(note->midiNote()) + "\"><name>";
            appendXmlText(drummap, note->name());
            drummap += "</name></entry>\n";
        }
        drummap += "        </drummap>\n";

        std::map<std::int32_t, std::set<int>> programsBySelect; // select key -> programs
        std::vector<std::int32_t> selectOrder;
        std::set<const ODPatch*> done;
        std::string firstUser;
        // A patch written twice (a list two banks share) is bound to its note list once.
        for (const auto& bank : flat.banks)
            for (const auto& [p, select] : bank.patches) {
                // The patch is marked as done only when it uses this list, because the second test
                // runs only after the first one passes.
                if (p->noteList() != list || !done.insert(p.get()).second) continue;
                if (firstUser.empty()) firstUser = p->name();
                if (!programsBySelect.count(select.bankSelectKey()))
                    selectOrder.push_back(select.bankSelectKey());
                programsBySelect[select.bankSelectKey()].insert(p->patchNum());
            }
        // The reader names a list after the first patch using it, or after the device.
        const std::string readName = firstUser.empty() ? deviceTitle(synth) + " Drum Map" : firstUser;
        if (list->name() != readName) ++unnamedLists;
        if (selectOrder.empty()) {
            maps += "      <entry>\n" + drummap + "      </entry>\n";
            continue;
        }
        for (const auto key : selectOrder) {
            ODBankSelect select;
            select.setKey(key);
            const auto& programs = programsBySelect[key];
            // The inner loop moves the iterator to the start of the next run, so the outer one has
            // no step of its own. Programs 0, 1, 2 and 5 give two entries, "0-2" and "5", each
            // with the full drummap text.
            for (auto it = programs.begin(); it != programs.end();) {
                const int first = *it;
                int last = first;
                for (++it; it != programs.end() && *it == last + 1; ++it)
                    last = *it;
                maps += "      <entry>\n        <patch_collection";
                attr(maps, "prog",
                     first == last ? std::to_string(first)
                                   : std::to_string(first) + "-" + std::to_string(last));
                // An unset byte writes no attribute, which rangeOf reads back as every value.
                selectAttrs(maps, select);
                maps += " />\n" + drummap + "      </entry>\n";
            }
        }
    }
    if (!maps.empty()) x += "    <Drummaps>\n" + maps + "    </Drummaps>\n";
    x += "  </MidiInstrument>\n</muse>\n";

    result.notWritten = notWritten(synth, {&flat}, {.modeInit = true, .unusedNoteLists = true});
    if (otherInit)
        result.notWritten.push_back(countOf(otherInit, "initialization message") +
                                    " other than SysEx not written");
    if (deviceIDs) result.notWritten.push_back(countOf(deviceIDs, "SysEx device ID") + " written as 0");
    if (numbers) result.notWritten.push_back(countOf(numbers, "patch number") + " not written");
    if (ambiguous)
        result.notWritten.push_back(countOf(ambiguous, "note list binding") +
                                    " not written (patches on one program and bank select)");
    if (unnamedLists) result.notWritten.push_back(countOf(unnamedLists, "note list name") + " not written");
    if (twice) result.notWritten.push_back(countOf(twice, "control") + " named twice not written");
    result.bytes = std::move(x);
    return result;
}

} // namespace

SequencerFormat idfFormat() {
    SequencerFormat f;
    f.id = "idf";
    f.title = "MusE instrument definitions";
    f.extension = ".idf";
    f.sniff = sniffIdf;
    f.instruments = idfInstruments;
    f.read = readIdf;
    f.write = writeIdf;
    return f;
}

} // namespace ondrelle::formats
