#pragma once
// The text decoding of the readers lives in util, where the device database and the MIDI file
// reader reach it too.
#include "util/TextDecoding.h"

namespace ondrelle::formats {
using ondrelle::decodeText;
using ondrelle::splitLines;
} // namespace ondrelle::formats
