/*
 * Runs the model choice in one call; a cancelled run still returns the first model, which only
 * `cancelled` reveals.
 */
#include "devicedb/ODMultiModelSheet.h"

namespace ondrelle {

std::string ODMultiModelSheet::chooseModel(UserInterface& ui, std::vector<std::string> models,
                                           bool* cancelled) {
    ODMultiModelSheet sheet(std::move(models));
    (void)ui.runSheet(sheet);
    if (cancelled) *cancelled = sheet.cancelled();
    return sheet.chosenModel();
}

} // namespace ondrelle
