/*
 * Describes a device as one tree of Values and renders such a tree as plain text or JSON.
 * deviceInfo is the step that reads the synth; deviceInfoText and toJson work from the Value
 * alone, so both show the same data. Null marks what the device does not have, such as an unset
 * bank select byte or a bank without a patch list: JSON prints it as null, while the text uses a
 * dash or a few words, or leaves it out. The key strings tie deviceInfo to deviceInfoText, so a
 * key renamed in one must be renamed in the other.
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

// Keeps an unset byte apart from a real 0, which is a valid bank select value.
Value byteOrNull(std::uint8_t b) {
    return b == ODBankSelect::kUnset ? Value() : Value(int(b));
}

// A slot can hold a channel set or just a name as text. The set's own name is preferred, and a
// slot with neither gives null.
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
    // Null means that the bank has no patch list, 0 that it has an empty one; the text shows "no
    // patch list" or "0 patches".
    b["patches"] = list ? Value(static_cast<long long>(list->count())) : Value();
    b["patchList"] = list ? Value(list->name()) : Value();
    b["collection"] = bank.isCollection();
    b["rom"] = bank.rom();
    b["init"] = bank.midiInitialization().blockGui();
    // Without this flag the patchNames key is absent, not empty, and the text form then skips the
    // patch lines.
    if (patches) {
        Value::Array names;
        for (const auto& p : bank.patches()) {
            Value::Dict d;
            d["name"] = p->name();
            d["number"] = p->displayID();
            d["program"] = p->patchNum();
            // The patch's own bank select, recorded next to the bank's because the two are read
            // from different objects.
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
    // The unsigned type matters: with a signed char, the bytes of UTF-8 text from 0x80 up would be
    // negative and fall under the control character test below.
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

// Writes one value and calls itself for nested ones. The caller has already placed the cursor, so
// depth sets just the indentation of inner lines and of the closing bracket. A dictionary with a =
// [1] gives {"a":[1]} in compact form; the pretty form puts the 1 on its own line, indented by
// four spaces at depth 2.
void appendJson(std::string& out, const Value& v, bool pretty, int depth) {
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
        // Seventeen significant digits are enough for a double to read back as the same value; 0.1
        // is written as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", v.toReal());
        out += buf;
        break;
    }
    case Value::Type::String:
        appendJsonString(out, v.toString());
        break;
    case Value::Type::Data: {
        // JSON has no byte type, so data becomes an array of numbers. It is written in compact
        // form even in pretty output, which keeps a long block on one line: bytes 1 and 255 give
        // [1,255].
        Value::Array bytes;
        for (auto b : v.asData())
            bytes.emplace_back(int(b));
        appendJson(out, Value(std::move(bytes)), false, depth);
        break;
    }
    case Value::Type::Array: {
        const auto& a = v.asArray();
        // Handled apart so that an empty array stays [] in pretty output, without a line break
        // between the brackets; the empty dictionary below is treated the same way.
        if (a.empty()) {
            out += "[]";
            break;
        }
        out.push_back('[');
        for (std::size_t i = 0; i < a.size(); ++i) {
            // The comma goes before each element but the first, so none is left before the closing
            // bracket, where JSON forbids it.
            if (i) out.push_back(',');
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

// Covers an absent key, a null and a value of another type alike, so callers can pass the result
// of find without a test.
std::string textOr(const Value* v, const char* none) {
    return v && v->isString() ? v->toString() : std::string(none);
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
        // The mode counts channels from 1 while the array starts at 0, so channel 10 ends up at
        // index 9. Empty slots are stored as null to keep the sixteen positions fixed.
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
        // A set without a mode or a note list keeps the key with a null value.
        auto mode = set->mode();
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
        // Counts just the controllers with a name: a list of 128 entries of which three are named
        // gives 3.
        long long named = 0;
        for (const auto& c : list->controllers())
            if (!c.name().empty()) ++named;
        l["named"] = named;
        controls.emplace_back(std::move(l));
    }
    info["controlLists"] = std::move(controls);
    return info;
}

std::string deviceInfoText(const Value& info) {
    std::string s;
    s += "Format: " + textOr(info.find("format"), "") + "\n";
    s += "Manufacturer: " + textOr(info.find("manufacturer"), "") + "\n";
    s += "Model: " + textOr(info.find("model"), "") + "\n";
    // A single model is already on the Model line, so this line appears from two models up.
    if (const Value* models = info.find("models");
        models && models->isArray() && models->asArray().size() > 1) {
        s += "Models:";
        for (const auto& m : models->asArray())
            s += " \"" + m.toString() + "\"";
        s += "\n";
    }
    if (const Value* f = info.find("flavor")) s += "MIDNAM flavour: " + std::to_string(f->toInt()) + "\n";
    if (const Value* modes = info.find("modes"); modes && modes->isArray()) {
        s += "Modes: " + std::to_string(modes->asArray().size()) + "\n";
        for (const auto& m : modes->asArray()) {
            s += "  " + textOr(m.find("name"), "") + ":";
            const Value* ch = m.find("channels");
            // Turns the index back into a channel number and skips null slots: a name at index 9
            // prints as 10= and the name.
            for (std::size_t c = 0; ch && ch->isArray() && c < ch->asArray().size(); ++c) {
                const Value& slot = ch->asArray()[c];
                if (slot.isString()) s += " " + std::to_string(c + 1) + "=" + slot.toString();
            }
            s += "\n";
        }
    }
    if (const Value* sets = info.find("channelNameSets"); sets && sets->isArray()) {
        s += "Channel name sets: " + std::to_string(sets->asArray().size()) + "\n";
        for (const auto& set : sets->asArray()) {
            s += "  " + textOr(set.find("name"), "") + " (channels " + textOr(set.find("channels"), "") +
                 ", mode " + textOr(set.find("mode"), "none") + ")\n";
            const Value* banks = set.find("banks");
            for (std::size_t i = 0; banks && banks->isArray() && i < banks->asArray().size(); ++i) {
                const Value& b = banks->asArray()[i];
                // Prints a dash for null, so a bank with msb 0 and an unset lsb reads [0/-].
                auto byte = [&](const char* k) {
                    const Value* v = b.find(k);
                    return v && v->isInteger() ? std::to_string(v->toInt()) : std::string("-");
                };
                const Value* count = b.find("patches");
                s += "    " + textOr(b.find("name"), "") + "  [" + byte("msb") + "/" + byte("lsb") + "]  " +
                     (count && count->isInteger() ? std::to_string(count->toInt()) + " patches"
                                                  : "no patch list");
                // The blank initialization text of a bank is left out instead of printing a bare
                // "init".
                if (const Value* init = b.find("init"); init && !init->toString().empty())
                    s += "  init " + init->toString();
                s += "\n";
                // Present just when deviceInfo was asked for patches. The program number is read
                // without a test, so an entry must have that key, as those from deviceInfo do.
                if (const Value* names = b.find("patchNames"); names && names->isArray())
                    for (const auto& p : names->asArray())
                        s += "      " + textOr(p.find("number"), "") + "\t" +
                             std::to_string(p.find("program")->toInt()) + "\t" + textOr(p.find("name"), "") +
                             "\n";
            }
        }
    }
    // Prints one section of named lists with a count, such as "Drums (12 notes)". A missing
    // section is skipped, but an entry must have the key passed as countKey.
    auto lists = [&](const char* key, const char* title, const char* countKey, const char* unit) {
        const Value* v = info.find(key);
        if (!v || !v->isArray()) return;
        s += std::string(title) + ": " + std::to_string(v->asArray().size()) + "\n";
        for (const auto& l : v->asArray()) {
            s += "  " + textOr(l.find("name"), "") + " (" + std::to_string(l.find(countKey)->toInt()) + " " +
                 unit;
            // Of the three sections, patchLists alone has this key; for the others find gives
            // nothing and the mark is left out.
            if (const Value* o = l.find("orphan"); o && o->toBool()) s += ", orphan";
            s += ")\n";
        }
    };
    lists("patchLists", "Patch name lists", "patches", "patches");
    lists("noteLists", "Note name lists", "notes", "notes");
    lists("controlLists", "Control name lists", "named", "named controls");
    return s;
}

// Starts at depth 0 and adds no line break at the end, so a caller that prints the result has to
// add its own.
std::string toJson(const Value& value, bool pretty) {
    std::string out;
    appendJson(out, value, pretty, 0);
    return out;
}

} // namespace ondrelle
