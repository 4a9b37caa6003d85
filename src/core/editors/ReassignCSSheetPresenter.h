#pragma once
#include "model/ModelTypes.h"
#include "ui/UserInterface.h"

#include <string>
#include <vector>

namespace ondrelle {

/// The sheet that asks which channel name set banks go to.
class ReassignCSSheetPresenter final : public SheetPresenter {
public:
    /// Shows the message and offers the sets (the first selected).
    ReassignCSSheetPresenter(std::string msg, std::vector<ODChannelSetPtr> chSets);
    [[nodiscard]] std::string sheetKind() const override { return "ReassignCSSheetPresenter"; }

    [[nodiscard]] const std::string& warning() const { return msgText_; }
    /// The names in the pop-up, in the order offered.
    [[nodiscard]] const std::vector<std::string>& chSetNames() const { return names_; }
    [[nodiscard]] int selectedIndex() const { return selected_; }
    void selectIndex(int index);

    /// okReassign: confirms; false when there is no set to choose.
    bool ok();
    /// cancelDelete.
    void cancel() { valid_ = false; }

    [[nodiscard]] bool isValid() const { return valid_; }
    /// The offered set at the selected index, null when none was offered.
    [[nodiscard]] ODChannelSetPtr selectedChSet() const;

private:
    std::string msgText_;
    std::vector<ODChannelSetPtr> chSets_;
    std::vector<std::string> names_;
    int selected_ = -1;
    bool valid_ = false;
};

} // namespace ondrelle
