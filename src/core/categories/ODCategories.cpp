/*
 * Holds the list of bank categories and moves it between memory and a property-list file.
 * CategoryState makes the store on first request, keeps it only if loading succeeds, and holds the
 * edited flag that markEdited sets and saveToFile checks. Adding, removing and sorting first
 * record the list for undo, then change it, then set the flag. Loading goes through addCategory
 * and so sets the flag too, which is why loadFromFile settles its value at the end.
 */
#include "categories/ODCategories.h"

#include "categories/CategoryUndo.h"
#include "ui/Context.h"
#include "ui/ODHelpers.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/Resources.h"
#include "util/SettingsKeys.h"
#include "util/Unicode.h"
#include "util/Value.h"

#include <algorithm>

namespace ondrelle {
namespace {

bool lessWithoutCase(const std::string& a, const std::string& b) {
    return caseInsensitiveCompare(a, b) < 0;
}

} // namespace

ODCategories::ODCategories(std::filesystem::path folder, std::optional<std::string> defaultList,
                           CategoryState* state)
    : folder_(std::move(folder))
    , defaultList_(std::move(defaultList))
    , state_(state) {}

void ODCategories::markEdited() {
    if (state_) state_->setEdited(true);
}

ODCategoryPtr ODCategories::objectInCategoriesAtIndex(std::size_t index) const {
    return index < categories_.size() ? categories_[index] : nullptr;
}

int ODCategories::indexOfCategory(const ODCategory* category) const {
    for (std::size_t i = 0; i < categories_.size(); ++i)
        if (categories_[i].get() == category) return static_cast<int>(i);
    return -1;
}

void ODCategories::addCategory(const ODCategoryPtr& category) {
    // Null is refused here, so the loops over the list can use each entry unchecked.
    if (!category) return;
    CategoryUndo::touch(*this);
    categories_.push_back(category);
    adopt(*category);
    markEdited();
}

void ODCategories::removeObjectFromCategoriesAtIndex(std::size_t index) {
    if (index >= categories_.size()) return;
    CategoryUndo::touch(*this);
    // An undo record or the presenter may keep the category alive after the erase, so its link to
    // this store is cut first.
    release(*categories_[index]);
    categories_.erase(categories_.begin() + static_cast<std::ptrdiff_t>(index));
    markEdited();
}

void ODCategories::replaceNameForCategoryAtIndexWithObject(std::size_t index, std::string name) {
    if (index < categories_.size()) categories_[index]->setName(std::move(name));
}

void ODCategories::sortCategories() {
    CategoryUndo::touch(*this);
    std::stable_sort(
        categories_.begin(), categories_.end(),
        [](const ODCategoryPtr& a, const ODCategoryPtr& b) { return lessWithoutCase(a->name(), b->name()); });
    markEdited();
}

bool ODCategories::readCategories(std::string_view bytes) {
    const auto root = plist::parse(bytes);
    if (!root || !root->isDict()) return false;
    std::vector<std::string> names;
    // Entries that are not arrays are skipped, which lets the loop below call asArray without a
    // check.
    for (const auto& [name, banks] : root->asDict())
        if (banks.isArray()) names.push_back(name);
    // A dictionary without a usable entry counts as no list, so the caller falls back to the
    // default.
    if (names.empty()) return false;
    // addCategory appends, so sorting the names first leaves the whole list in order.
    std::stable_sort(names.begin(), names.end(), lessWithoutCase);
    for (const auto& name : names) {
        std::vector<std::string> banks;
        for (const auto& b : root->find(name)->asArray())
            if (b.isString()) banks.push_back(b.toString());
        std::stable_sort(banks.begin(), banks.end(), lessWithoutCase);
        addCategory(std::make_shared<ODCategory>(name, std::move(banks)));
    }
    return true;
}

bool ODCategories::loadFromFile(UserInterface& ui) {
    if (!ODHelpers::makeWriteableDirectory(folder_, ui)) return false;
    categories_.clear();
    const auto path = filePath();
    std::error_code ec;
    if (const auto bytes = readFileBytes(path)) {
        if (readCategories(*bytes)) {
            // Reading is not an edit: nothing to write back at termination.
            if (state_) state_->setEdited(false);
            return true;
        }
        // Only bytes that do not parse are set aside. An empty file, or a valid list without
        // categories, is simply replaced by the defaults.
        if (!bytes->empty() && !plist::parse(*bytes)) {
            // Seeding would write over the damaged file; keep it for the user instead.
            auto aside = path;
            aside += ".damaged";
            std::filesystem::rename(path, aside, ec);
            ODLog("Categories.plist is not a property list; kept as " + aside.string());
        }
    }
    if (!defaultList_ || !readCategories(*defaultList_)) {
        ODLog("no bank categories: neither " + path.string() + " nor a default list");
        categories_.clear();
        return false;
    }
    // The mark must come before the save, which returns at once when the flag is clear. A failed
    // write does not fail the load: the store is usable in memory.
    markEdited();
    saveToFile();
    return true;
}

bool ODCategories::saveToFile() {
    if (!state_ || !state_->edited()) return false;
    Value root{Value::Dict{}};
    for (const auto& c : categories_) {
        if (!c->isWorthSaving()) continue;
        // Two categories of one name share the file's entry: the second adds the names the
        // first lacks rather than replacing them.
        Value::Array& banks = root.dict()[c->name()].array();
        // After {"A", "B"}, a second category of the same name with {"B", "C"} adds just "C".
        // Empty names are added each time, even when repeated.
        for (const auto& b : c->banks())
            if (std::find(banks.begin(), banks.end(), Value(b)) == banks.end() || b.empty())
                banks.emplace_back(b);
    }
    state_->setEdited(false);
    const bool written = writeFileAtomically(filePath(), plist::toXml(root));
    if (!written) ODLog("could not write " + filePath().string());
    return written;
}

ODCategories* CategoryState::catStore() {
    if (store_) return store_.get();
    std::optional<std::string> defaults;
    // The outer optional tells whether a list was set at all. One set to none leaves defaults
    // empty and does not fall through to the resource.
    if (defaultList_) {
        defaults = *defaultList_;
    } else if (const auto bytes = resource("Categories.plist")) {
        defaults = std::string(*bytes);
    }
    const std::string folder = expandTilde(context_.settings().stringForKey(keys::localAppSupportPath));
    auto store = std::make_unique<ODCategories>(folder, std::move(defaults), this);
    // On failure the new store is destroyed and store_ stays null, so the next call tries to load
    // again. An empty folder is rejected before loadFromFile touches the disk.
    if (folder.empty() || !store->loadFromFile(context_.ui())) return nullptr;
    store_ = std::move(store);
    return store_.get();
}

void CategoryState::applicationWillTerminate() {
    // Without a loaded store there is nothing to write, and none is made just to quit.
    if (store_) store_->saveToFile();
}

} // namespace ondrelle
