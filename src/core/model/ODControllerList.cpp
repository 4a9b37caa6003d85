/*
 * Builds and edits a table of controllers in which the position in the vector is what callers look
 * up by. The edits check their input before the undo call and call undo before the vector changes,
 * so a refused call goes no further and the state offered for undo is the earlier one.
 */
#include "model/ODControllerList.h"
#include "model/ModelUndo.h"

#include "util/Log.h"
#include "util/Resources.h"
#include "util/Value.h"

#include <charconv>

namespace ondrelle {

ODControllerList::ODControllerList() {
    controllers_.reserve(128);
    for (int i = 0; i < 128; ++i)
        controllers_.emplace_back(std::to_string(i), std::string());
}

// The pointer aims into the vector, so a later insertion or removal can leave it dangling; use it
// at once rather than keeping it.
ODController* ODControllerList::objectInControllersAtIndex(std::size_t index) {
    return index < controllers_.size() ? &controllers_[index] : nullptr;
}

const ODController* ODControllerList::objectInControllersAtIndex(std::size_t index) const {
    return index < controllers_.size() ? &controllers_[index] : nullptr;
}

void ODControllerList::insertObjectInControllersAtIndex(ODController controller, std::size_t index) {
    if (index > controllers_.size()) return;
    recordUndo(*this);
    controllers_.insert(controllers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(controller));
}

void ODControllerList::removeObjectFromControllersAtIndex(std::size_t index) {
    if (index >= controllers_.size()) return;
    recordUndo(*this);
    controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ODControllerList::replaceObjectInControllersAtIndex(std::size_t index, ODController controller) {
    if (index >= controllers_.size()) return;
    ModelUndo::touchController(*this, index);
    controllers_[index] = std::move(controller);
}

bool ODControllerList::useDefaults() {
    const auto bytes = resource("ControllerNames.plist");
    const auto names = bytes ? plist::parse(*bytes) : std::nullopt;
    if (!names || !names->isDict()) {
        ODLog("ControllerNames resource missing or unreadable");
        return false;
    }
    // Comes after the resource has parsed, so a failed load never reaches undo, and one call
    // covers all the names set below.
    recordUndo(*this);
    for (const auto& [key, value] : names->asDict()) {
        unsigned n = 0;
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
        // The whole key must be a decimal number within the list: "12" names entry 12, while "12a"
        // stops early, "-1" does not parse as unsigned and, with 128 entries, "128" is past the
        // end.
        if (ec != std::errc() || end != key.data() + key.size() || n >= controllers_.size() ||
            !value.isString())
            continue;
        controllers_[n].setName(value.toString());
    }
    return true;
}

} // namespace ondrelle
