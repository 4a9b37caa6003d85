#pragma once
#include "util/Value.h"

#include <string>
#include <string_view>

namespace ondrelle {

class ODSynth;

/// What a device holds, as a value tree for scripts: format, manufacturer, model, models,
/// flavor, modes (name, the 16 channel slots), channelNameSets (name, channels, mode, banks),
/// patchLists, noteLists and controlLists. With `patches`, each bank also lists its patches.
/// Unnamed modes and sets get their default names (as when they are shown).
[[nodiscard]] Value deviceInfo(ODSynth& synth, std::string_view format, bool patches);

/// The readable summary of the same (written from the device: no tree is built).
[[nodiscard]] std::string deviceInfoText(ODSynth& synth, std::string_view format, bool patches);

/// One JSON text of a value tree (objects' members in key order; data as an array of bytes).
[[nodiscard]] std::string toJson(const Value& value, bool pretty = true);

} // namespace ondrelle
