#include "formats/SequencerFormats.h"

namespace ondrelle::formats {

// Not built yet: the table skips a format without functions.
SequencerFormat idfFormat() {
    return {};
}

} // namespace ondrelle::formats
