#pragma once
#include "model/ModelTypes.h"

#include <memory>
#include <string>

namespace ondrelle {

class Context;

/// The editor window of one patch name list, as the model sees it. The window (and its
/// presenter) belongs to the document it was added to; the list only keeps a weak reference.
class ODPatchListWindow {
public:
    virtual ~ODPatchListWindow() = default;
    /// The table reloads its rows, the editor is told the list changed, the window is redrawn.
    virtual void reload() = 0;
    virtual void makeKeyAndOrderFront() = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
};

/// The patch finder window of a device.
class ODFinderWindow {
public:
    virtual ~ODFinderWindow() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void makeKeyAndOrderFront() = 0;
};

/// The device tab of a main window, told to show the device's values again.
class ODSynthView {
public:
    virtual ~ODSynthView() = default;
    virtual void refresh() = 0;
};

/// Runs the consistency checker and its sheet on a device.
class ODConsistencyChecker {
public:
    virtual ~ODConsistencyChecker() = default;
    /// True when the user chose to stop and fix the problems found.
    virtual bool containsProblems(ODSynth& synth) = 0;
};

/// The model's consistency checker, one per context (the application installs it at start-up;
/// windows the model opens come through the context's WindowPorts). Until one is installed there
/// is nothing to fix.
class ModelPorts {
public:
    explicit ModelPorts(Context&) {}

    void setConsistencyChecker(std::unique_ptr<ODConsistencyChecker> c) { checker_ = std::move(c); }
    [[nodiscard]] ODConsistencyChecker* consistencyChecker() const { return checker_.get(); }

private:
    std::unique_ptr<ODConsistencyChecker> checker_;
};

} // namespace ondrelle
