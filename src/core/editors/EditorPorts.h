#pragma once
#include "model/ModelTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

/// A window a tab opens (through the context's WindowPorts) and keeps an eye on (import browser,
/// Sibelius exporter, middev editor, duplicates list). The window belongs to the document it is
/// added to; tabs keep weak references, so a closed window is simply gone.
class TabWindowPort {
public:
    virtual ~TabWindowPort() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void bringToFront() = 0;
};

/// The window of the thing being dragged from, so a drop target can bring it back to the front.
struct WindowHandle {
    std::function<void()> bringToFront;
};

/// A patch drag's sender (a patch list editor, the patch finder): the drop target calls it to
/// remove the moved patches from the source.
class PatchDragSource {
public:
    virtual ~PatchDragSource() = default;
    /// Removes the patches at these rows of the source (a move) and marks the device edited.
    virtual void removeIndexedPatches(const std::vector<int>& rows) = 0;
};

} // namespace ondrelle
