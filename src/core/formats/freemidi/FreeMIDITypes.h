#pragma once
#include "model/ModelTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

/// The note name lists written to one FreeMIDI file, in order; patches refer to them by their
/// 1-based position here.
using FreeMIDINoteListIndex = std::vector<const ODNoteList*>;

/// What the entries of a channel name set share: each bank entry is written with them.
struct FreeMIDIBankInfo {
    std::string channelString;
    /// The set's mode's initialization in FreeMIDI form ("" without a mode).
    std::string modeSysex;
    /// The 1-based position of the set's mode among the device's modes; 0 without a mode.
    std::int32_t modeNumber = 0;
    const FreeMIDINoteListIndex* noteLists = nullptr;
};

} // namespace ondrelle
