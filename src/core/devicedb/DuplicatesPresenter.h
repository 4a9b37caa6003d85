#pragma once
#include "devicedb/ODDeviceDB.h"

#include <functional>
#include <string>
#include <vector>

namespace ondrelle {

/// The list of entries that occur twice in one middev file, so the user can mend the file by
/// hand: selecting a row puts its path on the clipboard and opens the file in a text editor.
class DuplicatesPresenter {
public:
    /// What selecting a row does; the front end supplies both.
    struct Actions {
        std::function<void(const std::string&)> copyToPasteboard;
        std::function<void(const std::string&)> openInTextEditor;
    };

    DuplicatesPresenter(const ODDeviceDB& db, Actions actions);

    [[nodiscard]] static constexpr const char* title() { return "Duplicate Middev Entries"; }
    [[nodiscard]] static constexpr const char* frameName() { return "ODDW"; }
    /// The table's columns, in column order (the view's section numbers).
    enum Column : int { kPathColumn, kMfgColumn, kModelColumn };
    /// Column identifiers in column order, which are also the keys of a duplicate record.
    [[nodiscard]] static std::vector<std::string> columns() { return {"path", "mfg", "model"}; }

    [[nodiscard]] std::size_t numberOfRows() const { return rows_.size(); }
    /// The cell text, or empty outside the table.
    [[nodiscard]] std::string objectValue(const std::string& column, std::size_t row) const;
    void selectRow(std::size_t row);
    void selectEntryToUse() {}

private:
    std::vector<DuplicateEntry> rows_;
    Actions actions_;
};

} // namespace ondrelle
