#pragma once
#include "util/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

/// A table of rows with (optionally named) columns, used to hand table contents and parameters
/// between presenters. Row-level access goes through the active row; a new row holds "~" in every
/// column. Access outside the table reads a null value and writes nothing.
class TableData {
public:
    TableData() = default;
    /// A table with one column per name.
    [[nodiscard]] static TableData cols(std::vector<std::string> names);
    /// A table with `count` unnamed columns.
    [[nodiscard]] static TableData dimC(int count);

    void initCols(int count);
    void setFieldNames(std::vector<std::string> names);
    [[nodiscard]] const std::vector<std::string>& fields() const { return fields_; }
    [[nodiscard]] int cols() const { return cols_; }

    /// Appends a row of placeholders and makes it the active row.
    void addRow();
    void addRows(int count);
    [[nodiscard]] int rowCount() const { return static_cast<int>(rows_.size()); }
    void activateRow(int index);
    [[nodiscard]] int activeRow() const { return activeRow_; }
    /// The row's values; empty for an index outside the table.
    [[nodiscard]] const Value::Array& colsForRow(int index) const;
    void removeAll();
    /// Does nothing for an index outside 0 to rowCount - 1.
    void removeRowAtIndex(int index);

    /// The column of that name, -1 when there is none.
    [[nodiscard]] int fieldIndex(std::string_view name) const;

    void setObjectForCol(Value object, int col);
    void setIntForCol(std::int64_t v, int col) { setObjectForCol(Value(v), col); }
    void setBoolForCol(bool v, int col) { setObjectForCol(Value(v), col); }
    [[nodiscard]] Value objectForCol(int col) const;
    [[nodiscard]] std::int64_t intForCol(int col) const { return objectForCol(col).toInt(); }
    [[nodiscard]] bool boolForCol(int col) const { return objectForCol(col).toBool(); }

    void setObjectForField(Value object, std::string_view name) {
        setObjectForCol(std::move(object), fieldIndex(name));
    }
    void setIntForField(std::int64_t v, std::string_view name) { setObjectForField(Value(v), name); }
    void setBoolForField(bool v, std::string_view name) { setObjectForField(Value(v), name); }
    void setSInt32ForField(std::int32_t v, std::string_view name) { setObjectForField(Value(v), name); }
    void setUInt32ForField(std::uint32_t v, std::string_view name) { setObjectForField(Value(v), name); }
    [[nodiscard]] Value objectForField(std::string_view name) const { return objectForCol(fieldIndex(name)); }
    [[nodiscard]] std::int64_t intForField(std::string_view name) const {
        return objectForField(name).toInt();
    }
    [[nodiscard]] bool boolForField(std::string_view name) const { return objectForField(name).toBool(); }
    [[nodiscard]] std::int32_t SInt32ForField(std::string_view name) const {
        return static_cast<std::int32_t>(objectForField(name).toInt());
    }
    [[nodiscard]] std::uint32_t UInt32ForField(std::string_view name) const {
        return static_cast<std::uint32_t>(objectForField(name).toInt());
    }

    /// The column's values over all rows (empty for an unknown name).
    [[nodiscard]] Value::Array col(std::string_view name) const;
    /// Starts a walk over a column's values; `next` gives them one by one, then nothing (which ends
    /// the walk).
    void loopField(std::string_view name);
    [[nodiscard]] std::optional<Value> next();

    /// "\r\r", then per row "Row: n\r", one "\tname: value\r" per column, and "\r".
    [[nodiscard]] std::string description() const;

private:
    std::vector<Value::Array> rows_;
    int activeRow_ = -1;
    std::vector<std::string> fields_;
    int cols_ = 0;
    int loop_ = -1;
    int loopCol_ = -1;

    [[nodiscard]] Value* cell(int col);
};

} // namespace ondrelle
