#pragma once
#include "util/TableData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

class MidiFilePlayerPresenter;
class NoteWindowPort;
class ODBank;
class ODDeviceDocument;
class PatchFinderWindowPort;
class ODNoteList;
class ODPatchList;
class PatchListWindowPort;
class ODSynth;
class TabWindowPort;

/// The windows core opens, as the front end makes them: the one port through which the model, the
/// editors' presenters, the audition player and the documents ask for a window. The context holds
/// the one installed (`Context::windowPorts`); without one (the command-line tool) the operations
/// that open a window log a line and do nothing.
///
/// A made window belongs to the front end (to the document of its device); core keeps weak
/// references, so a closed window is simply gone. Any `make...` may answer null when that window
/// cannot be made.
class WindowPorts {
public:
    virtual ~WindowPorts() = default;

    // --- the model's windows ---------------------------------------------------------------------

    /// A patch list editor for `list`, opened for `bank` on the 0-based MIDI `channel`.
    virtual std::shared_ptr<PatchListWindowPort> makePatchListWindow(const std::shared_ptr<ODPatchList>& list,
                                                                     const std::shared_ptr<ODBank>& bank,
                                                                     int channel) = 0;
    /// A patch finder on `synth`.
    virtual std::shared_ptr<PatchFinderWindowPort> makeFinderWindow(ODSynth& synth) = 0;
    /// The note window of the list on the 0-based MIDI `channel`.
    virtual std::shared_ptr<NoteWindowPort> makeNoteWindow(const std::shared_ptr<ODNoteList>& list,
                                                           int channel) = 0;

    // --- the windows the bank and device tabs open -----------------------------------------------

    /// The import browser with its one-row parameter table ("manufacturer", "model"); the browser
    /// calls `closeImporter` when it is done (it stands for the table's "caller").
    virtual std::shared_ptr<TabWindowPort> makeImportBrowser(ODSynth& synth, const TableData& params,
                                                             std::function<void()> closeImporter) = 0;
    /// The Sibelius sound set exporter for these banks.
    virtual std::shared_ptr<TabWindowPort>
    makeSibeliusExporter(ODSynth& synth, const std::vector<std::shared_ptr<ODBank>>& banks) = 0;
    /// The middev editor on the device's entry.
    virtual std::shared_ptr<TabWindowPort> makeMiddevEditor(ODSynth& synth) = 0;
    /// The list of duplicate middev entries of the device database.
    virtual std::shared_ptr<TabWindowPort> makeDuplicatesWindow(ODSynth& synth) = 0;

    // --- the audition player ---------------------------------------------------------------------

    /// The player made its window's presenter (on first use, and shows it at once): the view is
    /// bound now, before it is first shown.
    virtual void playerWindowCreated(MidiFilePlayerPresenter& presenter) = 0;

    // --- the documents ---------------------------------------------------------------------------

    /// The setup assistant for a new device, titled `title`; it answers through `setNewSynthData`
    /// of the document.
    virtual void showSetupAssistant(ODDeviceDocument& document, const std::string& title) = 0;
    /// The main window of the document's device.
    virtual void showMainWindow(ODDeviceDocument& document) = 0;
    /// Closes the application's main window (before a document is opened afresh).
    virtual void closeMainWindow() = 0;
    /// The document closed: its windows go.
    virtual void documentClosed(ODDeviceDocument& document) = 0;
    /// Closes the document and opens the file in its place (revert, or another file chosen).
    virtual void revertWithFileName(ODDeviceDocument& document, const std::string& path) = 0;
};

} // namespace ondrelle
