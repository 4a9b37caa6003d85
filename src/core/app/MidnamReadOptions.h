#pragma once
#include "midnam/MidnamReader.h"

#include <optional>
#include <string>

namespace ondrelle {

/// The MIDNAM reader's options when a document opens a file: the model given (the CLI's
/// --model), else the model-choice sheet (ODMultiModelSheet) through the current context's
/// UserInterface port.
[[nodiscard]] MidnamReader::Options midnamReadOptions(const std::optional<std::string>& model);

} // namespace ondrelle
