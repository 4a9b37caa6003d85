/*
 * Edits the export settings behind the Copy sheet. The setters write straight into the bytes held
 * by GlobalPrefs, while the column order lives in columns_ until ok() writes it back and saves.
 * The constructor fills columns_ from bytes 11 to 15, and setField() keeps it in step with the
 * check boxes. dirty_ records whether ok() has anything to store.
 */
#include "editors/CopySheetPresenter.h"

#include "ui/Context.h"

#include <algorithm>

namespace ondrelle {

namespace {
/// The field codes a check box stands for.
std::vector<int> codesOfTag(int tag) {
    switch (tag) {
    case 0:
        return {1};
    case 1:
        return {2};
    case 2:
        // One box stands for two columns, so checking it appends both; they can then be moved
        // apart.
        return {3, 4};
    case 3:
        return {5};
    default:
        return {};
    }
}
} // namespace

CopySheetPresenter::CopySheetPresenter(Context& context)
    : context_(context)
    , prefs_(context.instance<GlobalPrefs>())
    , bytes_(prefs_.exportArr()) {
    // Zero bytes are skipped and addColumn() drops repeats and unknown codes, so 3, 0, 1, 3, 9
    // shows columns 3 and 1.
    for (int i = 11; i <= 15; ++i)
        if (const int code = bytes_[std::size_t(i)]; code != 0) addColumn(code);
    dirty_ = false;
}

bool CopySheetPresenter::run() {
    valid_ = false;
    // ok() sets valid_ while the sheet runs; a false result from runSheet() overrides it.
    if (!context_.ui().runSheet(*this)) valid_ = false;
    return valid_;
}

void CopySheetPresenter::setDelimiter(int index) {
    if (index < 0 || index >= int(kDelimiterTitles.size())) return;
    bytes_[6] = std::uint8_t(index);
    dirty_ = true;
}

void CopySheetPresenter::setQuoteName(bool on) {
    bytes_[5] = on ? 1 : 0;
    dirty_ = true;
}

void CopySheetPresenter::setBankName(bool on) {
    bytes_[4] = on ? 1 : 0;
    dirty_ = true;
}

bool CopySheetPresenter::field(int tag) const {
    return tag >= 0 && tag <= 3 && bytes_[std::size_t(tag)] != 0;
}

void CopySheetPresenter::setField(int tag, bool on) {
    if (tag < 0 || tag > 3) return;
    bytes_[std::size_t(tag)] = on ? 1 : 0;
    for (int code : codesOfTag(tag)) {
        if (on)
            addColumn(code);
        else
            removeColumn(code);
    }
    dirty_ = true;
}

void CopySheetPresenter::moveColumn(std::size_t from, std::size_t to) {
    if (from >= columns_.size() || to >= columns_.size() || from == to) return;
    Column c = columns_[from];
    columns_.erase(columns_.begin() + std::ptrdiff_t(from));
    // to is the final position, counted after the removal: moving 0 to 2 in A B C D gives B C A D.
    columns_.insert(columns_.begin() + std::ptrdiff_t(to), c);
    dirty_ = true;
}

void CopySheetPresenter::ok() {
    valid_ = true;
    if (!dirty_) return;
    // All five bytes are cleared first so that a shorter order leaves no old codes behind: columns
    // 5 and 1 become 5, 1, 0, 0, 0.
    for (int i = 11; i <= 15; ++i)
        bytes_[std::size_t(i)] = 0;
    for (std::size_t i = 0; i < columns_.size() && i < 5; ++i)
        bytes_[11 + i] = std::uint8_t(columns_[i].code);
    prefs_.setDirty();
    prefs_.save();
}

void CopySheetPresenter::addColumn(int code) {
    // Codes outside 1-5 name no field; a column shows once.
    if (code < 1 || code > 5 || hasColumn(code)) return;
    columns_.push_back({code, kColumnTitles[std::size_t(code - 1)]});
}

void CopySheetPresenter::removeColumn(int code) {
    columns_.erase(
        std::remove_if(columns_.begin(), columns_.end(), [code](const Column& c) { return c.code == code; }),
        columns_.end());
}

bool CopySheetPresenter::hasColumn(int code) const {
    return std::any_of(columns_.begin(), columns_.end(), [code](const Column& c) { return c.code == code; });
}

} // namespace ondrelle
