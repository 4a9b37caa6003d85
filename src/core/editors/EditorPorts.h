#pragma once
#include "model/ModelTypes.h"
#include "util/TableData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

class Context;
class ODSynth;

/// A window a tab opens and keeps an eye on (import browser, Sibelius exporter, middev editor,
/// duplicates list). The window belongs to the document it is added to; tabs keep weak references,
/// so a closed window is simply gone.
class ODTabWindow {
public:
    virtual ~ODTabWindow() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void makeKeyAndOrderFront() = 0;
};

/// Makes the windows the bank and device tabs open. Each is added to the window controllers of
/// the device's document. Any of them may return null when that window cannot be made.
class ODTabWindowFactory {
public:
    virtual ~ODTabWindowFactory() = default;
    /// The import browser with its one-row parameter table ("manufacturer", "model"); the browser
    /// calls `closeImporter` when it is done (it stands for the table's "caller").
    virtual std::shared_ptr<ODTabWindow> makeImportBrowser(ODSynth& synth, const TableData& params,
                                                           std::function<void()> closeImporter) = 0;
    /// The Sibelius sound set exporter for these banks.
    virtual std::shared_ptr<ODTabWindow> makeSibeliusExporter(ODSynth& synth, const ODBankArray& banks) = 0;
    /// The middev editor on the device's entry.
    virtual std::shared_ptr<ODTabWindow> makeMiddevEditor(ODSynth& synth) = 0;
    /// The list of duplicate middev entries of the device database.
    virtual std::shared_ptr<ODTabWindow> makeDuplicatesWindow(ODSynth& synth) = 0;
};

/// The window of the thing being dragged from, so a drop target can bring it back to the front.
struct ODWindowHandle {
    std::function<void()> bringToFront;
};

/// A patch drag's sender (a patch list editor, the patch finder): the drop target calls it to
/// remove the moved patches from the source.
class ODPatchDragSource {
public:
    virtual ~ODPatchDragSource() = default;
    /// Removes the patches at these rows of the source (a move) and marks the device edited.
    virtual void removeIndexedPatches(const std::vector<int>& rows) = 0;
};

/// The editors' ports, one per context. Without a factory the commands that open a window log a
/// line and do nothing.
class EditorPorts {
public:
    explicit EditorPorts(Context&) {}
    [[nodiscard]] static EditorPorts& sharedInstance();

    void setTabWindowFactory(std::unique_ptr<ODTabWindowFactory> f) { tabWindows_ = std::move(f); }
    [[nodiscard]] ODTabWindowFactory* tabWindowFactory() const { return tabWindows_.get(); }

private:
    std::unique_ptr<ODTabWindowFactory> tabWindows_;
};

} // namespace ondrelle
