/*
 * Records categories and their store before an edit so that undo can put them back. Each touch
 * copies the object's fields into a change held by the open recorder, once per object, and does
 * nothing when no recorder is open. swap exchanges that copy with the live fields, so the same
 * change serves undo and redo. Callers must touch before they modify, or the copy would hold the
 * new state.
 */
#include "categories/CategoryUndo.h"

#include "categories/ODCategories.h"
#include "categories/ODCategory.h"

#include <memory>
#include <utility>

namespace ondrelle {

namespace {
std::size_t heap(const std::string& s) {
    // A capacity up to 15 is taken to fit inside the string object, which sizeof already counts.
    return s.capacity() > 15 ? s.capacity() : 0;
}
} // namespace

struct CategoryUndoStates {
    class Category final : public undo::Change {
    public:
        Category(std::shared_ptr<ODCategory> keep, ODCategory& c)
            : keep_(std::move(keep))
            , category_(c)
            , name_(c.name_)
            , banks_(c.banks_) {}
        void swap() override {
            std::swap(name_, category_.name_);
            std::swap(banks_, category_.banks_);
        }
        [[nodiscard]] std::size_t bytes() const override {
            std::size_t n = sizeof(*this) + heap(name_) + banks_.capacity() * sizeof(std::string);
            for (const auto& b : banks_)
                n += heap(b);
            return n;
        }

    private:
        // Keeps the category alive for the reference below, even after the store has dropped it.
        std::shared_ptr<ODCategory> keep_;
        ODCategory& category_;
        std::string name_;
        std::vector<std::string> banks_;
    };

    // The store outlives the editors whose histories refer to it.
    class Store final : public undo::Change {
    public:
        explicit Store(ODCategories& s)
            : store_(s)
            , categories_(s.categories_) {}
        void swap() override {
            // Releasing the old list before adopting the new one leaves a category found in both
            // with its store set, and one found only in the old list with none.
            for (const auto& c : store_.categories_)
                store_.release(*c);
            std::swap(categories_, store_.categories_);
            for (const auto& c : store_.categories_)
                store_.adopt(*c);
        }
        [[nodiscard]] std::size_t bytes() const override {
            // Counts the pointers only, not the categories they share.
            return sizeof(*this) + categories_.capacity() * sizeof(ODCategoryPtr);
        }

    private:
        ODCategories& store_;
        std::vector<ODCategoryPtr> categories_;
    };
};

void CategoryUndo::touch(ODCategory& category) {
    undo::Recorder* r = undo::Recorder::open();
    if (!r) return;
    // A category made in this edit has nothing from before to record.
    auto keep = category.weak_from_this().lock();
    if (keep && r->firstTouch(&category))
        r->add(std::make_unique<CategoryUndoStates::Category>(std::move(keep), category));
}

void CategoryUndo::touch(ODCategories& store) {
    undo::Recorder* r = undo::Recorder::open();
    if (r && r->firstTouch(&store)) r->add(std::make_unique<CategoryUndoStates::Store>(store));
}

} // namespace ondrelle
