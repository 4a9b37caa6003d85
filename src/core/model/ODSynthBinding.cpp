// Binding the references by name that a reader collected, once the whole file is read.
#include "model/ODAssociationArray.h"
#include "model/ODBank.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"

namespace ondrelle {

void ODSynth::addNoteReference(const ODAssociation& association) {
    noteReferences().addAssociation(association);
}

void ODSynth::bindPatchLists() {
    for (const auto& bank : allBanks_) {
        const auto& name = bank->patchListName();
        if (!name) continue;
        // A name that no list answers to leaves the bank as it was. The update comes after the
        // list is set and runs once per bank, so a list named by two banks is updated twice.
        if (auto list = patchListNamed(*name)) {
            bank->setPatchList(list);
            list->update();
        }
    }
}

void ODSynth::bindNoteLists(bool byName) {
    if (!noteReferences_) return;
    for (std::size_t i = 0; i < noteLists_.size(); ++i) {
        const ODNoteListPtr& list = noteLists_[i];
        // Positions count from 1: without names, the list at index 0 takes the references whose
        // key is 1.
        const Value key = byName ? Value(list->name()) : Value(static_cast<long long>(i + 1));
        for (const auto& p : noteReferences_->allBforA(key))
            p->setNoteList(list);
    }
    discardNoteReferences();
}

} // namespace ondrelle
