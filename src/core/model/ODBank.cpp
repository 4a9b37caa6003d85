#include "model/ODBank.h"

#include "model/MIDIBlock.h"
#include "model/ModelNotifications.h"
#include "model/ModelUndo.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/Log.h"
#include "util/Unicode.h"

namespace ondrelle {

namespace {
// caseFold with a fast path: plain ASCII folds to its lower case, which is what caseFold gives
// for it. Searching every patch of a large device stays cheap that way.
std::string foldForSearch(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return caseFold(text);
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
} // namespace

ODBank::ODBank()
    : midiInitialization_(std::make_unique<MIDIBlock>()) {}

ODBank::~ODBank() {
    // The list outlives its banks only as long as someone else holds it; it must not keep
    // counting a bank that is gone as an owner.
    if (patchList_) patchList_->removeOwner(this);
}

void ODBank::setName(const std::string& name) {
    if (name == name_) return;
    recordUndo(*this);
    if (patchList_ && !patchList_->isShared()) {
        // The list follows the bank's name through the registry, which gives it a free name
        // beside another bank's list of that name; the bank records the name its list really has.
        // The registry is the one holding the list (the bank's own device's); a list no registry
        // holds keeps its name.
        if (ODSynth* registry = patchList_->registry();
            registry && registry->patchListNamed(patchList_->name()) == patchList_)
            registry->renamePatchList(patchList_->name(), name);
        setPatchListName(patchList_->name());
    }
    name_ = name;
    if (synth_) synth_->markEdited();
}

void ODBank::setPatchListName(const std::optional<std::string>& name) {
    if (name == patchListName_) return;
    recordUndo(*this);
    patchListName_ = name;
    if (synth_) synth_->markEdited();
    ODLog("\tbank " + name_ + " setting pln to: " + (name ? *name : std::string("(null)")));
}

void ODBank::setPatchList(const ODPatchListPtr& list) {
    if (list == patchList_) return;
    recordUndo(*this);
    if (patchList_) patchList_->removeOwner(this);
    patchList_ = list;
    if (list) {
        list->setOwner(shared_from_this());
        if (user()) setPatchListName(list->name());
    } else {
        setPatchListName(std::nullopt);
    }
    if (synth_) synth_->markEdited();
}

void ODBank::setPatches(const ODPatchArray& patches) {
    if (!patchList_) {
        if (synth_) {
            synth_->newPatchNameListForBank(shared_from_this());
        } else {
            // No device to register with: the bank still keeps its patches in a list of its own.
            auto list = ODPatchList::create();
            list->setName(patchListName_ ? *patchListName_ : name_);
            setPatchList(list);
        }
    }
    patchList_->setPatches(patches);
    if (synth_) synth_->markEdited();
}

const ODPatchArray& ODBank::patches() const {
    static const ODPatchArray none;
    return patchList_ ? patchList_->patches() : none;
}

std::unordered_map<std::string, ODPatchPtr> ODBank::patchDictionary() const {
    return patchList_ ? patchList_->patchDictionary() : std::unordered_map<std::string, ODPatchPtr>{};
}

void ODBank::deletePatchNumber(std::int32_t n) {
    if (patchList_) patchList_->deletePatchNumber(n);
}

ODPatchArray ODBank::patchesContaining(const std::string& text) const {
    ODPatchArray found;
    if (!patchList_ || text.empty()) return found;
    const std::string needle = foldForSearch(text);
    for (const auto& p : patchList_->patches())
        if (foldForSearch(p->name()).find(needle) != std::string::npos) found.push_back(p);
    return found;
}

bool ODBank::sharesPatchlist() const {
    return patchList_ && patchList_->isShared();
}

bool ODBank::isCollection() const {
    return patchList_ && patchList_->isCollection();
}

void ODBank::setMIDIInitialization(const std::string& text) {
    recordUndo(*this);
    midiInitialization_->setGUI(text);
    if (synth_) synth_->markEdited();
}

void ODBank::setMidiBlock(const MIDIBlock* block) {
    if (!block || block == midiInitialization_.get()) return;
    recordUndo(*this);
    *midiInitialization_ = block->copy();
    if (synth_) synth_->markEdited();
}

std::string ODBank::sysex() const {
    return midiInitialization_->hasMsgs() ? midiInitialization_->blockGui() : std::string();
}

void ODBank::setBankSelect(const ODBankSelect& bs) {
    if (bs == bankSelect_) return;
    recordUndo(*this);
    bankSelect_.setBankSelect(bs);
    if (synth_) synth_->markEdited();
}

void ODBank::setBankSelectWithOption(const ODBankSelect& bs, int option) {
    recordUndo(*this);
    bankSelect_.setBankSelect(bs);
    if (patchList_) {
        switch (option) {
        case 0:
            patchList_->setAllPatchBankSelectsTo(bs);
            setCollection(0);
            break;
        case 1:
            patchList_->setAllEmptyPatchBankSelectsTo(bs);
            break;
        case 2:
            patchList_->setNonEmptyPatchBankSelectsTo(bs);
            break;
        default:
            break;
        }
    } else if (option == 0) {
        setCollection(0);
    }
    if (synth_) synth_->post(notifications::banksUpdate, this);
    if (patchList_) patchList_->refresh();
    if (synth_) synth_->markEdited();
}

void ODBank::transmit(MidiDevice& dest) const {
    if (!dest.midiOn()) return;
    midiInitialization_->transmit(dest);
    bankSelect_.transmit(dest);
}

std::string ODBank::description() const {
    return name_ + " (" + std::to_string(patchList_ ? patchList_->count() : 0) + " patches)";
}

ODBankPtr ODBank::copy(ODSynth* dest) const {
    auto bank = ODBank::create();
    ODPatchListPtr list = patchList_ ? patchList_->copy(dest) : nullptr;
    bank->name_ = name_;
    bank->setUser(user());
    bank->bankSelect_ = bankSelect_;
    *bank->midiInitialization_ = midiInitialization_->copy();
    if (!list) return bank; // a bank without a list copies as one without a list
    bank->setPatchList(list);
    if (dest) dest->addPatchList(list);
    return bank;
}

} // namespace ondrelle
