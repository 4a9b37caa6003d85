/*
 * Reads Cakewalk instrument definition text into a device and writes a device back as such text.
 * Reading has two stages: a line parser fills an InsFile with raw name lists and instruments, and
 * references between lists are followed only when an instrument is built, so a list may be
 * declared after the line that names it. Writing groups the channel name sets into instruments,
 * flattens each group, builds the sections as separate strings and joins them at the end. Where
 * both bank select parts are in use, both directions share one bank number: 128 times the first
 * part plus the second.
 */
#include "formats/ins/InsFile.h"

#include "formats/SequencerMapping.h"
#include "formats/TextDecoding.h"
#include "model/Note.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODControllerList.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/Unicode.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <set>

namespace ondrelle::formats::ins {

namespace {

// Shared by the parser and write(), so a manufacturer that is written out is found again on
// reading. The parser compares it case-sensitively.
constexpr std::string_view kManufacturerComment = "; Manufacturer:";
constexpr int kMaxNumber = 16383; // RPN and NRPN numbers are 14-bit

// The value without a trailing "; comment".
std::string_view withoutComment(std::string_view value) {
    // Without a ';' find() gives npos and substr() keeps the whole value.
    return trimBlanks(value.substr(0, value.find(';')));
}

// Accepts a whole decimal number from 0 to max, with blanks around it. Empty text, "12a", "-1" and
// a value too large for an int all give nothing.
std::optional<int> number(std::string_view text, int max = kMaxNumber) {
    text = trimBlanks(text);
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character it cannot use, so the end pointer has to be compared
    // too: without that "12a" would read as 12.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < 0 || n > max)
        return std::nullopt;
    return n;
}

// "*" or a number.
std::optional<int> numberOrWildcard(std::string_view text) {
    // -1 cannot be mistaken for a real value, because number() refuses negatives. bindingFor() and
    // selectOf() rely on this.
    if (trimBlanks(text) == "*") return -1;
    return number(text);
}

// The text without its "{{ ... }}" annotations, trimmed.
std::string withoutTags(std::string_view text) {
    // "Kit {{x}} A" first becomes "Kit  A" with two blanks, and the second loop reduces runs of
    // blanks to one, giving "Kit A".
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto open = text.find("{{", pos);
        // A "{{" that is never closed is not a tag: the rest of the text is kept as it stands.
        const auto close = open == std::string_view::npos ? open : text.find("}}", open + 2);
        if (close == std::string_view::npos) {
            out += text.substr(pos);
            break;
        }
        out += text.substr(pos, open - pos);
        pos = close + 2;
    }
    std::string collapsed;
    for (char c : trimBlanks(out))
        if (c != ' ' || collapsed.empty() || collapsed.back() != ' ') collapsed += c;
    return collapsed;
}

// None holds until the first line starting with '.'; Other makes readLine() skip everything up to
// the next such line.
enum class Section { None, PatchNames, NoteNames, ControllerNames, RpnNames, NrpnNames, Instruments, Other };

// Compares the whole line regardless of case, so a header with further text after its name counts
// as Other.
Section sectionOf(std::string_view line) {
    static constexpr std::pair<std::string_view, Section> kSections[] = {
        {".Patch Names", Section::PatchNames},
        {".Note Names", Section::NoteNames},
        {".Controller Names", Section::ControllerNames},
        {".RPN Names", Section::RpnNames},
        {".NRPN Names", Section::NrpnNames},
        {".Instrument Definitions", Section::Instruments},
    };
    for (const auto& [name, section] : kSections)
        if (caseInsensitiveEquals(line, name)) return section;
    return Section::Other;
}

// A state machine over lines: the current section decides what a line means, and the open list or
// instrument receives its entries. Problems are collected and reading goes on with the next line.
class Parser {
public:
    // The result is moved out of the parser, so one Parser serves one call.
    InsFile parse(std::string_view bytes) {
        const auto lines = splitLines(decodeText(bytes));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lineNumber_ = i + 1;
            readLine(trimBlanks(lines[i]));
        }
        return std::move(file_);
    }

private:
    // Messages carry the line being read, counted from 1, and keep file order; readInstrument()
    // reports the first.
    void error(const std::string& what) {
        file_.errors.push_back("line " + std::to_string(lineNumber_) + ": " + what);
    }

    // Null means that the section does not consist of name lists. readLine() also uses it as the
    // test for that.
    NameLists* listsOf(Section s) {
        switch (s) {
        case Section::PatchNames:
            return &file_.patchNames;
        case Section::NoteNames:
            return &file_.noteNames;
        case Section::ControllerNames:
            return &file_.controllerNames;
        case Section::RpnNames:
            return &file_.rpnNames;
        case Section::NrpnNames:
            return &file_.nrpnNames;
        default:
            return nullptr;
        }
    }

    void readLine(std::string_view line) {
        if (line.empty()) return;
        // The manufacturer is taken only ahead of the first section header. Further down the same
        // text is an ordinary comment.
        if (line.front() == ';') {
            if (section_ == Section::None &&
                line.substr(0, kManufacturerComment.size()) == kManufacturerComment)
                file_.manufacturer = std::string(trimBlanks(line.substr(kManufacturerComment.size())));
            return;
        }
        if (line.front() == '.') {
            section_ = sectionOf(line);
            file_.hasSections = true;
            // A new section closes whatever was open, so entries need a "[name]" of their own
            // before they are accepted. Otherwise they would land in a list of the previous
            // section.
            list_ = nullptr;
            instrument_ = nullptr;
            return;
        }
        if (section_ == Section::Other) return; // a section this program does not know
        if (line.front() == '[') {
            // Searching from the end lets a name contain brackets: "[Kit [A]]" is named "Kit [A]".
            // Text after the last ']' is ignored.
            const auto close = line.rfind(']');
            if (close == std::string_view::npos || close == 0) {
                error("no \"]\" after \"[\"");
                return;
            }
            const std::string name(trimBlanks(line.substr(1, close - 1)));
            if (auto* lists = listsOf(section_)) {
                // A name that appears twice in a section reopens the same list, and its entries
                // are added to those already there.
                list_ = &(*lists)[name];
            } else if (section_ == Section::Instruments) {
                file_.instruments.push_back(Instrument{name, 0, {}, {}, {}, {}, {}, {}});
                // Taken again after each push_back, so the pointer refers to the new last element
                // wherever the container has put it.
                instrument_ = &file_.instruments.back();
            } else {
                error("\"[" + name + "]\" outside a section");
            }
            return;
        }
        // The first '=' divides the line, so a name may contain more of them: "5=A=B" gives entry
        // 5 the name "A=B".
        const auto eq = line.find('=');
        // This leniency holds only inside an open list. Elsewhere a line without '=' is reported
        // as an error.
        if (eq == std::string_view::npos && listsOf(section_) && list_ && numberedWithoutEquals(line)) return;
        if (eq == std::string_view::npos) {
            error("no \"=\" in " + quotedLine(line));
            return;
        }
        const std::string_view key = trimBlanks(line.substr(0, eq));
        const std::string_view value = trimBlanks(line.substr(eq + 1));
        if (listsOf(section_))
            readListEntry(key, value);
        else if (section_ == Section::Instruments)
            readDefinition(key, value);
        else
            error(quotedLine(line) + " outside a section");
    }

    // "49 Timpani c#": an entry whose "=" was typed as a blank, read as meant.
    bool numberedWithoutEquals(std::string_view line) {
        // For "49 Timpani c#" the text before the first blank is 49 and the trimmed rest is the
        // name. If the first word is not a number, the caller reports the line.
        const auto blank = line.find_first_of(" \t");
        if (blank == std::string_view::npos) return false;
        const auto n = number(line.substr(0, blank));
        if (!n) return false;
        list_->names[*n] = std::string(trimBlanks(line.substr(blank)));
        return true;
    }

    // Stores one "number=name" line, or the name of the list this one is based on. That name is
    // kept unresolved, since the list may come later in the file.
    void readListEntry(std::string_view key, std::string_view value) {
        if (!list_) {
            error(quotedLine(std::string(key) + "=") + " before the list's \"[name]\"");
            return;
        }
        if (caseInsensitiveEquals(key, "BasedOn") || caseInsensitiveEquals(key, "Based On")) {
            list_->basedOn = std::string(value);
            return;
        }
        const auto n = number(key);
        if (!n) {
            error(quotedLine(key) + " is not a number from 0 to 16383");
            return;
        }
        // A number given twice keeps its last name, and an empty value is stored as an empty name.
        list_->names[*n] = std::string(value);
    }

    // The inside of "Name[...]", or nothing when the key is not of that name.
    static std::optional<std::string_view> indexOf(std::string_view key, std::string_view name) {
        // "Patch[128]" asked for "Patch" gives "128", and blanks before the '[' are allowed.
        // Requiring the bracket right after the name keeps a longer key such as "Keyboard[1]" from
        // passing as "Key". The result is a view into the key and lives no longer than it.
        if (key.size() < name.size() + 2 || !caseInsensitiveEquals(key.substr(0, name.size()), name))
            return {};
        const std::string_view rest = trimBlanks(key.substr(name.size()));
        if (rest.size() < 2 || rest.front() != '[' || rest.back() != ']') return {};
        return rest.substr(1, rest.size() - 2);
    }

    // Splits "bank,program" at the first comma: "128,5" gives bank 128 and program 5, "*,*" gives
    // -1 for both. On failure nothing is added, and the caller reports the key.
    bool readBinding(std::string_view inside, std::string_view value, std::vector<Binding>& into) {
        const auto comma = inside.find(',');
        if (comma == std::string_view::npos) return false;
        const auto bank = numberOrWildcard(inside.substr(0, comma));
        const auto program = numberOrWildcard(inside.substr(comma + 1));
        // number() admits values up to 16383, so the program needs a limit of its own.
        if (!bank || !program || *program > 127) return false;
        into.push_back({*bank, *program, std::string(value)});
        return true;
    }

    void readDefinition(std::string_view key, std::string_view value) {
        if (!instrument_) {
            error(quotedLine(std::string(key) + "=") + " before the instrument's \"[name]\"");
            return;
        }
        // The first matching key form decides. The order of Patch, Key and Drum lines is kept,
        // which matters because bindingFor() prefers later lines.
        Instrument& in = *instrument_;
        const std::string k(key);
        if (auto inside = indexOf(key, "Patch")) {
            // One bank number or "*", with no program. The value is a list name and stays whole,
            // semicolons included; trailing comments are cut only from Drum and BankSelMethod
            // values.
            const auto bank = numberOrWildcard(*inside);
            if (!bank)
                error("bad bank number in " + quotedLine(k));
            else
                in.patches.emplace_back(*bank, std::string(value));
        } else if (auto keyInside = indexOf(key, "Key")) {
            if (!readBinding(*keyInside, value, in.keys)) error("bad bank or program in " + quotedLine(k));
        } else if (auto drumInside = indexOf(key, "Drum")) {
            if (!readBinding(*drumInside, withoutComment(value), in.drums))
                error("bad bank or program in " + quotedLine(k));
        } else if (caseInsensitiveEquals(key, "BankSelMethod")) {
            const auto method = number(withoutComment(value), 3);
            if (!method)
                error("BankSelMethod \"" + std::string(value) + "\" is not 0, 1, 2 or 3");
            else
                in.bankSelMethod = *method;
        } else if (caseInsensitiveEquals(key, "Control")) {
            in.control = std::string(value);
        } else if (caseInsensitiveEquals(key, "RPN")) {
            in.rpn = std::string(value);
        } else if (caseInsensitiveEquals(key, "NRPN")) {
            in.nrpn = std::string(value);
        }
        // Other settings of an instrument (UseNotesAsControllers, ...) have no place in a device.
    }

    InsFile file_;
    Section section_ = Section::None;
    // Points into file_ at the list being filled; null until a "[name]" is met and again after
    // each section header.
    NameList* list_ = nullptr;
    // The same for the instrument being filled. The two are never set together, since any section
    // header clears both.
    Instrument* instrument_ = nullptr;
    std::size_t lineNumber_ = 0;
};

} // namespace

// Does not fail: what could not be read is described in the result's errors, next to everything
// that could.
InsFile parse(std::string_view bytes) {
    return Parser().parse(bytes);
}

namespace {

// The numbering lists are built in; files declare them empty.
bool isBuiltIn(const NameLists& lists, const std::string& name) {
    // A file that gives one of these names entries or a base of its own has defined an ordinary
    // list, which then takes precedence over the numbering.
    if (name != "0..127" && name != "1..128") return false;
    const auto it = lists.find(name);
    return it == lists.end() || (it->second.names.empty() && it->second.basedOn.empty());
}

} // namespace

// Gives the names of a list with its bases merged in, or null when no such list is known. The
// pointer refers into the cache and stays valid as entries are added, because std::map does not
// move its elements. The cache is keyed by name alone, so every set of lists needs its own.
const std::map<int, std::string>* resolve(const NameLists& lists, const std::string& name,
                                          std::map<std::string, std::map<int, std::string>>& cache) {
    if (auto hit = cache.find(name); hit != cache.end()) return &hit->second;
    const auto found = lists.find(name);
    const bool builtIn = isBuiltIn(lists, name);
    if (found == lists.end() || builtIn) {
        // Some programs annotate references with "{{ ... }}" tags; the list is named without them.
        if (const std::string bare = withoutTags(name); bare != name) {
            // Reached only when the name as written is not found, so a list really called by the
            // tagged name wins. The result is stored under the tagged name as well, to be found
            // directly next time.
            const auto* names = resolve(lists, bare, cache);
            return names ? &(cache[name] = *names) : nullptr;
        }
        if (!builtIn) return nullptr;
        // Entry 0 is named "0" in "0..127" and "1" in "1..128". The keys run from 0 to 127 in
        // both.
        const int first = name == "0..127" ? 0 : 1;
        auto& numbered = cache[name];
        for (int n = 0; n < 128; ++n)
            numbered[n] = std::to_string(n + first);
        return &numbered;
    }
    // The chain of lists, this one first; a loop ends it. A chain may end in a built-in list.
    std::vector<const NameList*> chain;
    std::map<int, std::string> names;
    std::set<std::string, std::less<>> seen;
    // The insert doubles as the loop test: with A based on B and B based on A, the second A is
    // refused and the chain is A, B.
    for (std::string current = name; !current.empty() && seen.insert(current).second;) {
        const auto it = lists.find(current);
        if (it == lists.end() || isBuiltIn(lists, current)) {
            // The end of the chain supplies the bottom layer, which the lists in the chain then
            // overwrite. An unknown base adds nothing, and the names of the lists above it still
            // count.
            if (const auto* builtIn = resolve(lists, current, cache)) names = *builtIn;
            break;
        }
        chain.push_back(&it->second);
        current = it->second.basedOn;
    }
    // Runs from the deepest base to the list itself, so the nearer list wins: if the base has
    // 5=Piano and the list 5=Organ, entry 5 is Organ.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& [n, text] : (*it)->names)
            names[n] = text;
    return &(cache[name] = std::move(names));
}

// --- reading one instrument -------------------------------------------------------------------

namespace {

// The best binding for a patch: the exact bank and program first, then the bank with any
// program, any bank with the program, any bank and program; of equals the last line wins.
const Binding* bindingFor(const std::vector<Binding>& bindings, int bank, int program) {
    const Binding* best = nullptr;
    // Below the lowest score, so that a binding with both parts wild, which scores 0, can still be
    // chosen.
    int bestScore = -1;
    for (const auto& b : bindings) {
        // A bank of -1, from a "Patch[*]" line, therefore matches only bindings whose bank is "*"
        // too.
        if (b.bank != -1 && b.bank != bank) continue;
        if (b.program != -1 && b.program != program) continue;
        // The bank weighs more than the program: exact 3, bank only 2, program only 1, neither 0.
        // For bank 128 and program 5, "128,*" beats "*,5".
        const int score = (b.bank != -1 ? 2 : 0) + (b.program != -1 ? 1 : 0);
        if (score >= bestScore) {
            best = &b;
            bestScore = score;
        }
    }
    return best;
}

// Splits a bank number into the parts the method uses. Bank 8321 is 65 * 128 + 1, so method 0 sets
// 65 and 1, method 1 sets only 65 and method 2 only 1. A wildcard bank or method 3 gives an unset
// bank select. The parser's limit of 16383 keeps both parts within 0 to 127.
ODBankSelect selectOf(int bank, int method) {
    if (bank < 0) return {};
    const auto msb = static_cast<std::uint8_t>(bank / 128);
    const auto lsb = static_cast<std::uint8_t>(bank % 128);
    switch (method) {
    case 1:
        return {msb, ODBankSelect::kUnset};
    case 2:
        return {ODBankSelect::kUnset, lsb};
    case 3:
        return {};
    default:
        return {msb, lsb};
    }
}

// Builds a device from one parsed instrument. It holds references to the device and the file, so
// both must outlive it, and the file's lists must not change while the caches hold names taken
// from them.
class InstrumentReader {
public:
    InstrumentReader(ODSynth& synth, InsFile& file)
        : synth_(synth)
        , file_(file) {}

    void read(const Instrument& in) {
        if (!file_.manufacturer.empty()) synth_.setManufacturer(file_.manufacturer);
        synth_.setModel(in.name);
        addDefaultModeAndSet(synth_);

        // Several Patch lines may refer to the same list, and each makes its own bank, so the bank
        // names are handed out through one UniqueNames.
        UniqueNames bankNames = freeBankNames(synth_);
        for (const auto& [bankNumber, listName] : in.patches) {
            // A list the file does not hold gives an empty bank of that name.
            static const std::map<int, std::string> kNone;
            const auto* names = resolve(file_.patchNames, listName, patchCache_);
            if (!names) names = &kNone;
            const ODBankSelect bs = selectOf(bankNumber, in.bankSelMethod);
            ODPatchArray patches;
            for (const auto& [program, name] : *names) {
                if (program > 127) continue; // a list may number more than a bank holds
                auto patch = ODPatch::create();
                patch->setName(name);
                // Programs are stored from 0 but displayed from 1: program 0 shows as "1".
                patch->setPatchNum(program);
                patch->setDisplayID(std::to_string(program + 1));
                patch->setBankSelect(bs);
                // Looks up by the bank number as the file has it, not by the bank select derived
                // from it. A patch without a matching Key line gets no note list.
                if (const Binding* key = bindingFor(in.keys, bankNumber, program))
                    patch->setNoteList(noteList(key->value));
                patches.push_back(std::move(patch));
            }
            auto bank = synth_.newUserBankNamed(bankNames.take(listName));
            bank->setBankSelect(bs);
            bank->setPatches(patches);
        }
        if (!in.control.empty()) {
            // The list is added even when the file does not hold its names. Entries for which it
            // has no controller are skipped.
            auto list = std::make_shared<ODControllerList>(in.control);
            if (const auto* names = resolve(file_.controllerNames, in.control, controlCache_))
                for (const auto& [n, name] : *names)
                    if (auto* c = list->objectInControllersAtIndex(std::size_t(n))) c->setName(name);
            synth_.addObjectToControllerLists(list);
        }
        // A device has no place for RPN and NRPN names.
    }

private:
    // Patches bound to the same name share one note list object; the device gets a new one only on
    // the first request for a name.
    ODNoteListPtr noteList(const std::string& name) {
        if (auto it = noteLists_.find(name); it != noteLists_.end()) return it->second;
        // Some files keep their drum kits among the patch name lists; a list the file does not
        // hold at all gives an empty note name list of that name.
        const auto* names = resolve(file_.noteNames, name, noteCache_);
        // Goes with patchCache_, not noteCache_: a name may exist in both sections with different
        // contents.
        if (!names) names = resolve(file_.patchNames, name, patchCache_);
        auto list = synth_.newNoteNameList();
        list->setName(name);
        std::vector<std::shared_ptr<Note>> notes;
        // Only 0 to 127 are MIDI notes, while a list may be numbered up to 16383.
        if (names)
            for (const auto& [n, text] : *names)
                if (n <= 127) notes.push_back(std::make_shared<Note>(n, text));
        list->setNotes(notes);
        noteLists_[name] = list;
        return list;
    }

    ODSynth& synth_;
    InsFile& file_;
    std::map<std::string, std::map<int, std::string>> patchCache_;
    std::map<std::string, std::map<int, std::string>> noteCache_;
    std::map<std::string, std::map<int, std::string>> controlCache_;
    std::map<std::string, ODNoteListPtr> noteLists_;
};

} // namespace

// False has two meanings. With no instruments, or none of the requested name, the device is
// untouched. With parse errors the device has been filled from the lines that could be read, and
// error names the first problem and counts the rest.
bool readInstrument(ODSynth& synth, std::string_view bytes, const std::string& instrument,
                    std::string& error) {
    InsFile file = parse(bytes);
    if (file.instruments.empty()) {
        error =
            file.hasSections ? "the file has no instrument definitions" : "not an instrument definition file";
        return false;
    }
    // An empty instrument name selects the first one in the file.
    const Instrument* chosen = &file.instruments.front();
    if (!instrument.empty()) {
        chosen = nullptr;
        // An exact match is preferred, the last one if there are several. Only without one is case
        // ignored, and then the first match counts.
        for (const auto& in : file.instruments)
            if (in.name == instrument) chosen = &in;
        for (const auto& in : file.instruments)
            if (!chosen && caseInsensitiveEquals(in.name, instrument)) chosen = &in;
        if (!chosen) {
            error = "the file has no instrument \"" + instrument + "\"";
            return false;
        }
    }
    InstrumentReader(synth, file).read(*chosen);
    if (file.errors.empty()) return true;
    error = file.errors.front();
    if (file.errors.size() > 1) error += " (and " + countOf(file.errors.size() - 1, "more problem") + ")";
    return false;
}

// --- writing ----------------------------------------------------------------------------------

namespace {

constexpr const char* kEol = "\r\n";

// Whether the entries are those of a built-in numbering list ("0..127" names 0 to 127 by their
// numbers, "1..128" by their numbers plus one), so the instrument can refer to it as it is.
bool isNumbering(const std::string& name, const std::vector<std::pair<int, std::string>>& entries) {
    // The entries must be exactly 0 to 127 in order with the expected texts. For "1..128", entry 0
    // has to read "1"; one renamed entry makes it an ordinary list that must be written out.
    if ((name != "0..127" && name != "1..128") || entries.size() != 128) return false;
    const int first = name == "0..127" ? 0 : 1;
    for (int i = 0; i < 128; ++i)
        if (entries[std::size_t(i)].first != i || entries[std::size_t(i)].second != std::to_string(i + first))
            return false;
    return true;
}

// Banks keyed by bank select, each collection split: an instrument's Patch[] lines.
FlatOptions insOptions(const SelectMapping& mapping, const std::vector<const ODChannelSet*>& sets) {
    FlatOptions o;
    o.mergeSelects = true;
    o.written = mapping;
    o.only = sets;
    return o;
}

// Channel name sets whose patches agree share an instrument; a set that has another patch for a
// bank select and program already taken goes to the next instrument it fits, or a new one.
std::vector<std::vector<const ODChannelSet*>> instrumentsOf(const ODSynth& synth,
                                                            const SelectMapping& mapping) {
    using Key = std::pair<std::int32_t, std::int32_t>;
    // An instrument in the making: its channel name sets, and the patch that holds each pair of
    // bank select and program.
    struct Group {
        std::vector<const ODChannelSet*> sets;
        std::map<Key, const ODPatch*> taken;
    };
    std::vector<Group> groups;
    for (const auto& set : synth.channelSets()) {
        // Sets without banks contribute no instrument. If none is left, write() falls back to a
        // single part.
        if (set->banks().empty()) continue;
        // Flattened with the same mapping as the final output, so that clashes are judged by the
        // bank selects as they will be written.
        const FlatDevice own = flatten(synth, insOptions(mapping, {set.get()}));
        // A clash is the same bank select and program with another name or another note list
        // object. If one set has "Piano" at a place and the next has "Organ" there, they need two
        // instruments; a third with "Piano" can join the first.
        auto fits = [&own](const Group& g) {
            for (const auto& bank : own.banks)
                for (const auto& [p, select] : bank.patches) {
                    const auto it = g.taken.find({select.bankSelectKey(), p->patchNum()});
                    if (it != g.taken.end() &&
                        (it->second->name() != p->name() || it->second->noteList() != p->noteList()))
                        return false;
                }
            return true;
        };
        auto home = std::find_if(groups.begin(), groups.end(), fits);
        // Adding a group can move the others, so the iterator is taken from what insert() returns.
        if (home == groups.end()) home = groups.insert(groups.end(), Group{});
        home->sets.push_back(set.get());
        for (const auto& bank : own.banks)
            for (const auto& [p, select] : bank.patches)
                home->taken.emplace(Key{select.bankSelectKey(), p->patchNum()}, p.get());
    }
    std::vector<std::vector<const ODChannelSet*>> out;
    for (auto& g : groups)
        out.push_back(std::move(g.sets));
    return out;
}

} // namespace

ExportOutput write(const ODSynth& synth) {
    ExportOutput out;
    // One bank select method for the file: the parts the bank selects set. With both parts in
    // use, a bank select that sets only one is written with 0 for the other.
    bool anyMsb = false, anyLsb = false;
    // The whole device is examined before anything is built, because the method affects the
    // mapping, the grouping and every bank number.
    const auto selects = usedSelects(synth);
    for (const auto& bs : selects) {
        anyMsb |= bs.bankSelectIsSet(0);
        anyLsb |= bs.bankSelectIsSet(32);
    }
    // Only first parts in use gives 1, only second parts gives 2, both or neither gives 0.
    const int method = anyMsb && !anyLsb ? 1 : (anyLsb && !anyMsb ? 2 : 0);
    const SelectMapping mapping = [method](const ODBankSelect& bs) {
        // With one part in use throughout, or with nothing assigned, there is nothing to fill in.
        // Under method 0 a lone first part 5 becomes 5 and 0, the same bank 640 as one that sets
        // both.
        if (method != 0 || !bs.assigned()) return bs;
        return zeroForUnset(bs);
    };

    const auto groups = instrumentsOf(synth, mapping);
    std::vector<FlatDevice> parts;
    if (groups.empty()) parts.push_back(flatten(synth, insOptions(mapping, {})));
    for (const auto& sets : groups)
        parts.push_back(flatten(synth, insOptions(mapping, sets)));
    // Collected only after parts is complete, since a growing vector would move its elements and
    // leave the pointers dangling.
    std::vector<const FlatDevice*> partPointers;
    for (const auto& part : parts)
        partPointers.push_back(&part);
    out.notWritten = notWritten(synth, partPointers, {.instruments = parts.size()});
    // The reverse of selectOf(): parts 65 and 1 give 8321 under method 0, and a lone 65 gives 8320
    // under method 1. -1 stands for an unassigned bank select and is written as "*".
    auto bankNumber = [method](const ODBankSelect& bs) {
        if (!bs.assigned()) return -1;
        if (method == 1) return bs.bs0() * 128;
        if (method == 2) return int(bs.bs32());
        return bs.bs0() * 128 + bs.bs32();
    };

    // A written list never takes the name of a built-in numbering list unless it is one.
    UniqueNames listNames;
    // Patch and note lists sit in separate sections, so the same name may be used once in each.
    UniqueNames noteNames;
    for (auto* names : {&listNames, &noteNames})
        for (const char* builtIn : {"0..127", "1..128"})
            (void)names->take(builtIn);

    std::string noteSection = std::string(".Note Names") + kEol + kEol;
    // Keyed by object, so a list used by several instruments is written once and referred to by
    // one name. It must be filled before the Key lines are built.
    std::map<const ODNoteList*, std::string> noteListNames;
    for (const auto& part : parts)
        for (const auto& list : part.noteLists) {
            if (noteListNames.count(list.get())) continue;
            // A copy, so sorting leaves the device's own order alone.
            auto notes = list->notes();
            // The sort is stable and seen admits a number once, so of several notes with the same
            // number the first in the list is written.
            std::stable_sort(notes.begin(), notes.end(),
                             [](const auto& a, const auto& b) { return a->midiNote() < b->midiNote(); });
            std::vector<std::pair<int, std::string>> entries;
            std::set<int> seen;
            for (const auto& note : notes)
                if (note->midiNote() >= 0 && note->midiNote() <= 127 && seen.insert(note->midiNote()).second)
                    entries.emplace_back(note->midiNote(), oneLine(note->name()));
            const std::string wanted = oneLine(list->name()).empty() ? "Notes" : oneLine(list->name());
            // A built-in numbering list needs no section entry; the Key lines refer to it by name.
            if (isNumbering(wanted, entries)) {
                noteListNames[list.get()] = wanted;
                continue;
            }
            const std::string name = noteNames.take(wanted);
            noteListNames[list.get()] = name;
            noteSection += "[" + name + "]" + kEol;
            for (const auto& [n, text] : entries)
                noteSection += std::to_string(n) + "=" + text + kEol;
            noteSection += kEol;
        }

    std::string controlSection = std::string(".Controller Names") + kEol + kEol;
    // Stays empty when the device has no controller list, and then no "Control=" line is written.
    std::string controlName;
    if (!synth.controllerLists().empty()) {
        const auto& list = *synth.controllerLists().front();
        controlName = oneLine(list.name()).empty() ? "Controllers" : oneLine(list.name());
        controlSection += "[" + controlName + "]" + kEol;
        // The position in the list is the controller number. Controllers without a name are left
        // out.
        for (std::size_t n = 0; n < list.countOfControllers() && n <= 127; ++n) {
            const auto* c = list.objectInControllersAtIndex(n);
            if (c && !c->name().empty())
                controlSection += std::to_string(n) + "=" + oneLine(c->name()) + kEol;
        }
        controlSection += kEol;
        if (synth.countOfControllerLists() > 1)
            out.notWritten.push_back(countOf(synth.countOfControllerLists() - 1, "control name list") +
                                     " not written (an instrument has one)");
    }

    std::string patchSection = std::string(".Patch Names") + kEol + kEol;
    std::string definitions = std::string(".Instrument Definitions") + kEol + kEol;
    UniqueNames instrumentNames;
    const std::string model = oneLine(synth.model()).empty() ? "Instrument" : oneLine(synth.model());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The first instrument is the model; the others add their first channel name set's name.
        std::string instrument = model;
        if (i > 0) {
            // Indexing groups by i is valid here: without groups there is exactly one part, so i
            // never gets past 0.
            const std::string setName = oneLine(groups[i].front()->storedName());
            instrument += " " + (setName.empty() ? std::to_string(i + 1) : setName);
        }
        definitions += "[" + instrumentNames.take(instrument) + "]" + kEol;
        if (!controlName.empty()) definitions += "Control=" + controlName + kEol;
        // Method 0 can go unsaid, because the parser starts every instrument with it.
        if (method != 0) definitions += "BankSelMethod=" + std::to_string(method) + kEol;
        // Kept apart so that an instrument's Patch lines all come before its Key and Drum lines.
        std::string bindings;
        for (const auto& bank : parts[i].banks) {
            const int number = bankNumber(bank.select);
            std::vector<std::pair<int, std::string>> entries;
            for (const auto& [patch, select] : bank.patches)
                entries.emplace_back(patch->patchNum(), oneLine(std::string(patch->name())));
            const std::string wanted = oneLine(bank.name).empty() ? "Bank" : oneLine(bank.name);
            std::string name = wanted;
            // A bank that is merely numbered is referred to by the built-in name. Any other gets a
            // list of its own, renamed if an earlier one has the name.
            if (!isNumbering(wanted, entries)) {
                name = listNames.take(wanted);
                patchSection += "[" + name + "]" + kEol;
                for (const auto& [program, text] : entries)
                    patchSection += std::to_string(program) + "=" + text + kEol;
                patchSection += kEol;
            }
            const std::string bankText = number < 0 ? std::string("*") : std::to_string(number);
            definitions += "Patch[" + bankText + "]=" + name + kEol;
            for (const auto& [patch, select] : bank.patches) {
                auto list = patch->noteList();
                if (!list) continue;
                // Uses the same bank text as the Patch line, "*" included, so that on reading
                // bindingFor() pairs the two.
                const std::string at = bankText + "," + std::to_string(patch->patchNum());
                bindings += "Key[" + at + "]=" + noteListNames[list.get()] + kEol;
                bindings += "Drum[" + at + "]=1" + kEol;
            }
        }
        definitions += bindings + kEol;
    }

    std::string& s = out.bytes;
    s += std::string("; Cakewalk instrument definitions written by Ondrelle") + kEol;
    // Has to stand above the first section header, the only place where the parser looks for it.
    if (!synth.manufacturer().empty())
        s += std::string(kManufacturerComment) + " " + oneLine(synth.manufacturer()) + kEol;
    s += kEol;
    s += patchSection;
    s += noteSection;
    s += controlSection;
    // Both sections are written without entries, since a device holds no RPN or NRPN names.
    s += std::string(".RPN Names") + kEol + kEol;
    s += std::string(".NRPN Names") + kEol + kEol;
    s += definitions;
    return out;
}

} // namespace ondrelle::formats::ins
