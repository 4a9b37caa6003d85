#pragma once
#include "model/ModelTypes.h"

#include <memory>
#include <string>

namespace ondrelle {

class Context;

/// The editor window of one patch name list, as the model sees it. The window (and its
/// presenter) belongs to the document it was added to; the list only keeps a weak reference.
class PatchListWindowPort {
public:
    virtual ~PatchListWindowPort() = default;
    /// The table reloads its rows, the editor is told the list changed, the window is redrawn.
    virtual void reload() = 0;
    virtual void bringToFront() = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
};

/// The patch finder window of a device.
class PatchFinderWindowPort {
public:
    virtual ~PatchFinderWindowPort() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void bringToFront() = 0;
};

/// The device tab of a main window, told to show the device's values again.
class DeviceTabPort {
public:
    virtual ~DeviceTabPort() = default;
    virtual void refresh() = 0;
};

/// Runs the consistency checker and its sheet on a device.
class ConsistencyCheckerPort {
public:
    virtual ~ConsistencyCheckerPort() = default;
    /// True when the user chose to stop and fix the problems found.
    virtual bool containsProblems(ODSynth& synth) = 0;
};

/// The model's consistency checker, one per context (the application installs it at start-up;
/// windows the model opens come through the context's WindowPorts). Until one is installed there
/// is nothing to fix.
class ConsistencyCheckerSlot {
public:
    explicit ConsistencyCheckerSlot(Context&) {}

    void setConsistencyChecker(std::unique_ptr<ConsistencyCheckerPort> c) { checker_ = std::move(c); }
    [[nodiscard]] ConsistencyCheckerPort* consistencyChecker() const { return checker_.get(); }

private:
    std::unique_ptr<ConsistencyCheckerPort> checker_;
};

} // namespace ondrelle
