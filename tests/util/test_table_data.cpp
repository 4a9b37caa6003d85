/*
 * Exercises a table of values with named or unnamed columns, then the helpers that treat a vector
 * as a movable list or a stack. Cell reads and writes go to the table's active row, which adding,
 * activating and removing rows all change, so the calls in each test depend on those before them.
 * Positions or names that do not exist are expected to leave the data alone and to give null,
 * empty or zero results.
 */
#include "util/ArrayHelpers.h"
#include "util/TableData.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ondrelle;

TEST(TableDataTest, NamedColumnsPlaceholdersAndTypedAccess) {
    TableData t = TableData::cols({"type", "name", "count"});
    EXPECT_EQ(t.cols(), 3);
    EXPECT_EQ(t.fieldIndex("name"), 1);
    EXPECT_EQ(t.fieldIndex("nope"), -1);
    // A new row becomes the active one and its cells start as "~", so the calls below need no
    // activateRow.
    t.addRow();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(t.objectForCol(c), Value("~"));
    t.setObjectForField("Bank", "type");
    t.setIntForField(12, "count");
    // 4000000000 does not fit a signed 32-bit int (at most 2147483647), so the unsigned accessors
    // must not pass through one.
    t.setUInt32ForField(4000000000u, "name");
    EXPECT_EQ(t.objectForField("type"), Value("Bank"));
    EXPECT_EQ(t.intForField("count"), 12);
    EXPECT_EQ(t.UInt32ForField("name"), 4000000000u);
    t.setSInt32ForField(-7, "name");
    EXPECT_EQ(t.SInt32ForField("name"), -7);
    t.setBoolForCol(true, 0);
    EXPECT_TRUE(t.boolForField("type"));
    // Writes outside the table change nothing, reads give null.
    t.setObjectForField("x", "nope");
    // Column 3 is one past the last; the write must not widen the row, which the size check below
    // confirms.
    t.setObjectForCol("x", 3);
    EXPECT_EQ(t.colsForRow(0).size(), 3u);
    EXPECT_TRUE(t.objectForCol(5).isNull());
    EXPECT_TRUE(t.colsForRow(4).empty());
}

TEST(TableDataTest, RowsColumnsWalkAndDescription) {
    TableData t = TableData::cols({"a", "b"});
    t.addRows(3);
    EXPECT_EQ(t.activeRow(), 2);
    for (int r = 0; r < 3; ++r) {
        t.activateRow(r);
        t.setIntForCol(r * 10, 0);
    }
    t.removeRowAtIndex(t.rowCount()); // outside: unchanged
    t.removeRowAtIndex(-1);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.col("a"), (Value::Array{Value(0), Value(10), Value(20)}));
    // Row 2, the active one, moves up to index 1, and the active index follows so that it still
    // names an existing row.
    t.removeRowAtIndex(1);
    EXPECT_EQ(t.col("a"), (Value::Array{Value(0), Value(20)}));
    EXPECT_EQ(t.activeRow(), 1);

    // loopField starts a walk down one column and next hands out a cell per call. After the last
    // cell next keeps returning an empty result, and a walk over an unknown field ends at once.
    t.loopField("a");
    EXPECT_EQ(t.next(), Value(0));
    EXPECT_EQ(t.next(), Value(20));
    EXPECT_FALSE(t.next());
    EXPECT_FALSE(t.next());
    t.loopField("missing");
    EXPECT_FALSE(t.next());

    EXPECT_EQ(t.description(), "\r\rRow: 0\r\ta: 0\r\tb: ~\r\rRow: 1\r\ta: 20\r\tb: ~\r\r");
    t.removeAll();
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(t.description(), "\r\r");
    // Columns made by count alone have no names, so a name lookup gives -1 while access by
    // position works.
    TableData d = TableData::dimC(2);
    d.addRow();
    EXPECT_EQ(d.colsForRow(0), (Value::Array{Value("~"), Value("~")}));
    EXPECT_EQ(d.fieldIndex("a"), -1);
}

TEST(ArrayHelpersTest, MoveAndIndexSet) {
    std::vector<int> v{1, 2, 3, 4};
    // The target index counts after the removal: taking 1 out leaves {2, 3, 4}, and inserting at 2
    // gives {2, 3, 1, 4}.
    moveObjectToIndex(v, 1, 2);
    EXPECT_EQ(v, (std::vector<int>{2, 3, 1, 4}));
    moveObjectToIndex(v, 4, 0);
    EXPECT_EQ(v, (std::vector<int>{4, 2, 3, 1}));
    moveObjectToIndex(v, 2, 4); // index equal to the count: nothing
    moveObjectToIndex(v, 9, 0); // not in the array: nothing
    EXPECT_EQ(v, (std::vector<int>{4, 2, 3, 1}));

    // Shared objects move by identity.
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(1);
    std::vector<std::shared_ptr<int>> ptrs{a, b};
    moveObjectToIndex(ptrs, b, 0);
    // Both pointers refer to an int of 1, so comparing the pointed-to values could not tell a from
    // b.
    EXPECT_EQ(ptrs[0], b);

    // Results follow ascending index order, not the order written: index 0 gives 4, index 3 gives
    // 1, and 9 is skipped as out of range.
    EXPECT_EQ(objectsAtIndexSet(v, {3, 0, 9}), (std::vector<int>{4, 1}));
    EXPECT_TRUE(objectsAtIndexSet(v, {}).empty());
    EXPECT_TRUE(objectsAtIndexSet(std::vector<int>{}, {0}).empty());
}

TEST(ArrayHelpersTest, StackView) {
    std::vector<std::string> stack;
    EXPECT_FALSE(pop(stack));
    EXPECT_TRUE(stack.empty());
    push(stack, std::string("x"));
    pushIntAsString(stack, -12);
    EXPECT_EQ(intAtIndex(stack, 1), -12);
    // "x" is no number and reads as 0, the same answer as an index past the end, so callers cannot
    // tell the two apart.
    EXPECT_EQ(intAtIndex(stack, 0), 0);
    EXPECT_EQ(intAtIndex(stack, 7), 0);
    EXPECT_EQ(pop(stack), "-12");
    EXPECT_EQ(stack, (std::vector<std::string>{"x"}));
    std::vector<Value> values;
    pushIntAsString(values, 5);
    EXPECT_EQ(intAtIndex(values, 0), 5);
}
