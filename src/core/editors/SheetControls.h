#pragma once
#include <string>

namespace ondrelle {

/// The state of a sheet's OK button as its formatters and checks leave it.
struct SheetButton {
    bool enabled = false;
    /// Made the default button of the sheet (Return presses it).
    bool isDefault = false;
};

/// What a formatter says about one proposed text of a field. A refused text leaves the field as
/// it was; the view shows `error` the platform's way.
struct FormatterResult {
    bool accepted = true;
    std::string error;
};

} // namespace ondrelle
