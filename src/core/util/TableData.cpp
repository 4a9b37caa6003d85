/*
 * Keeps rows of values and reads or writes single cells through one active row. The cell accessors
 * resolve their target through `cell`, so a missing row, a bad index or an unknown field name ends
 * in the same null pointer: the write is dropped, the read gives a null value. The column count
 * shapes only rows added later, so it has to be set before `addRow`. A separate loop position
 * walks one column without touching the active row.
 */
#include "util/TableData.h"

#include <cstdio>

namespace ondrelle {
namespace {
const Value kPlaceholder("~");

std::string describe(const Value& v) {
    switch (v.type()) {
    case Value::Type::String:
        return v.toString();
    case Value::Type::Bool:
        return v.toBool() ? "1" : "0";
    case Value::Type::Integer:
        return std::to_string(v.toInt());
    case Value::Type::Real: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", v.toReal());
        return buf;
    }
    case Value::Type::Null:
        return "(null)";
    // Types without a case of their own, such as arrays and dictionaries, are printed as a whole
    // XML property list.
    default:
        return plist::toXml(v);
    }
}
} // namespace

TableData TableData::cols(std::vector<std::string> names) {
    TableData t;
    t.initCols(static_cast<int>(names.size()));
    t.setFieldNames(std::move(names));
    return t;
}

TableData TableData::dimC(int count) {
    TableData t;
    t.initCols(count);
    return t;
}

void TableData::initCols(int count) {
    cols_ = count > 0 ? count : 0;
}

void TableData::setFieldNames(std::vector<std::string> names) {
    fields_ = std::move(names);
}

void TableData::addRow() {
    rows_.emplace_back(static_cast<std::size_t>(cols_), kPlaceholder);
    activeRow_ = rowCount() - 1;
}

void TableData::addRows(int count) {
    for (int i = 0; i < count; ++i)
        addRow();
}

void TableData::activateRow(int index) {
    if (index >= 0 && index < rowCount()) activeRow_ = index;
}

const Value::Array& TableData::colsForRow(int index) const {
    // The result is a reference, so the empty row must outlive the call.
    static const Value::Array empty;
    if (index < 0 || index >= rowCount()) return empty;
    return rows_[static_cast<std::size_t>(index)];
}

void TableData::removeAll() {
    rows_.clear();
    activeRow_ = -1;
    loop_ = -1;
}

void TableData::removeRowAtIndex(int index) {
    if (index < 0 || index >= rowCount()) return;
    rows_.erase(rows_.begin() + index);
    // Removing the last row while it is active moves the active row back by one; an emptied table
    // ends at -1, meaning no row.
    if (activeRow_ >= rowCount()) activeRow_ = rowCount() - 1;
}

int TableData::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == name) return static_cast<int>(i);
    return -1;
}

Value* TableData::cell(int col) {
    if (activeRow_ < 0 || activeRow_ >= rowCount()) return nullptr;
    auto& row = rows_[static_cast<std::size_t>(activeRow_)];
    // The limit is the row's own size, not `cols_`, because `initCols` does not resize existing
    // rows. The -1 that `fieldIndex` gives for an unknown name stops here too.
    if (col < 0 || col >= static_cast<int>(row.size())) return nullptr;
    return &row[static_cast<std::size_t>(col)];
}

void TableData::setObjectForCol(Value object, int col) {
    if (Value* c = cell(col)) *c = std::move(object);
}

Value TableData::objectForCol(int col) const {
    // The cast only lets this const reader share `cell`; nothing is written through the pointer.
    const Value* c = const_cast<TableData*>(this)->cell(col);
    return c ? *c : Value();
}

Value::Array TableData::col(std::string_view name) const {
    Value::Array out;
    const int c = fieldIndex(name);
    if (c < 0) return out;
    for (const auto& row : rows_)
        if (c < static_cast<int>(row.size())) out.push_back(row[static_cast<std::size_t>(c)]);
    return out;
}

void TableData::loopField(std::string_view name) {
    loopCol_ = fieldIndex(name);
    loop_ = loopCol_ < 0 ? -1 : 0;
}

std::optional<Value> TableData::next() {
    // With two rows `loop_` runs 0, 1, 2; the call that meets 2 resets it to -1, and later calls
    // give nothing until `loopField` starts again.
    if (loop_ < 0 || loop_ >= rowCount()) {
        loop_ = -1;
        return std::nullopt;
    }
    const auto& row = rows_[static_cast<std::size_t>(loop_++)];
    // A row too short for the column ends the walk, whereas `col` skips such a row and goes on.
    if (loopCol_ >= static_cast<int>(row.size())) {
        loop_ = -1;
        return std::nullopt;
    }
    return row[static_cast<std::size_t>(loopCol_)];
}

std::string TableData::description() const {
    std::string out = "\r\r";
    for (int r = 0; r < rowCount(); ++r) {
        out += "Row: " + std::to_string(r) + "\r";
        const auto& row = rows_[static_cast<std::size_t>(r)];
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string name = c < fields_.size() ? fields_[c] : std::string("(null)");
            out += "\t" + name + ": " + describe(row[c]) + "\r";
        }
        out += "\r";
    }
    return out;
}

} // namespace ondrelle
