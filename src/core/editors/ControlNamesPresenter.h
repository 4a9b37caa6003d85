#pragma once
#include "model/ModelTypes.h"
#include "util/NotificationCenter.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class Context;
class ODSynth;

/// The presenter of the control name list tab: the device's control name lists and the 128
/// controller names of the selected one. Every change marks the device edited (controller names
/// are saved with the document, so closing must ask about them).
class ControlNamesPresenter {
public:
    enum class Table { Lists, Controllers };

    /// One row of the controller table.
    struct ControllerRow {
        std::string num; ///< the controller number, 0-127
        std::string name;
    };

    struct View {
        std::function<void()> changed; ///< rows, selection or button changed
        std::function<void(Table, int row)> scrollToRow;
    };

    /// The name a new list gets.
    static constexpr const char* kNewListName = "Default Control Names";

    /// `synth` is the tab's device; it outlives the tab.
    ControlNamesPresenter(Context& context, ODSynth& synth);
    ControlNamesPresenter(const ControlNamesPresenter&) = delete;
    ControlNamesPresenter& operator=(const ControlNamesPresenter&) = delete;

    void setView(View view) { view_ = std::move(view); }
    /// The layout was loaded: the list table is shown afresh.
    void layoutLoaded();

    [[nodiscard]] std::vector<std::string> listRows() const;
    /// 128 rows while a list is selected, none otherwise.
    [[nodiscard]] std::vector<ControllerRow> controllerRows() const;
    /// The text of a cell: lists show the name in any column; controllers "num" and "name",
    /// "" for other columns and outside rows.
    [[nodiscard]] std::string cellText(Table table, int row, std::string_view column) const;
    [[nodiscard]] int selectedList() const { return selectedList_; }
    [[nodiscard]] ODControllerListPtr currentList() const { return currentList_.lock(); }
    [[nodiscard]] bool removeListEnabled() const { return currentList() != nullptr; }

    /// The list table's selection (-1: none).
    void selectList(int row);
    void newList();
    void removeList();
    /// An edit of a cell: a list's name (any column), or a controller's name ("name" only).
    void setCellText(Table table, int row, std::string_view column, std::string text);

private:
    void changed();
    void markModified();

    ODSynth& synth_;
    View view_;
    int selectedList_ = -1;
    std::weak_ptr<ODControllerList> currentList_;
    NotificationCenter::Subscription undoApplied_;
};

} // namespace ondrelle
