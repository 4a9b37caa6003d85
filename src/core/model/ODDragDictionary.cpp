/*
 * Takes a device out of the shared drag record by comparing addresses only; the drag itself stays
 * in place.
 */
#include "model/ODDragDictionary.h"

namespace ondrelle {

void ODDragDictionary::forgetSynth(const ODSynth* synth) {
    if (destSynth_ == synth) destSynth_ = nullptr;
    std::visit(
        [synth](auto& drag) {
            // Drag kinds without a sourceSynth field, such as NoteDrag, compile to nothing here.
            if constexpr (requires { drag.sourceSynth; })
                if (drag.sourceSynth == synth) drag.sourceSynth = nullptr;
        },
        drag_);
}

} // namespace ondrelle
