/*
 * Wraps the model choice in one call; the sheet must have ended when runSheet returns, as its
 * answers are read straight after.
 */
#include "devicedb/MultiModelSheetPresenter.h"

namespace ondrelle {

std::string MultiModelSheetPresenter::chooseModel(UserInterface& ui, std::vector<std::string> models,
                                                  bool* cancelled) {
    MultiModelSheetPresenter sheet(std::move(models));
    (void)ui.runSheet(sheet);
    // Cancelling still returns the first model, because cancel resets the selection to 0, so only
    // this flag tells the two cases apart.
    if (cancelled) *cancelled = sheet.cancelled();
    return sheet.chosenModel();
}

} // namespace ondrelle
