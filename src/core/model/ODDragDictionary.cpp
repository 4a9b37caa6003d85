#include "model/ODDragDictionary.h"

#include "ui/Context.h"

namespace ondrelle {

ODDragDictionary& ODDragDictionary::sharedInstance() {
    return Context::current().instance<ODDragDictionary>();
}

ODSynth* ODDragDictionary::currentDestSynth() {
    return Context::hasCurrent() ? sharedInstance().destSynth() : nullptr;
}

void ODDragDictionary::remove(std::string_view key) {
    auto it = dd_.find(key);
    if (it != dd_.end()) dd_.erase(it);
}

ODSynth* ODDragDictionary::destSynth() const {
    const auto* s = get<ODSynth*>("destSynth");
    return s ? *s : nullptr;
}

void ODDragDictionary::forgetSynth(const ODSynth* synth) {
    for (auto it = dd_.begin(); it != dd_.end();) {
        const auto* s = std::any_cast<ODSynth*>(&it->second);
        if (s && *s == synth)
            it = dd_.erase(it);
        else
            ++it;
    }
}

} // namespace ondrelle
