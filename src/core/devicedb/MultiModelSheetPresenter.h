#pragma once
#include "ui/UserInterface.h"

#include <string>
#include <vector>

namespace ondrelle {

/// The sheet in which the user picks one model when a MIDNAM file names several. Run it with
/// `UserInterface::runSheet`. OK takes the selected model; the view's Cancel (or Escape, or
/// closing it) cancels, and the file is not opened. A front end that cannot show the sheet
/// answers the first model.
class MultiModelSheetPresenter final : public SheetPresenter {
public:
    explicit MultiModelSheetPresenter(std::vector<std::string> models)
        : models_(std::move(models)) {}
    [[nodiscard]] static MultiModelSheetPresenter initWithModels(std::vector<std::string> models) {
        return MultiModelSheetPresenter(std::move(models));
    }
    [[nodiscard]] std::string sheetKind() const override { return "ODMultiModel"; }

    /// The items of the model pop-up.
    [[nodiscard]] const std::vector<std::string>& modelPopup() const { return models_; }
    [[nodiscard]] int selectedIndex() const { return selected_; }
    void selectItemAtIndex(int i) {
        if (i >= 0 && i < static_cast<int>(models_.size())) selected_ = i;
    }
    /// Ends the sheet (the view closes it).
    void ok() { ended_ = true; }
    /// Ends the sheet without a choice: the file is not opened.
    void cancel() {
        selected_ = 0;
        cancelled_ = true;
        ended_ = true;
    }
    [[nodiscard]] bool ended() const { return ended_; }
    [[nodiscard]] bool cancelled() const { return cancelled_; }
    /// The title of the selected item; empty when there are no models.
    [[nodiscard]] std::string chosenModel() const {
        return models_.empty() ? std::string() : models_[static_cast<std::size_t>(selected_)];
    }

    /// Runs the sheet through the port and answers the chosen model.
    /// `cancelled`, when given, tells whether the user cancelled the choice.
    [[nodiscard]] static std::string chooseModel(UserInterface& ui, std::vector<std::string> models,
                                                 bool* cancelled = nullptr);

private:
    std::vector<std::string> models_;
    int selected_ = 0;
    bool ended_ = false;
    bool cancelled_ = false;
};

} // namespace ondrelle
