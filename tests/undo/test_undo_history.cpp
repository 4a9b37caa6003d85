// The history itself: commands, names, the limit, the saved point, joined transactions.
#include "undo/UndoHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ondrelle::undo {
namespace {

// One recorded int: what a model object's record does, on the smallest scale.
class IntChange final : public Change {
public:
    // Copies the current value, so it must be constructed before the new one is assigned.
    explicit IntChange(int& v)
        : target_(v)
        , saved_(v) {}
    // One operation serves both directions: with target 10 and saved 1, the first swap undoes to 1
    // and the next redoes to 10.
    void swap() override { std::swap(target_, saved_); }
    [[nodiscard]] std::size_t bytes() const override { return sizeof(*this); }

private:
    // Held by reference, so the int must still exist whenever an undo or redo reaches this change.
    int& target_;
    int saved_;
};

// Records the old value ahead of the write, and just on the first touch within an edit. With no
// open recorder the value is still assigned but cannot be undone.
void set(int& v, int value) {
    if (Recorder* r = Recorder::open(); r && r->firstTouch(&v)) r->add(std::make_unique<IntChange>(v));
    v = value;
}

TEST(UndoHistory, CommandsUndoAndRedoInOrderWithTheirNames) {
    UndoHistory h;
    int a = 1, b = 2;
    EXPECT_EQ(h.undoTitle(), "Undo");
    EXPECT_FALSE(h.undo());
    {
        Transaction t(&h, "Set A");
        set(a, 10);
        set(a, 11); // a second change of the same value in one edit keeps the first record
    }
    {
        Transaction t(&h, "Set Both");
        set(a, 20);
        set(b, 30);
    }
    EXPECT_EQ(h.count(), 2u);
    EXPECT_EQ(h.undoTitle(), "Undo Set Both");
    // Reverts both ints in one step: a goes from 20 to 11, the value when "Set Both" began, and b
    // from 30 to 2.
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(h.redoTitle(), "Redo Set Both");
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(h.canUndo());
    ASSERT_TRUE(h.redo());
    ASSERT_TRUE(h.redo());
    EXPECT_EQ(a, 20);
    EXPECT_EQ(b, 30);
    EXPECT_FALSE(h.redo());
}

TEST(UndoHistory, AnEditThatChangedNothingIsNoCommandAndANestedOneJoinsItsOuter) {
    UndoHistory h;
    int a = 0;
    { Transaction t(&h, "Nothing"); }
    EXPECT_EQ(h.count(), 0u);
    {
        Transaction outer(&h, "Paste");
        set(a, 1);
        {
            Transaction inner(&h, "Import");
            set(a, 2);
        }
        // The name is replaced while the outer transaction is still open; the inner name "Import"
        // is not used.
        outer.setName(countedName("Paste", 1000, "Name", "Names"));
    }
    EXPECT_EQ(h.count(), 1u);
    EXPECT_EQ(h.undoName(), "Paste 1,000 Names");
    h.undo();
    EXPECT_EQ(a, 0);
    // Nothing is recorded while undoing, nor without a history.
    EXPECT_EQ(Recorder::open(), nullptr);
    {
        Transaction none(nullptr, "No history");
        EXPECT_FALSE(none.recording());
    }
}

TEST(UndoHistory, ANewEditEndsTheRedoBranchAndTheLimitDropsTheOldest) {
    UndoHistory h;
    h.setLimit(3);
    int a = 0;
    // Five edits with a limit of 3 leave steps 3, 4 and 5, so three undos take a from 5 to 2.
    for (int i = 1; i <= 5; ++i) {
        Transaction t(&h, "Step " + std::to_string(i));
        set(a, i);
    }
    EXPECT_EQ(h.count(), 3u);
    EXPECT_EQ(h.undoName(), "Step 5");
    h.undo();
    h.undo();
    h.undo();
    EXPECT_EQ(a, 2) << "steps 1 and 2 are beyond the limit";
    EXPECT_FALSE(h.undo());
    // Brings back step 3. The edit that follows discards steps 4 and 5, leaving "Step 3" and
    // "Other".
    h.redo();
    {
        Transaction t(&h, "Other");
        set(a, 99);
    }
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.count(), 2u);
    // Lowering the limit trims at once, from the oldest end.
    h.setLimit(1);
    EXPECT_EQ(h.count(), 1u);
    EXPECT_EQ(h.undoName(), "Other");
}

TEST(UndoHistory, TheSavedPointFollowsUndoRedoAndIsLostToEditsPastIt) {
    UndoHistory h;
    int changes = 0;
    h.setChangedHandler([&] { ++changes; });
    int a = 0;
    EXPECT_TRUE(h.atSavedPoint());
    {
        Transaction t(&h, "One");
        set(a, 1);
    }
    EXPECT_FALSE(h.atSavedPoint());
    // The saved state is a == 1, with "One" applied.
    h.markSaved();
    {
        Transaction t(&h, "Two");
        set(a, 2);
    }
    h.undo();
    EXPECT_TRUE(h.atSavedPoint());
    h.undo();
    EXPECT_FALSE(h.atSavedPoint());
    h.redo();
    EXPECT_TRUE(h.atSavedPoint());
    // Steps back before "One", so the next edit discards the branch holding the saved state.
    // Undoing "Three" then returns to a == 0, which was never saved.
    h.undo();
    {
        Transaction t(&h, "Three");
        set(a, 3);
    }
    h.undo();
    EXPECT_FALSE(h.atSavedPoint()) << "the saved state was in the dropped branch";
    h.markSaved();
    h.forgetSavedPoint();
    EXPECT_FALSE(h.atSavedPoint());
    // A lower bound, so the test does not fix the exact number of notifications.
    EXPECT_GT(changes, 8);
}

// A count of 1 takes the singular and omits the number; 0 takes the plural. Digits are grouped in
// threes.
TEST(UndoHistory, CountedNames) {
    EXPECT_EQ(countedName("Delete", 1, "Bank", "Banks"), "Delete Bank");
    EXPECT_EQ(countedName("Delete", 3, "Bank", "Banks"), "Delete 3 Banks");
    EXPECT_EQ(countedName("Paste", 1000, "Name", "Names"), "Paste 1,000 Names");
    EXPECT_EQ(countedName("Paste", 1234567, "Name", "Names"), "Paste 1,234,567 Names");
    EXPECT_EQ(countedName("Paste", 0, "Name", "Names"), "Paste 0 Names");
}

} // namespace
} // namespace ondrelle::undo
