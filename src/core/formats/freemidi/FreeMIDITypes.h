#pragma once
#include "model/ModelTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

class NoteGroup;

/// The note name lists written to one FreeMIDI file, in order; patches refer to them by their
/// 1-based position here.
using FreeMIDINoteListIndex = std::vector<const ODNoteList*>;

/// What a channel name set tells each of its banks when they write themselves.
struct FreeMIDIBankInfo {
    std::string channelString;
    /// The set's mode's initialization in FreeMIDI form ("" without a mode).
    std::string modeSysex;
    /// The 1-based position of the set's mode among the device's modes; 0 without a mode.
    std::int32_t modeNumber = 0;
    const FreeMIDINoteListIndex* noteLists = nullptr;
};

/// A bank entry as read, handed to the device to be placed into a mode and channel name set.
struct FreeMIDIBankEntry {
    std::string channels = "1-16";
    std::string name;
    /// The mode number of the entry, -1 when it had none.
    std::int32_t mode = -1;
    ODBankPtr bank;
};

/// The numbering that runs from patch to patch within one bank while patch lines are read.
struct FreeMIDIPatchState {
    bool first = true;
    std::int32_t program = 0;
    bool sawDisplay = false;
    std::string display;
};

/// The groups of a note list entry by the number they were given in its group block.
using FreeMIDINoteGroups = std::map<int, std::shared_ptr<NoteGroup>>;

} // namespace ondrelle
