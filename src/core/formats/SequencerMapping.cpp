/*
 * Holds the steps that sequencer readers and writers share. For reading, it gives a device a
 * default mode and channel set, adds banks under free names and runs the XML reader. For writing,
 * flatten turns the channel name sets into a plain list of banks under the caller's options,
 * counting what it leaves out, and notWritten combines one or more such results with the device's
 * own contents into phrases. Both flatten and usedSelects resolve a patch's bank select through
 * effectiveBankSelect, so they agree on where a patch belongs.
 */
#include "formats/SequencerMapping.h"

#include "midnam/XMLReader.h"
#include "model/MIDIBlock.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/StringExtensions.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace ondrelle::formats {

// --- text --------------------------------------------------------------------------------------

std::string countOf(std::size_t n, std::string_view singular) {
    // Only the end of the phrase is inflected: 2 with "patch" gives "2 patches", 2 with "note name
    // list" gives "2 note name lists". Zero takes the plural.
    std::string out = std::to_string(n) + " " + std::string(singular);
    if (n == 1) return out;
    const bool sibilant = singular.ends_with("s") || singular.ends_with("x") || singular.ends_with("ch") ||
                          singular.ends_with("sh");
    return out + (sibilant ? "es" : "s");
}

// Only spaces and tabs are cut, so line breaks at the ends stay. The view shares the caller's
// storage.
std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The replacement must come before the trim, which does not itself remove line breaks: "Grand\n"
// first becomes "Grand " and then "Grand".
std::string oneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return std::string(trimBlanks(out));
}

// Control characters are dropped without counting towards the limit. Exactly 60 kept bytes appear
// in full; a 61st is replaced by "..." and ends the loop.
std::string quotedLine(std::string_view line) {
    std::string out = "\"";
    std::size_t kept = 0;
    for (char c : line) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there, and
        // would be dropped as if they were control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
        if (kept++ == 60) {
            out += "...";
            break;
        }
        out += c;
    }
    return out + "\"";
}

// The maker is left out when the model already starts with it: "Foo" and "Foo 1" give "Foo 1", as
// do "Foo" and "1". The prefix test is case-sensitive, and two empty names give an empty title.
std::string deviceTitle(const ODSynth& synth) {
    const std::string& maker = synth.manufacturer();
    const std::string& model = synth.model();
    if (maker.empty() || model.rfind(maker, 0) == 0) return model;
    if (model.empty()) return maker;
    return maker + " " + model;
}

// --- reading -----------------------------------------------------------------------------------

ODModePtr addDefaultModeAndSet(ODSynth& synth) {
    // The set covers all 16 channels and is tied to the mode from both sides, by setMode and by
    // addChannelsFromSet. The mode is also made current before it is returned.
    auto mode = std::make_shared<ODMode>();
    mode->setName("Default");
    synth.addObjectToModes(mode);
    auto set = std::make_shared<ODChannelSet>();
    set->setName("Default");
    set->setChannels("1-16");
    set->setMode(mode);
    synth.addChannelNameSet(set);
    mode->addChannelsFromSet(set);
    synth.setCurrentMode(mode);
    return mode;
}

// The requested name may come back with a number if the device already uses it. The select is
// written into the caller's patch objects as well, replacing any they had, so bank and patches
// agree.
ODBankPtr addBank(ODSynth& synth, const std::string& name, const ODBankSelect& select,
                  const ODPatchArray& patches) {
    auto bank = synth.newUserBankNamed(freeBankNames(synth).take(name));
    bank->setBankSelect(select);
    for (const auto& p : patches)
        p->setBankSelect(select);
    if (!patches.empty()) bank->setPatches(patches);
    return bank;
}

// --- flattening --------------------------------------------------------------------------------

ODBankSelect effectiveBankSelect(const ODBank& bank, const ODPatch& patch) {
    // An ordinary bank's assigned select wins over its patches': bank 1/0 with a patch at 2/0
    // gives 1/0. In a collection the same patch gives 2/0. If neither has one assigned, the bank's
    // unassigned select is returned.
    if (!bank.isCollection() && bank.bankSelect().assigned()) return bank.bankSelect();
    return patch.bankSelect().assigned() ? patch.bankSelect() : bank.bankSelect();
}

ODBankSelect zeroForUnset(const ODBankSelect& bs) {
    // Each half is filled on its own: MSB 5 without an LSB becomes 5/0, and a select with neither
    // becomes 0/0. Halves that are set pass through, including a set 0.
    return ODBankSelect(bs.bankSelectIsSet(0) ? bs.bs0() : 0, bs.bankSelectIsSet(32) ? bs.bs32() : 0);
}

std::vector<ODBankSelect> usedSelects(const ODSynth& synth) {
    std::vector<ODBankSelect> out;
    std::set<std::int32_t> seen;
    for (const auto& set : synth.channelSets())
        for (const auto& bank : set->banks()) {
            // An empty bank has no patch to speak for it, so its own select is taken. The order of
            // the result is that of first use.
            if (bank->patches().empty() && seen.insert(bank->bankSelect().bankSelectKey()).second)
                out.push_back(bank->bankSelect());
            for (const auto& patch : bank->patches()) {
                const ODBankSelect bs = effectiveBankSelect(*bank, *patch);
                if (seen.insert(bs.bankSelectKey()).second) out.push_back(bs);
            }
        }
    return out;
}

namespace {

std::string selectText(const ODBankSelect& bs) {
    return bs.bankSelectString(0) + "/" + bs.bankSelectString(32);
}

} // namespace

// The options choose between three layouts. With mergeSelects, patches from the whole device share
// a bank per select. Otherwise banks stay apart, and splitCollections decides whether each is
// divided by its patches' selects or kept whole.
FlatDevice flatten(const ODSynth& synth, const FlatOptions& options) {
    FlatDevice out;
    out.merged = options.mergeSelects;
    std::map<std::int32_t, std::size_t> bankOfSelect;                      // select key -> out.banks
    std::map<std::pair<std::int32_t, std::int32_t>, const ODPatch*> taken; // (select, program)
    std::set<const ODNoteList*> listsUsed;
    std::set<const ODBank*> seenBanks;
    std::set<std::int32_t> changed;
    auto map = [&](const ODBankSelect& bs) {
        if (!options.written) return bs;
        const ODBankSelect to = options.written(bs);
        // Each changed select is recorded once by its key before mapping. Keys rather than a count
        // let notWritten unite several parts without counting a select twice.
        if (!(to == bs) && changed.insert(bs.bankSelectKey()).second)
            out.changedSelects.push_back(bs.bankSelectKey());
        return to;
    };
    const auto& only = options.only;

    for (const auto& set : synth.channelSets()) {
        if (!only.empty() && std::find(only.begin(), only.end(), set.get()) == only.end()) continue;
        for (const auto& bank : set->banks()) {
            // Sets can share a bank; without this check its patches would be written again in the
            // unmerged layouts, which do not look for duplicates.
            if (!seenBanks.insert(bank.get()).second) continue;
            if (bank->midiInitialization().hasMsgs()) ++out.bankInits;
            // An empty bank keeps its name and bank select where nothing else has them.
            if (bank->patches().empty()) {
                const ODBankSelect bs = map(bank->bankSelect());
                // The order of the tests matters: emplace must not reserve a select when empty
                // banks are unwanted, since no bank would stand at that index. Without merging, a
                // wanted empty bank is kept even if its select is in use.
                if (!options.emptyBanks ||
                    (options.mergeSelects &&
                     !bankOfSelect.emplace(bs.bankSelectKey(), out.banks.size()).second))
                    ++out.emptyBanks;
                else
                    out.banks.push_back({bank->name(), bs, {}, bank.get()});
                continue;
            }
            const bool collection = bank->isCollection();
            const bool whole = !options.splitCollections && !options.mergeSelects;
            // Starts anew for each bank, so in the unmerged layouts equal selects in two banks
            // still give two output banks.
            std::map<std::int32_t, std::size_t> pieces; // this bank's: select key -> out.banks
            for (const auto& patch : bank->patches()) {
                // The mapping comes before the lookups, so selects written alike also merge: under
                // a mapping like zeroForUnset, MSB 5 alone and 5/0 land in one bank.
                const ODBankSelect bs = map(effectiveBankSelect(*bank, *patch));
                const std::int32_t program = patch->patchNum();
                if (program < 0 || program > 127) {
                    ++out.badPrograms;
                    continue;
                }
                // Only a merged bank is held to one patch per program. The same patch met again,
                // or one with equal name and note list, is skipped silently; a differing one
                // counts as a clash.
                if (options.mergeSelects) {
                    const auto at = std::make_pair(bs.bankSelectKey(), program);
                    if (auto it = taken.find(at); it != taken.end()) {
                        const ODPatch& first = *it->second;
                        if (&first != patch.get() &&
                            (first.name() != patch->name() || first.noteList() != patch->noteList()))
                            ++out.clashes;
                        continue;
                    }
                    taken.emplace(at, patch.get());
                }
                auto& slots = options.mergeSelects ? bankOfSelect : pieces;
                // With a constant key, all patches of a whole bank fall into its single slot,
                // whatever their selects.
                const std::int32_t key = whole ? 0 : bs.bankSelectKey();
                auto [slot, isNew] = slots.emplace(key, out.banks.size());
                if (isNew) {
                    FlatBank b;
                    b.source = bank.get();
                    if (whole) {
                        b.name = bank->name();
                        // A whole bank carries its own mapped select; patches that differ from it
                        // keep theirs in their own entries.
                        b.select = map(bank->bankSelect());
                    } else {
                        // Each part of a split collection says its bank select, as does a part
                        // after the first of a bank whose patches are called up otherwise.
                        const bool says = collection || (!options.mergeSelects && pieces.size() > 1);
                        // The new entry is already in pieces, so a size above 1 means a second or
                        // later part. An ordinary bank split in two keeps its plain name on the
                        // first part and adds the select to the second.
                        b.name = says ? bank->name() + " " + selectText(bs) : bank->name();
                        b.select = bs;
                    }
                    out.banks.push_back(std::move(b));
                }
                out.banks[slot->second].patches.push_back({patch, bs});
                // Reached only by patches that were kept, so a list used solely by dropped patches
                // later counts as unused.
                if (auto list = patch->noteList(); list && listsUsed.insert(list.get()).second)
                    out.noteLists.push_back(list);
            }
        }
    }
    return out;
}

// Takes all parts of one export together, because a note list missing from one part may be used in
// another. The instruments count only adds an explanation to the channel phrase; it suppresses
// nothing.
std::vector<std::string> notWritten(const ODSynth& synth, const std::vector<const FlatDevice*>& parts,
                                    const FormatKeeps& keeps) {
    std::vector<std::string> out;
    std::size_t clashes = 0, badPrograms = 0, bankInits = 0, emptyBanks = 0;
    bool merged = false;
    std::set<const ODNoteList*> listsUsed;
    std::set<std::int32_t> changed;
    for (const auto* part : parts) {
        clashes += part->clashes;
        badPrograms += part->badPrograms;
        bankInits += part->bankInits;
        emptyBanks += part->emptyBanks;
        merged = merged || part->merged;
        changed.insert(part->changedSelects.begin(), part->changedSelects.end());
        for (const auto& list : part->noteLists)
            listsUsed.insert(list.get());
    }
    if (synth.countOfModes() > 1) out.push_back(countOf(synth.countOfModes(), "mode") + " not written");
    if (synth.countOfChannelSets() > 1) {
        std::string phrase = "the channel assignments of " +
                             countOf(synth.countOfChannelSets(), "channel name set") + " not written";
        if (keeps.instruments > 1)
            phrase += " (they are " + std::to_string(keeps.instruments) + " instruments)";
        out.push_back(phrase);
    }
    // With initializations in the first and third modes the count is 2, or 1 when the format keeps
    // the first. If only the third has one, nothing is subtracted. A nonzero count also ensures
    // that front() has a mode to return.
    std::size_t modeInits = 0;
    for (const auto& mode : synth.modes())
        modeInits += mode->midiInitialization().hasMsgs();
    // A format that keeps one initialization keeps the first mode's.
    if (keeps.modeInit && modeInits && synth.modes().front()->midiInitialization().hasMsgs()) --modeInits;
    if (modeInits) out.push_back(countOf(modeInits, "mode initialization") + " not written");
    if (bankInits) out.push_back(countOf(bankInits, "bank initialization") + " not written");
    if (emptyBanks)
        out.push_back(countOf(emptyBanks, "empty bank") +
                      (merged ? " not written (another bank has its bank select)" : " not written"));
    if (clashes)
        out.push_back(countOf(clashes, "patch") +
                      " not written (another patch has the same bank select and program)");
    if (badPrograms) out.push_back(countOf(badPrograms, "patch") + " not written (program outside 0-127)");
    std::size_t unused = 0;
    std::size_t groups = 0;
    // Groups are summed over the lists that are written, including unused ones when the format
    // keeps those. An unused list that is dropped is reported without its groups.
    for (const auto& list : synth.noteLists()) {
        if (!keeps.unusedNoteLists && !listsUsed.count(list.get()))
            ++unused;
        else
            groups += list->groupCount();
    }
    if (unused)
        out.push_back(countOf(unused, "note name list") + (unused == 1
                                                               ? " not written (no patch uses it)"
                                                               : " not written (no patch uses them)"));
    if (groups) out.push_back(countOf(groups, "note group") + " not written");
    if (!changed.empty())
        out.push_back(countOf(changed.size(), "bank select") + " without MSB or LSB written with 0 for " +
                      (changed.size() == 1 ? "it" : "them"));
    return out;
}

// --- XML ---------------------------------------------------------------------------------------

void appendXmlText(std::string& out, std::string_view text) {
    // Tabs become spaces and other control characters are dropped, since XML 1.0 allows none but
    // tab, line feed and carriage return. This filtering comes before the escaping step, which
    // receives only the kept text.
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (c == '\t') c = ' ';
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r') continue;
        kept += c;
    }
    appendExpandedAmps(out, kept);
}

// Writes its own leading space, so it can follow an element name or another attribute directly.
// The value is filtered and escaped, but the name goes out as given and must already be a valid
// XML name.
void appendXmlAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendXmlText(out, value);
    out += '"';
}

bool readXml(std::string_view bytes, const XMLElementTable& table, XMLHandler& handler, std::string& error) {
    XMLReader reader(table);
    reader.setShowsAlerts(false);
    // One handler serves the whole table, so it is registered under each element index before
    // reading starts.
    for (int i = 0; i < table.size(); ++i)
        reader.setHandlerForElement(handler, i);
    const bool ok = reader.readData(bytes);
    reader.finishedReading();
    // The caller's error text changes only on failure, and is then never empty: a reader without a
    // message of its own gets the general one.
    if (!ok) error = reader.lastError().empty() ? std::string("not well-formed XML") : reader.lastError();
    return ok;
}

} // namespace ondrelle::formats
