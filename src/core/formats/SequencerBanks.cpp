/*
 * Flattens a device into one bank per bank select, for formats that have neither modes nor channel
 * name sets. sequencerBanks walks the sets in order, places patches by mapped bank select and
 * program, and counts what it drops. notWrittenOf turns those counts, plus what the device itself
 * holds, into phrases. Flattening the whole device fills the phrases at once; flattening chosen
 * sets leaves them empty, so that the parts can be passed to notWrittenOf together. The text
 * helpers tidy names and keep them distinct.
 */
#include "formats/SequencerBanks.h"

#include "model/MIDIBlock.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace ondrelle::formats {

// The result is a view into the caller's characters, so it must not outlive them. Text of blanks
// alone gives an empty view; "  ab " has first 2 and last 3, hence a length of 2.
std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Line breaks become spaces before the trim, so those at either end disappear, while a CR LF pair
// inside the text leaves two spaces.
std::string oneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return std::string(trimBlanks(out));
}

// Counts up from 2 until a name is free: with "Piano" and "Piano 2" taken, another "Piano" becomes
// "Piano 3". The result is recorded too, so a later "Piano 3" becomes "Piano 3 2".
std::string UniqueNames::take(const std::string& name) {
    std::string candidate = name;
    for (int i = 2; taken_.count(candidate); ++i)
        candidate = name + " " + std::to_string(i);
    taken_.insert(candidate);
    return candidate;
}

namespace {

std::string selectText(const ODBankSelect& bs) {
    return bs.bankSelectString(0) + "/" + bs.bankSelectString(32);
}

} // namespace

std::vector<ODBankSelect> usedSelects(const ODSynth& synth) {
    std::vector<ODBankSelect> out;
    std::set<std::int32_t> seen;
    for (const auto& set : synth.channelSets())
        for (const auto& bank : set->banks()) {
            // The insert runs only for an empty bank. The select of a bank with patches is listed
            // only when some patch resolves to it.
            if (bank->patches().empty() && seen.insert(bank->bankSelect().bankSelectKey()).second)
                out.push_back(bank->bankSelect());
            for (const auto& patch : bank->patches()) {
                const ODBankSelect bs =
                    patch->bankSelect().assigned() ? patch->bankSelect() : bank->bankSelect();
                if (seen.insert(bs.bankSelectKey()).second) out.push_back(bs);
            }
        }
    return out;
}

SequencerBanks sequencerBanks(const ODSynth& synth, const SelectMapping& written,
                              const std::vector<const ODChannelSet*>& only) {
    SequencerBanks out;
    std::map<std::int32_t, std::size_t> bankOfSelect;                  // bank select key -> out.banks
    std::map<std::pair<std::int32_t, std::int32_t>, ODPatchPtr> taken; // (select, program) -> patch
    std::set<const ODNoteList*> listsUsed;
    std::set<const ODBank*> seenBanks;
    std::set<std::int32_t> changed;
    // Changes are counted by the select before mapping, so two selects that map to the same result
    // count as two.
    auto map = [&](const ODBankSelect& bs) {
        if (!written) return bs;
        const ODBankSelect to = written(bs);
        if (!(to == bs)) changed.insert(bs.bankSelectKey());
        return to;
    };

    for (const auto& set : synth.channelSets()) {
        if (!only.empty() && std::find(only.begin(), only.end(), set.get()) == only.end()) continue;
        for (const auto& bank : set->banks()) {
            // A bank reached through several channel name sets is handled once, which also keeps
            // its initialization from being counted twice.
            if (!seenBanks.insert(bank.get()).second) continue;
            if (bank->midiInitialization().hasMsgs()) ++out.bankInits;
            const bool collection = bank->isCollection();
            // An empty bank keeps its name and bank select where nothing else has them.
            if (bank->patches().empty()) {
                const ODBankSelect bs = map(bank->bankSelect());
                // The size is the index that the next push_back fills, so the map entry is right
                // only while the push follows directly.
                if (bankOfSelect.emplace(bs.bankSelectKey(), out.banks.size()).second)
                    out.banks.push_back({bank->name(), bs, {}});
                else
                    ++out.emptyBanks;
            }
            for (const auto& patch : bank->patches()) {
                const ODBankSelect bs =
                    map(patch->bankSelect().assigned() ? patch->bankSelect() : bank->bankSelect());
                const std::int32_t program = patch->patchNum();
                if (program < 0 || program > 127) {
                    ++out.badPrograms;
                    continue;
                }
                // The key uses the mapped select: two selects that differ in the device but are
                // written alike compete for the same 128 programs.
                const auto key = std::make_pair(bs.bankSelectKey(), program);
                if (auto it = taken.find(key); it != taken.end()) {
                    const ODPatch& first = *it->second;
                    // If "Strings" and "Brass" share a select and program 10, the one met first
                    // stays and the other counts as a clash.
                    if (&first != patch.get() &&
                        (first.name() != patch->name() || first.noteList() != patch->noteList()))
                        ++out.clashes;
                    continue;
                }
                taken.emplace(key, patch);
                auto [slot, isNew] = bankOfSelect.emplace(bs.bankSelectKey(), out.banks.size());
                if (isNew) {
                    SequencerBank b;
                    // A collection can yield several banks, so the select is added to tell them
                    // apart. Patches that join an existing slot leave its name as the earlier bank
                    // set it.
                    b.name = collection ? bank->name() + " " + selectText(bs) : bank->name();
                    b.select = bs;
                    out.banks.push_back(std::move(b));
                }
                out.banks[slot->second].patches.push_back(patch);
                if (auto list = patch->noteList(); list && listsUsed.insert(list.get()).second)
                    out.noteLists.push_back(list);
            }
        }
    }
    out.changedSelects = changed.size();
    // With only some sets chosen, note lists used by the other sets would be reported as unused,
    // so no phrases are made here.
    if (only.empty()) out.notWritten = notWrittenOf(synth, {&out});
    return out;
}

// Counts are summed over the parts, but the note lists are united: a list is unused only when no
// part uses it.
std::vector<std::string> notWrittenOf(const ODSynth& synth, const std::vector<const SequencerBanks*>& parts,
                                      std::size_t instruments) {
    std::vector<std::string> out;
    std::size_t clashes = 0, badPrograms = 0, bankInits = 0, emptyBanks = 0;
    std::set<const ODNoteList*> listsUsed;
    for (const auto* part : parts) {
        clashes += part->clashes;
        badPrograms += part->badPrograms;
        bankInits += part->bankInits;
        emptyBanks += part->emptyBanks;
        for (const auto& list : part->noteLists)
            listsUsed.insert(list.get());
    }
    std::size_t modeInits = 0;
    for (const auto& mode : synth.modes())
        if (mode->hasMsgs()) ++modeInits;
    if (synth.countOfModes() > 1) out.push_back(countOf(synth.countOfModes(), "mode") + " not written");
    if (synth.countOfChannelSets() > 1) {
        std::string phrase = "the channel assignments of " +
                             countOf(synth.countOfChannelSets(), "channel name set") + " not written";
        if (instruments > 1) phrase += " (they are " + std::to_string(instruments) + " instruments)";
        out.push_back(phrase);
    }
    if (modeInits) out.push_back(countOf(modeInits, "mode initialization") + " not written");
    if (bankInits) out.push_back(countOf(bankInits, "bank initialization") + " not written");
    if (emptyBanks)
        out.push_back(countOf(emptyBanks, "empty bank") + " not written (its bank select is taken)");
    if (clashes)
        out.push_back(countOf(clashes, "patch") +
                      " not written (another patch has the same bank select and program)");
    if (badPrograms) out.push_back(countOf(badPrograms, "patch") + " not written (program outside 0-127)");
    std::size_t unused = 0;
    std::size_t grouped = 0;
    // An unused list is reported whole, without a word on its groups. For the others, grouped
    // counts lists that have groups, not the groups themselves.
    for (const auto& list : synth.noteLists()) {
        if (!listsUsed.count(list.get()))
            ++unused;
        else if (list->groupCount())
            ++grouped;
    }
    if (unused)
        out.push_back(countOf(unused, "note name list") + (unused == 1
                                                               ? " not written (no patch uses it)"
                                                               : " not written (no patch uses them)"));
    if (grouped) out.push_back("the note groups of " + countOf(grouped, "note name list") + " not written");
    return out;
}

} // namespace ondrelle::formats
