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

/// Makes the windows that model operations open (note windows: NoteWindowPort in NoteWindow.h). Each made
/// window is added to the window controllers of the active device's document, which owns it; the model keeps
/// weak references.
class ODWindowFactory {
public:
    virtual ~ODWindowFactory() = default;
    /// A patch list editor for `list`, opened for `bank` on the 0-based MIDI `channel`.
    virtual std::shared_ptr<ODPatchListWindow> makePatchListWindow(const ODPatchListPtr& list,
                                                                   const ODBankPtr& bank, int channel) = 0;
    /// A patch finder on `synth`.
    virtual std::shared_ptr<ODFinderWindow> makeFinderWindow(ODSynth& synth) = 0;
};

/// Runs the consistency checker and its sheet on a device.
class ODConsistencyChecker {
public:
    virtual ~ODConsistencyChecker() = default;
    /// True when the user chose to stop and fix the problems found.
    virtual bool containsProblems(ODSynth& synth) = 0;
};

/// The model's ports, one per context. Until a front end installs them there are no windows
/// (the operations that open one log a line and do nothing) and no checker (nothing to fix).
class ModelPorts {
public:
    explicit ModelPorts(Context&) {}
    [[nodiscard]] static ModelPorts& sharedInstance();
    /// The installed factory / checker of the current context; null without a context or port.
    [[nodiscard]] static ODWindowFactory* currentWindowFactory();
    [[nodiscard]] static ODConsistencyChecker* currentChecker();

    void setWindowFactory(std::unique_ptr<ODWindowFactory> f) { windowFactory_ = std::move(f); }
    void setConsistencyChecker(std::unique_ptr<ODConsistencyChecker> c) { checker_ = std::move(c); }
    [[nodiscard]] ODWindowFactory* windowFactory() const { return windowFactory_.get(); }
    [[nodiscard]] ODConsistencyChecker* consistencyChecker() const { return checker_.get(); }

private:
    std::unique_ptr<ODWindowFactory> windowFactory_;
    std::unique_ptr<ODConsistencyChecker> checker_;
};

} // namespace ondrelle
