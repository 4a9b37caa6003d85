// The MIDNAM text of the device and of each of its parts. Every part writes itself through the
// shared writer, whose options were read from the settings when the document was started.
#include "midnam/MidnamWriter.h"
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
#include "util/Unicode.h"

#include <algorithm>

namespace ondrelle {

using namespace midnam;

namespace {

constexpr std::size_t kSubBankSize = 128;

MidnamWriter& writer() {
    return MidnamWriter::sharedInstance();
}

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

void writePatches(const ODPatchList& list) {
    const bool collection = isCollectionList(&list);
    for (const auto& p : list.patches())
        p->XMLdescription(collection);
}

// One PatchBank: the shared body of a bank and of the sub-banks of a split bank.
void writePatchBank(const std::string& name, bool rom, const MIDIBlock& init, const ODBankSelect& bs,
                    const ODPatchList* list) {
    MidnamWriter& w = writer();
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
        lines.push_back(m->msgXML());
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
        list->XMLdescriptionEmbedded();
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

} // namespace

// --- device ----------------------------------------------------------------------------------

std::string ODSynth::XMLdescription(int saveFormat) {
    MidnamWriter& w = writer();
    w.setOptions(MidnamWriter::currentOptions());
    const MidnamWriter::Options o = w.options();
    // A document that extends other devices is written in that form; once it has channel name
    // sets of its own it is written as the other flavours are.
    const bool extending = extendsOtherDevices();
    const bool master = midnamFlavor_ == 2;

    w.initWriting();
    w.openBlock(kMIDINameDocument);
    if (saveFormat != 1) w.writeLineValues(kAuthor, {"Ondrelle"});
    if (master || extending) {
        w.openBlock(extending ? kExtendingDeviceNames : kMasterDeviceNames);
        // The models the lists are for; an extending document may name none.
        if (master || !models_.empty()) {
            w.writeLineValues(kManufacturer, {manufacturer_});
            for (const auto& m : models_)
                w.writeLineValues(kModel, {m});
        }
    }

    const std::size_t modeCount =
        o.singleModeAllChSets ? std::min<std::size_t>(1, modes_.size()) : modes_.size();
    for (std::size_t i = 0; i < modeCount; ++i) {
        ODMode& mode = *modes_[i];
        if (mode.channelSets().empty()) continue;
        const std::string name = o.writeModeName ? mode.name() : std::string();
        w.openBlockWithName(master ? kCustomDeviceMode : kStandardDeviceMode, name);
        if (o.writeModeSx && mode.hasMsgs()) {
            w.openBlock(kDeviceModeEnable);
            mode.midiInitialization().XMLdescription();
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

    for (const auto& set : channelSets_)
        set->XMLdescription();

    if (o.usesPatchlist) {
        std::vector<std::pair<std::string, const ODPatchList*>> lists;
        lists.reserve(patchLists_.size());
        for (const auto& [name, list] : patchLists_)
            lists.emplace_back(caseFold(name), list.get());
        std::stable_sort(lists.begin(), lists.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [folded, list] : lists) {
            // No bank uses it: not saved (the checker says so). The lists of a document that
            // extends other devices are used by banks defined elsewhere.
            if (list->isOrphan() && midnamFlavor_ != 1) continue;
            if (!list->hasPatches() && !o.emptyBanks) continue;
            if (isCollectionList(list) && !o.writePatchMidi) continue;
            if (o.patchLimit128 && list->count() > kSubBankSize) {
                // A bank splits into sub-banks that carry these patches; the list of an
                // extending document has no bank, so it is split itself.
                if (extending)
                    for (const auto& part : subLists(list->name(), list->patches()))
                        part->XMLdescription();
                continue;
            }
            list->XMLdescription();
        }
        for (const auto& list : tempPatchLists_)
            list->XMLdescription();
    }
    if (o.writeNotelist)
        for (const auto& list : noteLists_)
            list->XMLdescription();
    if (o.writeControllers)
        for (const auto& list : controllerLists_)
            list->XMLdescription();

    if (master || extending) w.closeBlock();
    w.closeBlock();
    tempPatchLists_.clear();
    return w.takeContents();
}

// --- channel name sets and banks -------------------------------------------------------------

void ODChannelSet::XMLdescription() {
    MidnamWriter& w = writer();
    const auto& o = w.options();
    w.openBlockWithName(kChannelNameSet, name());
    w.openBlock(kAvailableForChannels);
    for (int c = 1; c <= 16; ++c)
        w.writeLineValues(kAvailableChannel, {num(c), availableForChannel(c) ? "true" : "false"});
    w.closeBlock();
    if (noteList_ && o.writeNotelist) w.writeLineValues(kUsesNoteNameList, {noteList_->name()});
    for (const auto& bank : banks_) {
        if (!bankIsWritten(*bank, o)) continue;
        if (o.patchLimit128 && bank->patches().size() > kSubBankSize)
            writeSubBanksFor(bank);
        else
            bank->XMLdescription();
    }
    w.closeBlock();
}

void ODChannelSet::writeSubBanksFor(const ODBankPtr& bank) {
    if (!bank) return;
    const ODPatchArray& patches = bank->patches();
    // The sub-banks belong to this write only: their lists go to the device's temporary lists,
    // nothing else of the model changes (so writing marks no edit).
    for (const auto& list : subLists(bank->name(), patches)) {
        if (synth_) synth_->addTempPatchList(list);
        writePatchBank(list->name(), false, bank->midiInitialization(), bank->bankSelect(), list.get());
    }
}

void ODBank::XMLdescription() const {
    writePatchBank(name_, rom(), *midiInitialization_, bankSelect_, patchList_.get());
}

// --- patch lists and patches -----------------------------------------------------------------

void ODPatchList::XMLdescription() const {
    MidnamWriter& w = writer();
    w.openBlockWithNameCloseTag(kPatchNameListNamed, name_, kPatchNameList);
    writePatches(*this);
    w.closeBlock();
}

void ODPatchList::XMLdescriptionEmbedded() const {
    if (patches_.empty()) return;
    MidnamWriter& w = writer();
    w.openBlock(kPatchNameList);
    writePatches(*this);
    w.closeBlock();
}

void ODPatch::XMLdescription(bool collection) const {
    MidnamWriter& w = writer();
    const auto list = noteList();
    if (!collection) {
        if (list && w.options().writeNotelist) {
            w.writeLineValues(kPatchBlock, {displayID(), name_, num(patchNum_)});
            w.pushKey("Patch");
            w.writeLineValues(kUsesNoteNameList, {list->name()});
            w.closeBlock();
        } else {
            w.writeLineValues(kPatch, {displayID(), name_, num(patchNum_)});
        }
        return;
    }
    w.writeLineValues(kCustomPatch, {displayID(), name_});
    w.pushKey("Patch");
    w.openBlock(kPatchMIDICommands);
    if (bankSelect_.bankSelectIsSet(0))
        w.writeLineValues(kControlChange, {"0", bankSelect_.bankSelectString(0)});
    if (bankSelect_.bankSelectIsSet(32))
        w.writeLineValues(kControlChange, {"32", bankSelect_.bankSelectString(32)});
    w.writeLineValues(kProgramChange, {num(patchNum_)});
    w.closeBlock();
    if (list) w.writeLineValues(kUsesNoteNameList, {list->name()});
    w.closeBlock();
}

// --- note, control and message lists ---------------------------------------------------------

void ODNoteList::XMLdescription() const {
    MidnamWriter& w = writer();
    w.openBlockWithName(kNoteNameList, name_);
    for (const auto& group : noteGroups_) {
        w.openBlockWithName(kNoteGroup, group->name());
        for (const auto& note : group->notes())
            note->XMLdescription();
        w.closeBlock();
    }
    for (const auto& note : notes_)
        if (!note->group()) note->XMLdescription();
    w.closeBlock();
}

void Note::XMLdescription() const {
    writer().writeLineValues(kNote, {num(midiNote_), name_});
}

void ODControllerList::XMLdescription() const {
    if (controllers_.empty()) return;
    MidnamWriter& w = writer();
    w.openBlockWithName(kControlNameList, name_);
    for (const auto& c : controllers_)
        c.XMLdescription();
    w.closeBlock();
}

void ODController::XMLdescription() const {
    writer().writeLineValues(kControl, {type_, number_, name_});
}

void MIDIBlock::XMLdescription() const {
    if (messages_.empty()) return;
    MidnamWriter& w = writer();
    w.openBlock(kMIDICommands);
    for (const auto& m : messages_)
        w.write(m->msgXML());
    w.closeBlock();
}

} // namespace ondrelle
