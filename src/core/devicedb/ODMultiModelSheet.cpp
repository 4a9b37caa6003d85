#include "devicedb/ODMultiModelSheet.h"

namespace ondrelle {

std::string ODMultiModelSheet::chooseModel(UserInterface& ui, std::vector<std::string> models) {
    ODMultiModelSheet sheet(std::move(models));
    (void)ui.runSheet(sheet);
    return sheet.chosenModel();
}

} // namespace ondrelle
