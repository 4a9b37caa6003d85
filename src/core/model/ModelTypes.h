#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace ondrelle {

class ODSynth;
class ODMode;
class ODChannelSet;
class ODChannels;
class ODBank;
class ODBankSelect;
class ODPatch;
class ODPatchList;
class ODNoteList;
class ODControllerList;
class MIDIBlock;

/// The not-found value of index lookups and of an exhausted number pool.
inline constexpr std::uint32_t kODNotFound = 2147483647u;

using ODModePtr = std::shared_ptr<ODMode>;
using ODChannelSetPtr = std::shared_ptr<ODChannelSet>;
using ODBankPtr = std::shared_ptr<ODBank>;
using ODPatchPtr = std::shared_ptr<ODPatch>;
using ODPatchListPtr = std::shared_ptr<ODPatchList>;
using ODNoteListPtr = std::shared_ptr<ODNoteList>;
using ODControllerListPtr = std::shared_ptr<ODControllerList>;

/// A set of numbers (channel numbers, row indexes), as an index set.
using ODIndexSet = std::set<int>;

using ODBankArray = std::vector<ODBankPtr>;
using ODPatchArray = std::vector<ODPatchPtr>;

/// A (location, length) slice, as a channel name set's share of the device's bank list.
struct IndexRange {
    std::uint32_t location = 0;
    std::uint32_t length = 0;
    bool operator==(const IndexRange&) const = default;
};

} // namespace ondrelle
