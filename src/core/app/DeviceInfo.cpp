/*
 * Describes a device in two forms: a tree of values for scripts, which can be written out as JSON,
 * and a summary for people. Both go through the device in the same order, from modes and channel
 * name sets down to banks and patches, then through the patch, note and control lists. They are
 * separate walks, so a fact added to one does not appear in the other by itself. Where the tree
 * holds a null for something absent, the summary leaves it out or prints a short mark.
 */
#include "app/DeviceInfo.h"

#include "model/MIDIBlock.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODControllerList.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"

#include <cstdio>

namespace ondrelle {

namespace {

// Null keeps an unset byte apart from 0, which is a valid bank select value.
Value byteOrNull(std::uint8_t b) {
    return b == ODBankSelect::kUnset ? Value() : Value(int(b));
}

// A slot may hold a channel set, a bare name or neither. The set is tried first, so its current
// name is used; an empty slot gives null.
Value slotName(const ODChannelSlot& slot) {
    if (auto set = slotChannelSet(slot)) return Value(set->name());
    if (auto* name = std::get_if<std::string>(&slot)) return Value(*name);
    return Value();
}

Value bankInfo(const ODBank& bank, bool patches) {
    Value::Dict b;
    b["name"] = bank.name();
    b["msb"] = byteOrNull(bank.bankSelect().bs0());
    b["lsb"] = byteOrNull(bank.bankSelect().bs32());
    const auto& list = bank.patchList();
    // Null means that the bank has no patch list, 0 that its list is empty.
    b["patches"] = list ? Value(static_cast<long long>(list->count())) : Value();
    b["patchList"] = list ? Value(list->name()) : Value();
    b["collection"] = bank.isCollection();
    b["rom"] = bank.rom();
    b["init"] = bank.midiInitialization().blockGui();
    // The key patchNames exists only when patches were asked for, so a script can tell "not asked"
    // from a bank without patches.
    if (patches) {
        Value::Array names;
        for (const auto& p : bank.patches()) {
            Value::Dict d;
            d["name"] = p->name();
            d["number"] = p->displayID();
            d["program"] = p->patchNum();
            d["msb"] = byteOrNull(p->bankSelect().bs0());
            d["lsb"] = byteOrNull(p->bankSelect().bs32());
            auto nl = p->noteList();
            d["noteList"] = nl ? Value(nl->name()) : Value();
            names.emplace_back(std::move(d));
        }
        b["patchNames"] = std::move(names);
    }
    return b;
}

void appendJsonString(std::string& out, const std::string& s) {
    out.push_back('"');
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass through unchanged. As signed chars
    // they would be negative and be taken for control characters below.
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

void appendJson(std::string& out, const Value& v, bool pretty, int depth) {
    // Two spaces per level. In compact output this does nothing, so arrays and objects need no
    // second form.
    auto newline = [&](int d) {
        if (!pretty) return;
        out.push_back('\n');
        out.append(std::size_t(d) * 2, ' ');
    };
    switch (v.type()) {
    case Value::Type::Null:
        out += "null";
        break;
    case Value::Type::Bool:
        out += v.toBool() ? "true" : "false";
        break;
    case Value::Type::Integer:
        out += std::to_string(v.toInt());
        break;
    case Value::Type::Real: {
        char buf[32];
        // 17 significant digits are enough to read the same double back; 0.1 is written as
        // 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", v.toReal());
        out += buf;
        break;
    }
    case Value::Type::String:
        appendJsonString(out, v.toString());
        break;
    case Value::Type::Data: {
        Value::Array bytes;
        for (auto b : v.asData())
            bytes.emplace_back(int(b));
        // Compact even inside pretty output, where each byte would otherwise take a line of its
        // own.
        appendJson(out, Value(std::move(bytes)), false, depth);
        break;
    }
    case Value::Type::Array: {
        const auto& a = v.asArray();
        // Written at once, because the steps below would put a line break between the brackets in
        // pretty output.
        if (a.empty()) {
            out += "[]";
            break;
        }
        out.push_back('[');
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i) out.push_back(',');
            // Elements sit one level deeper than their brackets: at depth 0 a pretty [1,2] takes
            // four lines, with 1 and 2 indented by two spaces.
            newline(depth + 1);
            appendJson(out, a[i], pretty, depth + 1);
        }
        newline(depth);
        out.push_back(']');
        break;
    }
    case Value::Type::Dict: {
        const auto& d = v.asDict();
        if (d.empty()) {
            out += "{}";
            break;
        }
        out.push_back('{');
        bool first = true;
        for (const auto& [k, e] : d) {
            // The comma goes before each member but the first, so none trails after the last,
            // which JSON does not allow.
            if (!first) out.push_back(',');
            first = false;
            newline(depth + 1);
            appendJsonString(out, k);
            out += pretty ? ": " : ":";
            appendJson(out, e, pretty, depth + 1);
        }
        newline(depth);
        out.push_back('}');
        break;
    }
    }
}

} // namespace

Value deviceInfo(ODSynth& synth, std::string_view format, bool patches) {
    Value::Dict info;
    info["format"] = std::string(format);
    info["manufacturer"] = synth.manufacturer();
    info["model"] = synth.model();
    Value::Array models;
    for (const auto& m : synth.models())
        models.emplace_back(m);
    info["models"] = std::move(models);
    info["flavor"] = synth.midnamFlavor();

    Value::Array modes;
    for (const auto& mode : synth.modes()) {
        Value::Dict m;
        m["name"] = mode->name();
        Value::Array channels;
        // Channels count from 1 and the array from 0, so entry 9 is channel 10. Empty slots are
        // added as nulls; leaving them out would shift the channels after them.
        for (std::size_t c = 1; c <= 16; ++c)
            channels.push_back(slotName(mode->objectInChNameSetAssignsAtIndex(c)));
        m["channels"] = std::move(channels);
        modes.emplace_back(std::move(m));
    }
    info["modes"] = std::move(modes);

    Value::Array sets;
    for (const auto& set : synth.channelSets()) {
        Value::Dict s;
        s["name"] = set->name();
        s["channels"] = set->channelsString();
        auto mode = set->mode();
        // A set without a mode or note list gets a null, not a missing key, so scripts find the
        // same keys in each set.
        s["mode"] = mode ? Value(mode->name()) : Value();
        s["noteList"] = set->noteList() ? Value(set->noteList()->name()) : Value();
        Value::Array banks;
        for (const auto& bank : set->banks())
            banks.push_back(bankInfo(*bank, patches));
        s["banks"] = std::move(banks);
        sets.emplace_back(std::move(s));
    }
    info["channelNameSets"] = std::move(sets);

    Value::Array lists;
    for (const auto& [name, list] : synth.patchLists()) {
        Value::Dict l;
        l["name"] = name;
        l["patches"] = static_cast<long long>(list->count());
        l["orphan"] = list->isOrphan();
        lists.emplace_back(std::move(l));
    }
    info["patchLists"] = std::move(lists);

    Value::Array notes;
    for (const auto& list : synth.noteLists()) {
        Value::Dict l;
        l["name"] = list->name();
        l["notes"] = static_cast<long long>(list->notesCount());
        l["groups"] = static_cast<long long>(list->groupCount());
        notes.emplace_back(std::move(l));
    }
    info["noteLists"] = std::move(notes);

    Value::Array controls;
    for (const auto& list : synth.controllerLists()) {
        Value::Dict l;
        l["name"] = list->name();
        // Counts only the controllers that have a name; deviceInfoText repeats the same test, and
        // the two must agree.
        long long named = 0;
        for (const auto& c : list->controllers())
            if (!c.name().empty()) ++named;
        l["named"] = named;
        controls.emplace_back(std::move(l));
    }
    info["controlLists"] = std::move(controls);
    return info;
}

std::string deviceInfoText(ODSynth& synth, std::string_view format, bool patches) {
    // Written from the device itself, not from deviceInfo's tree: a large device's tree would
    // take more memory than the text.
    std::string s;
    // The parts are views, often of temporaries such as a std::to_string result. Those live until
    // the calling statement ends, and the text is copied into `s` before that; a part must not be
    // kept for later.
    auto line = [&s](std::initializer_list<std::string_view> parts) {
        for (std::string_view part : parts)
            s += part;
        s += '\n';
    };
    line({"Format: ", format});
    line({"Manufacturer: ", synth.manufacturer()});
    line({"Model: ", synth.model()});
    // The Model line already shows one name, so this list appears only when there are more.
    if (synth.models().size() > 1) {
        s += "Models:";
        for (const auto& m : synth.models())
            s += " \"" + m + "\"";
        s += "\n";
    }
    line({"MIDNAM flavour: ", std::to_string(synth.midnamFlavor())});
    line({"Modes: ", std::to_string(synth.modes().size())});
    for (const auto& mode : synth.modes()) {
        s += "  " + mode->name() + ":";
        for (std::size_t c = 1; c <= 16; ++c) {
            // Empty slots are skipped, which is why each entry carries its channel number: with
            // slots 1 and 10 filled the line might read " 1=Keys 10=Drums".
            const Value slot = slotName(mode->objectInChNameSetAssignsAtIndex(c));
            if (slot.isString()) s += " " + std::to_string(c) + "=" + slot.toString();
        }
        s += "\n";
    }
    line({"Channel name sets: ", std::to_string(synth.channelSets().size())});
    for (const auto& set : synth.channelSets()) {
        auto mode = set->mode();
        line({"  ", set->name(), " (channels ", set->channelsString(), ", mode ",
              mode ? std::string_view(mode->name()) : std::string_view("none"), ")"});
        for (const auto& bank : set->banks()) {
            // The text counterpart of byteOrNull: MSB 0 with an unset LSB prints as [0/-].
            auto byte = [](std::uint8_t b) {
                return b == ODBankSelect::kUnset ? std::string("-") : std::to_string(int(b));
            };
            const auto& list = bank->patchList();
            s += "    " + bank->name() + "  [" + byte(bank->bankSelect().bs0()) + "/" +
                 byte(bank->bankSelect().bs32()) + "]  " +
                 (list ? std::to_string(list->count()) + " patches" : "no patch list");
            // An empty initialization adds nothing to the line, while the tree keeps it as an
            // empty string.
            if (const std::string init = bank->midiInitialization().blockGui(); !init.empty())
                s += "  init " + init;
            s += "\n";
            if (patches)
                for (const auto& p : bank->patches())
                    line({"      ", p->displayID(), "\t", std::to_string(p->patchNum()), "\t", p->name()});
        }
    }
    line({"Patch name lists: ", std::to_string(synth.patchLists().size())});
    for (const auto& [name, list] : synth.patchLists())
        line({"  ", name, " (", std::to_string(list->count()), " patches", list->isOrphan() ? ", orphan" : "",
              ")"});
    line({"Note name lists: ", std::to_string(synth.noteLists().size())});
    for (const auto& list : synth.noteLists())
        line({"  ", list->name(), " (", std::to_string(list->notesCount()), " notes)"});
    line({"Control name lists: ", std::to_string(synth.controllerLists().size())});
    for (const auto& list : synth.controllerLists()) {
        long long named = 0;
        for (const auto& c : list->controllers())
            if (!c.name().empty()) ++named;
        line({"  ", list->name(), " (", std::to_string(named), " named controls)"});
    }
    return s;
}

// Starts at depth 0 and adds no final line break; a caller who wants one appends it.
std::string toJson(const Value& value, bool pretty) {
    std::string out;
    appendJson(out, value, pretty, 0);
    return out;
}

} // namespace ondrelle
