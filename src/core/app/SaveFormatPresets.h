#pragma once
#include "util/Settings.h"

#include <cstdint>

namespace ondrelle {

class Context;

/// Applies the write-option preset of a save format: 0 the Digital Performer preset, 1 the Pro
/// Tools preset, any other value none. Then writes the settings to disk either way.
void applySaveFormatPreset(Settings& settings, std::int64_t format);

/// The observer of "OD_saveFormat": every change of its value applies the new format's preset.
/// One per context (`context.instance<SaveFormatPresets>()`).
class SaveFormatPresets {
public:
    explicit SaveFormatPresets(Context& context);

private:
    Settings::Observation observation_;
};

} // namespace ondrelle
