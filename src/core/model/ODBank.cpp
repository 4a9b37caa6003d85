#include "model/ODBank.h"

#include "model/MIDIBlock.h"
#include "model/ModelEnvironment.h"
#include "model/ModelText.h"
#include "model/ODDragDictionary.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/Log.h"

namespace ondrelle {

ODBank::ODBank()
    : midiInitialization_(std::make_unique<MIDIBlock>()) {}

ODBank::~ODBank() {
    // The list outlives its banks only as long as someone else holds it; it must not keep
    // counting a bank that is gone as an owner.
    if (patchList_) patchList_->removeOwner(this);
}

void ODBank::setName(const std::string& name) {
    if (name == name_) return;
    if (patchList_ && !patchList_->isShared()) {
        if (ODSynth* synth = model_env::activeSynth()) synth->renamePatchList(patchListName_, name);
        setPatchListName(name);
    }
    name_ = name;
    model_env::markEdited();
}

void ODBank::setPatchListName(const std::optional<std::string>& name) {
    if (name == patchListName_) return;
    patchListName_ = name;
    model_env::markEdited();
    ODLog("\tbank " + name_ + " setting pln to: " + (name ? *name : std::string("(null)")));
}

void ODBank::setPatchList(const ODPatchListPtr& list) {
    if (list == patchList_) return;
    if (patchList_) patchList_->removeOwner(this);
    patchList_ = list;
    if (list) {
        list->setOwner(shared_from_this());
        if (user()) setPatchListName(list->name());
    } else {
        setPatchListName(std::nullopt);
    }
    model_env::markEdited();
}

void ODBank::setPatches(const ODPatchArray& patches) {
    if (!patchList_) {
        ODPatchListPtr list;
        if (ODSynth* synth = model_env::activeSynth()) {
            auto self = shared_from_this();
            list = synth->newPatchNameListForBank(self);
            // When the bank's patch list name differs from its name, the new list is registered
            // under the patch list name and the lookup by bank name finds none: take that one, so
            // the patches are never dropped.
            if (!list && patchListName_) list = synth->patchListNamed(*patchListName_);
            if (!list) list = patchList_;
        }
        if (!list) {
            // No device to register with: the bank still keeps its patches in a list of its own.
            list = ODPatchList::create();
            list->setName(patchListName_ ? *patchListName_ : name_);
        }
        setPatchList(list);
    }
    patchList_->setPatches(patches);
    model_env::markEdited();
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
    const std::string needle = model_text::foldCase(text);
    for (const auto& p : patchList_->patches())
        if (model_text::containsFolded(p->name(), needle)) found.push_back(p);
    return found;
}

bool ODBank::sharesPatchlist() const {
    return patchList_ && patchList_->isShared();
}

bool ODBank::isCollection() const {
    return patchList_ && patchList_->isCollection();
}

void ODBank::setMIDIInitialization(const std::string& text) {
    midiInitialization_->setGUI(text);
    model_env::markEdited();
}

void ODBank::setMidiBlock(const MIDIBlock* block) {
    if (!block || block == midiInitialization_.get()) return;
    *midiInitialization_ = block->copy();
    model_env::markEdited();
}

std::string ODBank::sysex() const {
    return midiInitialization_->hasMsgs() ? midiInitialization_->blockGui() : std::string();
}

void ODBank::setBankSelect(const ODBankSelect& bs) {
    if (bs == bankSelect_) return;
    bankSelect_.setBankSelect(bs);
    model_env::markEdited();
}

void ODBank::setBankSelectWithOption(const ODBankSelect& bs, int option) {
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
    model_env::post("BanksUpdate", this);
    if (patchList_) patchList_->refresh();
    model_env::markEdited();
}

void ODBank::transmit() const {
    if (!model_env::midiOn()) return;
    midiInitialization_->transmit();
    bankSelect_.transmit();
}

std::string ODBank::description() const {
    return name_ + " (" + std::to_string(patchList_ ? patchList_->count() : 0) + " patches)";
}

ODBankPtr ODBank::copy() const {
    auto bank = ODBank::create();
    ODPatchListPtr list = patchList_ ? patchList_->copy() : nullptr;
    bank->name_ = name_;
    bank->setUser(user());
    bank->bankSelect_ = bankSelect_;
    *bank->midiInitialization_ = midiInitialization_->copy();
    if (!list) return bank; // a bank without a list copies as one without a list
    bank->setPatchList(list);
    if (ODSynth* dest = ODDragDictionary::sharedInstance().destSynth()) dest->addPatchList(list);
    return bank;
}

} // namespace ondrelle
