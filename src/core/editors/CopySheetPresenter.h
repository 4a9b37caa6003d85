#pragma once
#include "midi/GlobalPrefs.h"
#include "ui/UserInterface.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class Context;

/// The sheet that sets how Copy writes a patch list as text: which fields (four check boxes),
/// their order (the columns of a table without rows, ordered by dragging their headers), the
/// delimiter, quoting of names and whether the list's name comes first. It edits GlobalPrefs'
/// export bytes in place while it runs; OK stores the column order and saves them.
///
/// Export bytes: 0-3 the check boxes (name, program number, bank select, display), 4 list name
/// first, 5 quoted names, 6 delimiter (0 comma, 1 tab, 2 space), 11-15 the field codes in order.
class CopySheetPresenter final : public SheetPresenter {
public:
    /// One column of the field order table; its identifier is its field code.
    struct Column {
        int code = 0;
        std::string_view title;
    };
    /// Field codes 1-5 and their column titles.
    static constexpr std::array<std::string_view, 5> kColumnTitles = {"Name", "Patch Num", "BS 0", "BS 32",
                                                                      "Display"};
    static constexpr std::array<std::string_view, 3> kDelimiterTitles = {"Comma", "Tab", "Space"};

    /// Shows the export bytes: delimiter, quote and list name boxes, the four field boxes, and a
    /// column for each non-zero byte 11-15 in order.
    explicit CopySheetPresenter(Context& context);
    CopySheetPresenter(const CopySheetPresenter&) = delete;
    CopySheetPresenter& operator=(const CopySheetPresenter&) = delete;
    [[nodiscard]] std::string sheetKind() const override { return "CopySheetPresenter"; }

    /// Runs the sheet over the main window; true when OK ended it.
    bool run();

    [[nodiscard]] int delimiter() const { return bytes_[6]; }
    void setDelimiter(int index);
    [[nodiscard]] bool quoteName() const { return bytes_[5] != 0; }
    void setQuoteName(bool on);
    [[nodiscard]] bool bankName() const { return bytes_[4] != 0; }
    void setBankName(bool on);
    /// Check box tags: 0 name, 1 program number, 2 bank select (both columns), 3 display.
    [[nodiscard]] bool field(int tag) const;
    /// Sets the box; its column(s) are appended when checked (unless shown), removed when not.
    void setField(int tag, bool on);
    [[nodiscard]] const std::vector<Column>& columns() const { return columns_; }
    /// A header dragged from one place to another.
    void moveColumn(std::size_t from, std::size_t to);
    [[nodiscard]] bool dirty() const { return dirty_; }

    /// Confirms; when anything changed, bytes 11-15 become the column order and the settings are saved.
    void ok();
    /// Ends unconfirmed; changes already made stay in GlobalPrefs until the next save.
    void cancel() { valid_ = false; }
    [[nodiscard]] bool isValid() const { return valid_; }

private:
    void addColumn(int code);
    void removeColumn(int code);
    [[nodiscard]] bool hasColumn(int code) const;

    Context& context_;
    GlobalPrefs& prefs_;
    GlobalPrefs::ExportBytes& bytes_;
    std::vector<Column> columns_;
    bool valid_ = false;
    bool dirty_ = false;
};

} // namespace ondrelle
