/*
 * Keeps the chosen model one of the listed names, or an empty string when there are none.
 */
#include "midnam/ODMultiModelSheet.h"

namespace ondrelle {

ODMultiModelSheet::ODMultiModelSheet(std::vector<std::string> models)
    : models_(std::move(models)) {
    if (!models_.empty()) chosen_ = models_.front();
}

void ODMultiModelSheet::choose(std::size_t index) {
    if (index < models_.size()) chosen_ = models_[index];
}

} // namespace ondrelle
