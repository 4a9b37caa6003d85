/*
 * Reaches the drag record of the current context and takes a device's raw pointers out of it.
 */
#include "model/ODDragDictionary.h"

#include "ui/Context.h"

namespace ondrelle {

ODDragDictionary& ODDragDictionary::sharedInstance() {
    return Context::current().instance<ODDragDictionary>();
}

ODSynth* ODDragDictionary::currentDestSynth() {
    return Context::hasCurrent() ? sharedInstance().destSynth() : nullptr;
}

void ODDragDictionary::forgetSynth(const ODSynth* synth) {
    if (destSynth_ == synth) destSynth_ = nullptr;
    // Record kinds without a sourceSynth field, such as NoteDrag, have nothing to compare, and the
    // constexpr test skips them.
    std::visit(
        [synth](auto& drag) {
            if constexpr (requires { drag.sourceSynth; })
                if (drag.sourceSynth == synth) drag.sourceSynth = nullptr;
        },
        drag_);
}

} // namespace ondrelle
