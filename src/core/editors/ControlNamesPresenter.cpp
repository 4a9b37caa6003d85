/*
 * Presents a synth's controller name lists and the names in the selected one, reading rows
 * straight from the synth rather than keeping copies. The selection is a row number plus a weak
 * pointer, so the presenter does not keep a deleted list alive, and selectList() sets both
 * together. Edits open an undo step, change the model, mark the synth dirty and then tell the view
 * through changed(). Undo of this synth's edits comes back through the observer, which selects
 * again.
 */
#include "editors/ControlNamesPresenter.h"

#include "midi/SynthPrefs.h"
#include "model/ModelNotifications.h"
#include "model/ModelUndo.h"
#include "model/ODControllerList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"

namespace ondrelle {

ControlNamesPresenter::ControlNamesPresenter(Context& context, ODSynth& synth)
    : synth_(synth) {
    undoApplied_ = context.notifications().addObserver(
        notifications::undoApplied,
        [this](const Notification&) {
            // Undo can shift the lists, so the row is worked out again from the list itself; when
            // the list has gone, nothing stays selected.
            const auto list = currentList();
            selectList(list ? int(synth_.indexOfControllerList(list.get())) : -1);
        },
        &synth_);
}

void ControlNamesPresenter::changed() {
    if (view_.changed) view_.changed();
}

void ControlNamesPresenter::markModified() {
    // Changes made while the synth is starting up do not mark it as edited.
    if (!synth_.startingUp()) synth_.prefs().setSynthDirty(true);
}

void ControlNamesPresenter::layoutLoaded() {
    changed();
}

std::vector<std::string> ControlNamesPresenter::listRows() const {
    std::vector<std::string> out;
    for (const auto& l : synth_.controllerLists())
        out.push_back(l->name());
    return out;
}

std::vector<ControlNamesPresenter::ControllerRow> ControlNamesPresenter::controllerRows() const {
    std::vector<ControllerRow> out;
    const auto list = currentList();
    if (!list) return out;
    out.reserve(128);
    for (std::size_t i = 0; i < 128; ++i) {
        const ODController* c = list->objectInControllersAtIndex(i);
        // A missing controller still gets a row with an empty name, so that the row index stays
        // equal to the controller number.
        out.push_back({std::to_string(i), c ? c->name() : std::string()});
    }
    return out;
}

std::string ControlNamesPresenter::cellText(Table table, int row, std::string_view column) const {
    if (row < 0) return {};
    if (table == Table::Lists) {
        const auto list = synth_.objectInControllerListsAtIndex(std::size_t(row));
        return list ? list->name() : std::string();
    }
    const auto list = currentList();
    if (!list || row >= 128) return {};
    if (column == "num") return std::to_string(row);
    if (column == "name") {
        const ODController* c = list->objectInControllersAtIndex(std::size_t(row));
        return c ? c->name() : std::string();
    }
    return {};
}

void ControlNamesPresenter::selectList(int row) {
    auto list = row >= 0 ? synth_.objectInControllerListsAtIndex(std::size_t(row)) : nullptr;
    // A row without a list is stored as -1, so selectedList_ never names a row while currentList_
    // is empty.
    selectedList_ = list ? row : -1;
    currentList_ = list;
    changed();
}

void ControlNamesPresenter::newList() {
    auto step = editStep(&synth_, "New Control Name List");
    auto list = std::make_shared<ODControllerList>();
    list->useDefaults();
    list->setName(kNewListName);
    synth_.addObjectToControllerLists(list);
    markModified();
    // The list just added is taken to be the last one, so its row is the count less one.
    const int row = int(synth_.countOfControllerLists()) - 1;
    selectList(row);
    if (view_.scrollToRow) view_.scrollToRow(Table::Lists, row);
}

void ControlNamesPresenter::removeList() {
    const auto list = currentList();
    if (!list) return;
    auto step = editStep(&synth_, "Delete Control Name List");
    // The local shared pointer keeps the list alive during its removal.
    synth_.removeObjectFromControllerLists(list.get());
    markModified();
    selectList(-1);
}

void ControlNamesPresenter::setCellText(Table table, int row, std::string_view column, std::string text) {
    if (row < 0) return;
    auto step = editStep(&synth_, table == Table::Lists ? "Rename Control Name List" : "Rename Control");
    if (table == Table::Lists) {
        // The list being edited is the selected one.
        const auto list = synth_.objectInControllerListsAtIndex(std::size_t(row));
        if (!list || list->name() == text) return;
        list->setName(std::move(text));
    } else {
        const auto list = currentList();
        ODController* c =
            list && column == "name" ? list->objectInControllersAtIndex(std::size_t(row)) : nullptr;
        if (!c || c->name() == text) return;
        // The undo record is told which controller is about to change before the new name is set.
        ModelUndo::touchController(*list, std::size_t(row));
        c->setName(std::move(text));
    }
    markModified();
    changed();
}

} // namespace ondrelle
