#pragma once
#include "categories/ODCategories.h"
#include "undo/UndoHistory.h"
#include "util/NotificationCenter.h"

#include <functional>
#include <string>
#include <vector>

namespace ondrelle {

class Context;

/// The presenter of the bank category controls: the table of categories, the bank names of the
/// selected one, the buttons beside them, and adding a category's banks to the device in front.
/// Without a store (its folder unusable, no list at all) both tables stay empty.
class CategoryPresenter {
public:
    enum class Table { Categories, Banks };

    struct Buttons {
        bool delCat = false;
        bool delBank = false;
        bool addBtn = false;
        bool dupBtn = false;
    };

    /// What the view is told; every callback is optional.
    struct View {
        std::function<void()> changed; ///< rows, selection or buttons changed
        std::function<void(Table, int row)> scrollToRow;
        std::function<void(Table, int row)> editCell; ///< start editing the row's text
        std::function<void(int page)> selectTabPage;  ///< show that page of the tab view
    };

    /// The bank page of the tab view that holds the category controls.
    static constexpr int kBankPage = 2;

    /// Takes the current context's store (loading it on first use) and observes "ODTableEditEnded".
    explicit CategoryPresenter(Context& context);
    CategoryPresenter(const CategoryPresenter&) = delete;
    CategoryPresenter& operator=(const CategoryPresenter&) = delete;

    void setView(View view) { view_ = std::move(view); }
    /// The objects the window posts "ODTableEditEnded" with for the two tables; by default the
    /// ones `tableObject` gives.
    void bindTables(const void* categoryTable, const void* bankTable);
    [[nodiscard]] const void* tableObject(Table t) const { return t == Table::Categories ? catTV_ : bankTV_; }

    [[nodiscard]] ODCategories* categories() const { return categories_; }
    [[nodiscard]] std::vector<std::string> categoryRows() const;
    [[nodiscard]] std::vector<std::string> bankRows() const;
    [[nodiscard]] const Buttons& buttons() const { return buttons_; }
    [[nodiscard]] int activeCat() const { return activeCat_; }
    [[nodiscard]] int activeBank() const { return activeBank_; }
    [[nodiscard]] const std::vector<int>& selectedBankRows() const { return bankSelection_; }
    [[nodiscard]] ODCategoryPtr currentCategory() const { return currentCategory_; }

    /// Selection changes (-1 or an empty list: none).
    void selectCategory(int row);
    void selectBanks(std::vector<int> rows);

    void addCat();
    void duplicate();
    void deleteCat();
    void addBank();
    void deleteBank();
    /// A cell's text was edited.
    void setCellText(Table table, int row, std::string text);
    /// The end of a cell edit in one of the two tables (the "ODTableEditEnded" observer).
    void tvDidEndEditing(Table table);
    /// The current category's banks that the active device lacks become user banks of it.
    /// Answers how many were made.
    int addToSynth();

    /// The edits of the categories and their bank names (the window's Edit menu); adding banks
    /// to a device is an edit of that device's document instead.
    [[nodiscard]] undo::UndoHistory& undoHistory() { return history_; }

private:
    void changed();
    void selectNewCategory(const ODCategoryPtr& category);

    Context& context_;
    undo::UndoHistory history_;
    ODCategories* categories_ = nullptr;
    View view_;
    Buttons buttons_;
    int activeBank_ = -1;
    int activeCat_ = -1;
    std::vector<int> bankSelection_;
    ODCategoryPtr currentCategory_;
    char catTag_ = 0;
    char bankTag_ = 0;
    const void* catTV_ = &catTag_;
    const void* bankTV_ = &bankTag_;
    NotificationCenter::Subscription editEnded_;
};

} // namespace ondrelle
