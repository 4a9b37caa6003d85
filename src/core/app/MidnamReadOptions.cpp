/*
 * Builds the MIDNAM reader's options; without a current context the chooser takes the first model,
 * so the list must not be empty then.
 */
#include "app/MidnamReadOptions.h"

#include "devicedb/ODMultiModelSheet.h"
#include "ui/Context.h"

namespace ondrelle {

MidnamReader::Options midnamReadOptions(const std::optional<std::string>& model) {
    MidnamReader::Options o;
    o.preferredModel = model;
    o.chooseModel = [](const std::vector<std::string>& models) {
        if (!Context::hasCurrent()) return models.front();
        return ODMultiModelSheet::chooseModel(Context::current().ui(), models);
    };
    return o;
}

} // namespace ondrelle
