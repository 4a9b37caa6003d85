#pragma once
#include "model/ModelTypes.h"

#include <string>

namespace ondrelle {

class ODSynth;

/// Device-wide operations on banks. They change the device only; the presenter that runs them
/// wraps each in its undo step and marks the document edited.

/// Deletes from the standard banks each patch a custom bank also holds (the same bank select
/// and patch number), so only the custom versions remain.
void zapDuplicatePatches(ODSynth& synth);

/// Files a copy of each custom bank's patches under its own bank select: into the standard
/// bank "OD <channel name set> <n>" of that bank select, made when there is none yet, each copy
/// named "<custom bank>:<patch>" (a copy there already is not made twice). Answers whether the
/// device changed. Copies take their note lists from the device the drag record names as the
/// destination; the caller sets it to `synth`.
bool customReverse(ODSynth& synth);

/// `base`, or the first of "base 2", "base 3"... that neither a bank nor a patch name list of the
/// device has.
[[nodiscard]] std::string uniqueBankName(const ODSynth& synth, const std::string& base);

/// A copy of a bank (of this or another device) to add to `synth`: it and its patch name list
/// take one free name together when the bank's name or its list's name is taken here. The copy
/// is not added to a channel name set; the caller adds it.
[[nodiscard]] ODBankPtr copyBankIntoDevice(ODSynth& synth, const ODBank& source);

} // namespace ondrelle
