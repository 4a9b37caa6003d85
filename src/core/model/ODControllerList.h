#pragma once
#include "model/ModelUndo.h"
#include "model/ODController.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

/// A control name list: names for the 128 MIDI controllers, index = controller number.
class ODControllerList : public std::enable_shared_from_this<ODControllerList> {
public:
    /// 128 controllers numbered "0" to "127", each named "" with type "7bit".
    ODControllerList();
    explicit ODControllerList(std::string name)
        : ODControllerList() {
        name_ = std::move(name);
    }

    [[nodiscard]] const std::string& name() const { return name_; }
    /// Does not mark the device edited.
    void setName(std::string name) {
        recordUndo(*this);
        name_ = std::move(name);
    }

    [[nodiscard]] const std::vector<ODController>& controllers() const { return controllers_; }
    [[nodiscard]] std::size_t countOfControllers() const { return controllers_.size(); }
    /// Null for an index past the end.
    [[nodiscard]] ODController* objectInControllersAtIndex(std::size_t index);
    [[nodiscard]] const ODController* objectInControllersAtIndex(std::size_t index) const;
    /// The indexed changes ignore an index out of range (insertion accepts the end).
    void insertObjectInControllersAtIndex(ODController controller, std::size_t index);
    void removeObjectFromControllersAtIndex(std::size_t index);
    void replaceObjectInControllersAtIndex(std::size_t index, ODController controller);

    /// Gives the controllers the standard names of the resource ControllerNames.plist (keys "0"
    /// to "127"); controllers without an entry keep their names. False when the resource is
    /// missing or unreadable (nothing changes then).
    bool useDefaults();

private:
    friend struct ModelUndo;
    friend struct ModelUndoStates;
    std::string name_;
    std::vector<ODController> controllers_;
};

} // namespace ondrelle
