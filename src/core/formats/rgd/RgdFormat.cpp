#include "formats/SequencerFormats.h"

namespace ondrelle::formats {

// Not built yet: the table skips a format without functions.
SequencerFormat rgdFormat() {
    return {};
}

} // namespace ondrelle::formats
