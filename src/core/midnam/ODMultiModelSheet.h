#pragma once
#include "ui/UserInterface.h"

#include <string>
#include <vector>

namespace ondrelle {

/// The sheet that asks which model of a file naming several to use. The chosen model starts as
/// the first; the view (or a test) changes it with `choose`.
class ODMultiModelSheet final : public SheetPresenter {
public:
    explicit ODMultiModelSheet(std::vector<std::string> models);
    [[nodiscard]] static ODMultiModelSheet initWithModels(std::vector<std::string> models) {
        return ODMultiModelSheet(std::move(models));
    }

    [[nodiscard]] std::string sheetKind() const override { return "ODMultiModelSheet"; }
    [[nodiscard]] const std::vector<std::string>& models() const { return models_; }
    [[nodiscard]] const std::string& chosenModel() const { return chosen_; }
    /// Chooses the model at the index; an index outside the list changes nothing.
    void choose(std::size_t index);

private:
    std::vector<std::string> models_;
    std::string chosen_;
};

} // namespace ondrelle
