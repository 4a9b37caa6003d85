#pragma once
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ondrelle {

class ODCategories;

/// One bank category: a named list of bank names (pianos, strings, drums...) that can be added to
/// a device as user banks. Every change marks the category store holding it edited, so it is
/// written at termination.
class ODCategory : public std::enable_shared_from_this<ODCategory> {
public:
    ODCategory() = default;
    /// The names are copied as given (sorting is the caller's step, after editing).
    ODCategory(std::string name, std::vector<std::string> banks);

    [[nodiscard]] const std::string& name() const { return name_; }
    /// Ignores an equal value.
    void setName(std::string name);

    [[nodiscard]] const std::vector<std::string>& banks() const { return banks_; }
    void setBanks(std::vector<std::string> banks);
    [[nodiscard]] std::size_t countOfBanks() const { return banks_.size(); }
    /// "" for an index past the end.
    [[nodiscard]] const std::string& objectInBanksAtIndex(std::size_t index) const;
    void addBank(std::string bank);
    /// The indexed changes ignore an index past the end.
    void removeObjectFromBanksAtIndex(std::size_t index);
    void removeBanksAtIndexes(const std::set<std::size_t>& indexes);
    void replaceObjectInBanksAtIndexWithObject(std::size_t index, std::string bank);
    /// Sorts the names without regard to case (equal names keep their order).
    void sortBanks();

    /// Whether the category is worth writing: a name and at least one non-empty bank name.
    [[nodiscard]] bool isWorthSaving() const;

    /// The store holding the category (set and cleared by the store); not owned.
    [[nodiscard]] ODCategories* store() const { return store_; }

private:
    friend struct CategoryUndoStates;
    friend class ODCategories;
    void markEdited() const;
    std::vector<std::string> banks_;
    std::string name_;
    ODCategories* store_ = nullptr;
};

} // namespace ondrelle
