#pragma once
// The banks of a device as the sequencer formats hold them: one bank per bank select (MSB/LSB
// pair) with at most one patch per program, no modes and no channel name sets.
#include "formats/SequencerMapping.h" // countOf
#include "model/ModelTypes.h"
#include "model/ODBankSelect.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class ODSynth;

namespace formats {

/// One bank select's patches, in the order the device lists them.
struct SequencerBank {
    std::string name;
    ODBankSelect select;
    ODPatchArray patches;
};

/// A device flattened for a format without modes: every channel name set's banks, in order,
/// merged by bank select; collection banks split by their patches' bank selects.
struct SequencerBanks {
    std::vector<SequencerBank> banks;
    /// The note name lists the written patches use, in first-use order.
    std::vector<ODNoteListPtr> noteLists;
    /// What the flattening left out or merged, one phrase each ("2 modes not written").
    std::vector<std::string> notWritten;
    /// How many distinct bank selects the mapping changed.
    std::size_t changedSelects = 0;
};

/// How a format writes a bank select (a format that cannot leave out the LSB writes 0 for it).
using SelectMapping = std::function<ODBankSelect(const ODBankSelect&)>;

/// Flattens the device. A patch takes its own bank select, else its bank's, as `written` maps it
/// (unchanged without a mapping; each changed bank select is counted in `changedSelects`). A
/// patch whose bank select and program another patch already took is left out (counted) unless
/// it has the same name and note list (the same patch reached through a shared list); so is a
/// patch whose program is outside 0-127.
[[nodiscard]] SequencerBanks sequencerBanks(const ODSynth& synth, const SelectMapping& written = {});

/// Every bank select the patches of the device use (their own, else their bank's).
[[nodiscard]] std::vector<ODBankSelect> usedSelects(const ODSynth& synth);



/// Names made unique: a name met again gets " 2", " 3", ... (the first keeps its name).
class UniqueNames {
public:
    std::string take(const std::string& name);

private:
    std::set<std::string, std::less<>> taken_;
};

} // namespace formats
} // namespace ondrelle
