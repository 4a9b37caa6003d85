// The MIDNAM text of the device and of each of its parts, written through one writer whose options
// the caller gives.
#include "midnam/MidnamWriter.h"
#include "model/Cmsg.h"
#include "model/MIDIBlock.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODControllerList.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "model/Pmsg.h"
#include "model/SXmsg.h"
#include "util/StringExtensions.h"
#include "util/Unicode.h"

#include <cstdio>

#include <algorithm>

namespace ondrelle::midnam {

namespace {

constexpr std::size_t kSubBankSize = 128;

std::string num(long long n) {
    return std::to_string(n);
}

// A list is a collection when its patches do not all share one bank select. Computed from the
// patches: lists without an owner (registered only, or made for this write) never had their
// state worked out.
bool isCollectionList(const ODPatchList* list) {
    if (!list || list->patches().empty()) return false;
    const auto key = list->patches().front()->bankSelect().bankSelectKey();
    return std::any_of(list->patches().begin() + 1, list->patches().end(),
                       [key](const ODPatchPtr& p) { return p->bankSelect().bankSelectKey() != key; });
}

void writePatch(MidnamWriter& w, const ODPatch& patch, bool collection);
void writeEmbeddedPatchList(MidnamWriter& w, const ODPatchList& list);

void writePatches(MidnamWriter& w, const ODPatchList& list) {
    const bool collection = isCollectionList(&list);
    for (const auto& p : list.patches())
        writePatch(w, *p, collection);
}

// One PatchBank: the shared body of a bank and of the sub-banks of a split bank.
void writePatchBank(MidnamWriter& w, const std::string& name, bool rom, const MIDIBlock& init,
                    const ODBankSelect& bs, const ODPatchList* list) {
    const auto& o = w.options();
    if (rom) {
        w.writeLineValues(kPatchBankROM, {name, "true"});
        w.pushKey("PatchBank");
    } else {
        w.openBlockWithName(kPatchBank, name);
    }
    // The MIDICommands element only when something goes into it: an empty one is not valid
    // MIDNAM, and it would read back as a bank without initialization, so a second write of the
    // file would differ from the first.
    std::vector<std::string> lines;
    for (const auto& m : init.messages()) {
        if (m->msgKind() == MIDIMessage::SysEx && !o.writeBankSx) continue;
        lines.push_back(msgXML(*m));
    }
    if (auto line = bs.xmlBankSelectMsg(0)) lines.push_back(std::move(*line));
    if (auto line = bs.xmlBankSelectMsg(32)) lines.push_back(std::move(*line));
    if (!lines.empty()) {
        w.openBlock(kMIDICommands);
        for (const auto& line : lines)
            w.write(line);
        w.closeBlock();
    }
    if (!list)
        w.write("<PatchNameList/>");
    else if (o.usesPatchlist)
        w.writeLineValues(kUsesPatchNameList, {list->name()});
    else
        writeEmbeddedPatchList(w, *list);
    w.closeBlock();
}

// The patches cut into lists of at most 128, in order (300 patches: 128, 128 and 44), each named
// "<name>-<k>" from k = 1. They belong to one write only.
std::vector<ODPatchListPtr> subLists(const std::string& name, const ODPatchArray& patches) {
    std::vector<ODPatchListPtr> out;
    for (std::size_t start = 0, k = 1; start < patches.size(); start += kSubBankSize, ++k) {
        const std::size_t end = std::min(patches.size(), start + kSubBankSize);
        auto list = ODPatchList::create();
        list->setName(name + "-" + num(static_cast<long long>(k)));
        list->setPatches(
            ODPatchArray(patches.begin() + std::ptrdiff_t(start), patches.begin() + std::ptrdiff_t(end)));
        out.push_back(std::move(list));
    }
    return out;
}

bool bankIsWritten(const ODBank& bank, const MidnamWriter::Options& o) {
    if (bank.patches().empty() && !o.emptyBanks) return false;
    if (isCollectionList(bank.patchList().get()) && !o.writePatchMidi) return false;
    return true;
}

// --- note, control and message lists ---------------------------------------------------------

void writeNote(MidnamWriter& w, const Note& note) {
    w.writeLineValues(kNote, {num(note.midiNote()), note.name()});
}

void writeNoteList(MidnamWriter& w, const ODNoteList& list) {
    w.openBlockWithName(kNoteNameList, list.name());
    for (const auto& group : list.groups()) {
        w.openBlockWithName(kNoteGroup, group->name());
        for (const auto& note : group->notes())
            writeNote(w, *note);
        w.closeBlock();
    }
    for (const auto& note : list.notes())
        if (!note->group()) writeNote(w, *note);
    w.closeBlock();
}

// Nothing for a list without controls.
void writeControllerList(MidnamWriter& w, const ODControllerList& list) {
    if (list.controllers().empty()) return;
    w.openBlockWithName(kControlNameList, list.name());
    for (const auto& c : list.controllers())
        w.writeLineValues(kControl, {c.type(), c.number(), c.name()});
    w.closeBlock();
}

// A MIDICommands element with every record; nothing without records.
void writeMIDIBlock(MidnamWriter& w, const MIDIBlock& block) {
    if (block.messages().empty()) return;
    w.openBlock(kMIDICommands);
    for (const auto& m : block.messages())
        w.write(msgXML(*m));
    w.closeBlock();
}

// --- patch lists and patches -----------------------------------------------------------------

// A patch of a collection list carries its own MIDI commands.
void writePatch(MidnamWriter& w, const ODPatch& patch, bool collection) {
    const auto list = patch.noteList();
    const std::string program = num(patch.patchNum());
    if (!collection) {
        if (list && w.options().writeNotelist) {
            w.writeLineValues(kPatchBlock, {patch.displayID(), patch.name(), program});
            w.pushKey("Patch");
            w.writeLineValues(kUsesNoteNameList, {list->name()});
            w.closeBlock();
        } else {
            w.writeLineValues(kPatch, {patch.displayID(), patch.name(), program});
        }
        return;
    }
    const ODBankSelect& bs = patch.bankSelect();
    w.writeLineValues(kCustomPatch, {patch.displayID(), patch.name()});
    w.pushKey("Patch");
    w.openBlock(kPatchMIDICommands);
    if (bs.bankSelectIsSet(0)) w.writeLineValues(kControlChange, {"0", bs.bankSelectString(0)});
    if (bs.bankSelectIsSet(32)) w.writeLineValues(kControlChange, {"32", bs.bankSelectString(32)});
    w.writeLineValues(kProgramChange, {program});
    w.closeBlock();
    if (list) w.writeLineValues(kUsesNoteNameList, {list->name()});
    w.closeBlock();
}

// The named PatchNameList element.
void writePatchList(MidnamWriter& w, const ODPatchList& list) {
    w.openBlockWithNameCloseTag(kPatchNameListNamed, list.name(), kPatchNameList);
    writePatches(w, list);
    w.closeBlock();
}

// The PatchNameList embedded in a bank; nothing for an empty list.
void writeEmbeddedPatchList(MidnamWriter& w, const ODPatchList& list) {
    if (list.patches().empty()) return;
    w.openBlock(kPatchNameList);
    writePatches(w, list);
    w.closeBlock();
}

// --- channel name sets and banks -------------------------------------------------------------

void writeBank(MidnamWriter& w, const ODBank& bank) {
    writePatchBank(w, bank.name(), bank.rom(), bank.midiInitialization(), bank.bankSelect(),
                   bank.patchList().get());
}

// A bank of more than 128 patches as sub-banks of at most 128.
void writeSubBanksFor(MidnamWriter& w, ODChannelSet& set, const ODBankPtr& bank) {
    if (!bank) return;
    const ODPatchArray& patches = bank->patches();
    // The sub-banks belong to this write only: their lists go to the device's temporary lists,
    // nothing else of the model changes (so writing marks no edit).
    for (const auto& list : subLists(bank->name(), patches)) {
        if (set.synth()) set.synth()->addTempPatchList(list);
        writePatchBank(w, list->name(), false, bank->midiInitialization(), bank->bankSelect(), list.get());
    }
}

void writeChannelSet(MidnamWriter& w, ODChannelSet& set) {
    const auto& o = w.options();
    w.openBlockWithName(kChannelNameSet, set.name());
    w.openBlock(kAvailableForChannels);
    for (int c = 1; c <= 16; ++c)
        w.writeLineValues(kAvailableChannel, {num(c), set.availableForChannel(c) ? "true" : "false"});
    w.closeBlock();
    if (set.noteList() && o.writeNotelist) w.writeLineValues(kUsesNoteNameList, {set.noteList()->name()});
    for (const auto& bank : set.banks()) {
        if (!bankIsWritten(*bank, o)) continue;
        if (o.patchLimit128 && bank->patches().size() > kSubBankSize)
            writeSubBanksFor(w, set, bank);
        else
            writeBank(w, *bank);
    }
    w.closeBlock();
}

} // namespace

std::string msgXML(const MIDIMessage& message) {
    switch (message.msgKind()) {
    case MIDIMessage::Program:
        return "<ProgramChange Number=\"" + num(static_cast<const Pmsg&>(message).num()) + "\" />";
    case MIDIMessage::Control: {
        const auto& c = static_cast<const Cmsg&>(message);
        return "<ControlChange Control=\"" + num(c.num()) + "\" Value=\"" + num(c.val()) + "\" />";
    }
    case MIDIMessage::SysEx: {
        const auto& sx = static_cast<const SXmsg&>(message);
        // The parts are free text from the user or a file: escaped like every other text written.
        std::string out = "<SysEx>";
        appendExpandedAmps(out, sx.sx1());
        if (sx.offset() != -1) {
            out += "<SysExDeviceID";
            if (sx.offset() > 0) {
                char buf[32];
                std::snprintf(buf, sizeof buf, " Offset=\"%02d\" /> ", static_cast<int>(sx.offset()));
                out += buf;
            } else {
                out += "/> ";
            }
            appendExpandedAmps(out, sx.sx2());
        }
        out += "</SysEx>";
        return out;
    }
    default:
        return {};
    }
}

// --- device ----------------------------------------------------------------------------------

std::string XMLdescription(ODSynth& synth, int saveFormat, const MidnamWriter::Options& options) {
    MidnamWriter w;
    w.setOptions(options);
    const MidnamWriter::Options& o = w.options();
    // A document that extends other devices is written in that form; once it has channel name
    // sets of its own it is written as the other flavours are.
    const bool extending = synth.extendsOtherDevices();
    const bool master = synth.midnamFlavor() == 2;

    w.initWriting();
    w.openBlock(kMIDINameDocument);
    if (saveFormat != 1) w.writeLineValues(kAuthor, {"Ondrelle"});
    if (master || extending) {
        w.openBlock(extending ? kExtendingDeviceNames : kMasterDeviceNames);
        // The models the lists are for; an extending document may name none.
        if (master || !synth.models().empty()) {
            w.writeLineValues(kManufacturer, {synth.manufacturer()});
            for (const auto& m : synth.models())
                w.writeLineValues(kModel, {m});
        }
    }

    const auto& modes = synth.modes();
    const std::size_t modeCount =
        o.singleModeAllChSets ? std::min<std::size_t>(1, modes.size()) : modes.size();
    for (std::size_t i = 0; i < modeCount; ++i) {
        ODMode& mode = *modes[i];
        if (mode.channelSets().empty()) continue;
        const std::string name = o.writeModeName ? mode.name() : std::string();
        w.openBlockWithName(master ? kCustomDeviceMode : kStandardDeviceMode, name);
        if (o.writeModeSx && mode.hasMsgs()) {
            w.openBlock(kDeviceModeEnable);
            writeMIDIBlock(w, mode.midiInitialization());
            w.closeBlock();
        }
        w.openBlock(kChannelNameSetAssignments);
        for (int c = 1; c <= 16; ++c) {
            auto set = slotChannelSet(mode.objectInChNameSetAssignsAtIndex(std::size_t(c)));
            if (set && set->availableForChannel(c))
                w.writeLineValues(kChannelNameSetAssign, {num(c), set->name()});
        }
        w.closeBlock();
        w.closeBlock();
    }

    for (const auto& set : synth.channelSets())
        writeChannelSet(w, *set);

    if (o.usesPatchlist) {
        std::vector<std::pair<std::string, const ODPatchList*>> lists;
        lists.reserve(synth.patchLists().size());
        for (const auto& [name, list] : synth.patchLists())
            lists.emplace_back(caseFold(name), list.get());
        std::stable_sort(lists.begin(), lists.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [folded, list] : lists) {
            // No bank uses it: not saved (the checker says so). The lists of a document that
            // extends other devices are used by banks defined elsewhere.
            if (list->isOrphan() && synth.midnamFlavor() != 1) continue;
            if (!list->hasPatches() && !o.emptyBanks) continue;
            if (isCollectionList(list) && !o.writePatchMidi) continue;
            if (o.patchLimit128 && list->count() > kSubBankSize) {
                // A bank splits into sub-banks that carry these patches; the list of an
                // extending document has no bank, so it is split itself.
                if (extending)
                    for (const auto& part : subLists(list->name(), list->patches()))
                        writePatchList(w, *part);
                continue;
            }
            writePatchList(w, *list);
        }
        for (const auto& list : synth.tempPatchLists())
            writePatchList(w, *list);
    }
    if (o.writeNotelist)
        for (const auto& list : synth.noteLists())
            writeNoteList(w, *list);
    if (o.writeControllers)
        for (const auto& list : synth.controllerLists())
            writeControllerList(w, *list);

    if (master || extending) w.closeBlock();
    w.closeBlock();
    synth.clearTempPatchLists();
    return w.takeContents();
}

std::string XMLdescription(ODSynth& synth, int saveFormat, const Settings& settings) {
    return XMLdescription(synth, saveFormat, MidnamWriter::optionsFrom(settings));
}

} // namespace ondrelle::midnam
