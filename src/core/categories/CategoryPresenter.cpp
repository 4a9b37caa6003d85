/*
 * Keeps the tables of categories and bank names in step with the category store and turns button
 * presses and cell edits into undoable changes. Each editing method opens a transaction on
 * history_ before it touches the store, because the store records its old state only while an edit
 * is open. The selection methods work out the button flags again and end in changed(), which tells
 * the view to refresh. The end of a cell edit arrives as a notification and sorts the table, so
 * the selected row is looked up again afterwards.
 */
#include "categories/CategoryPresenter.h"

#include "midi/GlobalPrefs.h"
#include "model/ModelUndo.h"
#include "model/ODBank.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "ui/TableEditing.h"
#include "util/Log.h"

#include <algorithm>
#include <set>

namespace ondrelle {

CategoryPresenter::CategoryPresenter(Context& context)
    : context_(context)
    , categories_(context.instance<CategoryState>().catStore()) {
    editEnded_ =
        context_.notifications().addObserver(notifications::tableEditEnded, [this](const Notification& n) {
            // Other windows' tables post this too; they are none of this controller's business.
            if (n.object == catTV_)
                tvDidEndEditing(Table::Categories);
            else if (n.object == bankTV_)
                tvDidEndEditing(Table::Banks);
        });
    // Undo and redo swap the recorded state straight into the store, past the methods that mark it
    // edited, so the mark is set here.
    history_.setAppliedHandler([this] {
        if (categories_) categories_->markEdited(); // the store is written again at termination
        // Found by identity, since the undone step may have moved the category or taken it out of
        // the list; -1 then clears the selection.
        const int row =
            categories_ && currentCategory_ ? categories_->indexOfCategory(currentCategory_.get()) : -1;
        selectCategory(row);
    });
}

void CategoryPresenter::bindTables(const void* categoryTable, const void* bankTable) {
    // A null table falls back to the address of a member of this presenter, which no other live
    // object shares, so posts from other tables cannot match it.
    catTV_ = categoryTable ? categoryTable : &catTag_;
    bankTV_ = bankTable ? bankTable : &bankTag_;
}

void CategoryPresenter::changed() {
    if (view_.changed) view_.changed();
}

std::vector<std::string> CategoryPresenter::categoryRows() const {
    std::vector<std::string> out;
    if (categories_)
        for (const auto& c : categories_->categories())
            out.push_back(c->name());
    return out;
}

std::vector<std::string> CategoryPresenter::bankRows() const {
    return currentCategory_ ? currentCategory_->banks() : std::vector<std::string>{};
}

void CategoryPresenter::selectCategory(int row) {
    activeCat_ = row;
    bankSelection_.clear();
    activeBank_ = -1;
    buttons_.delBank = false;
    // The sign is tested before the cast, which would turn -1 into a huge index. A row past the
    // end gives null and takes the clearing branch below.
    ODCategoryPtr category =
        categories_ && row >= 0 ? categories_->objectInCategoriesAtIndex(std::size_t(row)) : nullptr;
    if (category) {
        currentCategory_ = std::move(category);
        buttons_.delCat = buttons_.addBtn = buttons_.dupBtn = true;
    } else {
        activeCat_ = -1;
        currentCategory_.reset();
        buttons_.delCat = buttons_.addBtn = buttons_.dupBtn = false;
    }
    changed();
}

void CategoryPresenter::selectBanks(std::vector<int> rows) {
    const int count = currentCategory_ ? int(currentCategory_->countOfBanks()) : 0;
    // Rows {3, 1, 3, 9} with 5 banks become {1, 3}, and activeBank_ becomes 1. Later code casts
    // these rows to size_t and relies on none being negative.
    std::erase_if(rows, [&](int r) { return r < 0 || r >= count; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bankSelection_ = std::move(rows);
    activeBank_ = bankSelection_.empty() ? -1 : bankSelection_.front();
    buttons_.delBank = !bankSelection_.empty();
    changed();
}

// Needs a store and an open transaction, which both callers provide. The category is appended, so
// its row is the last one; it moves to its sorted place only when the cell edit started here ends.
void CategoryPresenter::selectNewCategory(const ODCategoryPtr& category) {
    categories_->addCategory(category);
    const int row = int(categories_->countOfCategories()) - 1;
    selectCategory(row);
    if (view_.scrollToRow) view_.scrollToRow(Table::Categories, row);
    if (view_.editCell) view_.editCell(Table::Categories, row);
}

void CategoryPresenter::addCat() {
    if (!categories_) return;
    undo::Transaction step(&history_, "New Category");
    selectNewCategory(std::make_shared<ODCategory>());
}

void CategoryPresenter::duplicate() {
    if (!categories_ || !currentCategory_) return;
    undo::Transaction step(&history_, "Duplicate Category");
    // Duplicating "A" twice can leave two categories named "A copy". The list allows that, but
    // saving merges them into one entry of the file.
    selectNewCategory(
        std::make_shared<ODCategory>(currentCategory_->name() + " copy", currentCategory_->banks()));
}

void CategoryPresenter::deleteCat() {
    if (!categories_ || activeCat_ < 0) return;
    undo::Transaction step(&history_, "Delete Category");
    categories_->removeObjectFromCategoriesAtIndex(std::size_t(activeCat_));
    // Also lets go of currentCategory_, which would otherwise still point to a category outside
    // the store and take bank edits.
    selectCategory(-1);
}

void CategoryPresenter::addBank() {
    if (!currentCategory_) return;
    undo::Transaction step(&history_, "New Bank Name");
    // The empty name is a placeholder for the cell edit started below; addToSynth passes over
    // names left empty.
    currentCategory_->addBank("");
    const int row = int(currentCategory_->countOfBanks()) - 1;
    selectBanks({row});
    if (view_.scrollToRow) view_.scrollToRow(Table::Banks, row);
    if (view_.editCell) view_.editCell(Table::Banks, row);
}

void CategoryPresenter::deleteBank() {
    if (!currentCategory_ || bankSelection_.empty()) return;
    undo::Transaction step(&history_,
                           undo::countedName("Delete", bankSelection_.size(), "Bank Name", "Bank Names"));
    // All rows go in one call, as removing them one by one would shift the rows still to be
    // removed.
    currentCategory_->removeBanksAtIndexes(
        std::set<std::size_t>(bankSelection_.begin(), bankSelection_.end()));
    selectBanks({});
}

void CategoryPresenter::setCellText(Table table, int row, std::string text) {
    if (row < 0) return;
    undo::Transaction step(&history_, table == Table::Categories ? "Rename Category" : "Rename Bank Name");
    if (table == Table::Categories) {
        if (categories_)
            categories_->replaceNameForCategoryAtIndexWithObject(std::size_t(row), std::move(text));
    } else if (currentCategory_) {
        currentCategory_->replaceObjectInBanksAtIndexWithObject(std::size_t(row), std::move(text));
    }
    changed();
}

void CategoryPresenter::tvDidEndEditing(Table table) {
    // The table sorts itself once an edit ends: undoing the edit puts the order back too.
    undo::Transaction step(&history_, "Sort", undo::Transaction::Mode::AddToLast);
    changed();
    if (table == Table::Categories) {
        ODLog("finished editing cat");
        if (!categories_) return;
        categories_->sortCategories();
        // Sorting moves rows but not the category objects, so the pointer still finds the right
        // one.
        activeCat_ = currentCategory_ ? categories_->indexOfCategory(currentCategory_.get()) : -1;
        if (activeCat_ >= 0 && view_.scrollToRow) view_.scrollToRow(Table::Categories, activeCat_);
    } else {
        ODLog("finished editing bank");
        if (!currentCategory_) return;
        // Bank names are plain strings without identity, so the text is kept before the sort and
        // searched for after it. If row 2 of {"b", "c", "a"} was edited, "a" is found again at row
        // 0. Among equal names the first is selected.
        const std::string edited =
            activeBank_ >= 0 ? currentCategory_->objectInBanksAtIndex(std::size_t(activeBank_)) : "";
        const bool hadEdit = activeBank_ >= 0;
        currentCategory_->sortBanks();
        if (hadEdit) {
            const auto& banks = currentCategory_->banks();
            const auto it = std::find(banks.begin(), banks.end(), edited);
            const int row = it == banks.end() ? -1 : int(it - banks.begin());
            selectBanks(row >= 0 ? std::vector<int>{row} : std::vector<int>{});
            if (row >= 0 && view_.scrollToRow) view_.scrollToRow(Table::Banks, row);
        }
    }
    changed();
}

int CategoryPresenter::addToSynth() {
    // The categories window adds to the device of the document in front.
    auto* synth = dynamic_cast<ODSynth*>(context_.instance<GlobalPrefs>().activeSynth());
    if (!currentCategory_ || !synth) return 0;
    auto step = editStep(synth, "Add Banks from Category");
    int made = 0;
    for (const auto& name : currentCategory_->banks()) {
        // The test runs anew for each name, so it is made against the device as the earlier rounds
        // left it.
        if (name.empty() || !synth->bankNameIsUnique(name)) continue;
        auto bank = synth->newUserBankNamed(name);
        const auto& banks = synth->allBanks();
        // Without a channel name set the device refuses the bank (after its alert): one alert is
        // enough, the other names would meet the same refusal.
        if (std::find(banks.begin(), banks.end(), bank) == banks.end()) break;
        ++made;
    }
    // The count is known only after the loop, so the step gets its final name here.
    step.setName(undo::countedName("Add", std::size_t(made), "Bank", "Banks") + " from Category");
    if (made > 0 && view_.selectTabPage) view_.selectTabPage(kBankPage);
    return made;
}

} // namespace ondrelle
