#pragma once
#include "categories/ODCategory.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrelle {

class Context;
class CategoryState;
class UserInterface;

using ODCategoryPtr = std::shared_ptr<ODCategory>;

/// The store of bank categories, kept sorted by name without regard to case. It lives in
/// "Categories.plist" (a dictionary: category name -> array of bank names) in the folder of
/// OD_localAppSupportPath; the first start seeds it from the default list.
class ODCategories {
public:
    static constexpr const char* kFileName = "Categories.plist";

    /// A store on `folder` that falls back to the property list `defaultList` (none: no default
    /// list), keeping its edited mark in `state` (none: a store of its own, never written).
    /// Nothing is read until `loadFromFile`.
    ODCategories(std::filesystem::path folder, std::optional<std::string> defaultList,
                 CategoryState* state = nullptr);

    /// Marks the store edited (it is written at termination).
    void markEdited();

    [[nodiscard]] const std::vector<ODCategoryPtr>& categories() const { return categories_; }
    [[nodiscard]] std::size_t countOfCategories() const { return categories_.size(); }
    /// Null for an index past the end.
    [[nodiscard]] ODCategoryPtr objectInCategoriesAtIndex(std::size_t index) const;
    /// The row of the category, or -1.
    [[nodiscard]] int indexOfCategory(const ODCategory* category) const;
    void addCategory(const ODCategoryPtr& category);
    void removeObjectFromCategoriesAtIndex(std::size_t index);
    void replaceNameForCategoryAtIndexWithObject(std::size_t index, std::string name);
    /// By name without regard to case (equal names keep their order).
    void sortCategories();

    /// Makes sure the folder exists and is writable (alerting `ui` when not), then reads the user's
    /// file, or the default list when the file is missing or holds no category (and then writes
    /// the user's file at once). False when the folder is unusable or there is nothing to read.
    bool loadFromFile(UserInterface& ui);
    /// Writes the file when the store was edited: only categories with a name and at least one
    /// non-empty bank name, with all their bank names. The edited flag is cleared whatever the
    /// outcome; the result says whether the file was written.
    bool saveToFile();

    [[nodiscard]] std::filesystem::path filePath() const { return folder_ / kFileName; }

private:
    friend struct CategoryUndoStates;
    /// Categories from a property-list dictionary; false when the bytes hold none.
    bool readCategories(std::string_view bytes);

    /// The categories name this store / no longer name it.
    void adopt(ODCategory& category) { category.store_ = this; }
    void release(ODCategory& category) {
        if (category.store_ == this) category.store_ = nullptr;
    }

    std::filesystem::path folder_;
    std::optional<std::string> defaultList_;
    std::vector<ODCategoryPtr> categories_;
    CategoryState* state_ = nullptr;
};

/// The context's category state: the edited flag and the store once it loaded.
class CategoryState {
public:
    explicit CategoryState(Context& context)
        : context_(context) {}

    [[nodiscard]] bool edited() const { return edited_; }
    void setEdited(bool edited) { edited_ = edited; }

    /// The loaded store, or null (nothing is made here).
    [[nodiscard]] ODCategories* store() const { return store_.get(); }
    /// The loaded store, made and loaded when there is none yet; null when loading fails.
    ODCategories* catStore();
    /// Termination: the loaded store writes itself when edited.
    void applicationWillTerminate();

    /// The default list the next load falls back to, instead of the application's resource
    /// (none: no default list). For tests and for installations with a list of their own.
    void setDefaultList(std::optional<std::string> list) { defaultList_ = std::move(list); }

private:
    Context& context_;
    bool edited_ = false;
    std::unique_ptr<ODCategories> store_;
    std::optional<std::optional<std::string>> defaultList_;
};

} // namespace ondrelle
