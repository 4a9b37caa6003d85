#pragma once
#include "editors/NoteWindowPresenter.h"
#include "ui/WindowPorts.h"

#include <functional>

class QWidget;

namespace ondrelle {
class Context;
class DocumentsPresenter;
} // namespace ondrelle

namespace ondrelle::gui {

/// The window ports on Qt: every window core asks for is made here, by the views of its area
/// (patch list editors and finders, note windows, import browser and sound set exporter, the
/// device database windows, the audition player); the documents' requests go to the documents'
/// presenter. GuiShell installs one; view tests install their own.
class QtWindowPorts final : public WindowPorts {
public:
    struct Options {
        /// The window the device database windows open over when none is active (the main window
        /// in front).
        std::function<QWidget*()> fallbackParent;
        /// The window a device's note windows, import browsers and exporters belong to (its main
        /// window), or null: they are top-level windows then.
        std::function<QWidget*(ODSynth*)> ownerFor;
        /// Brings the bank page of the device in front to view (after a category added banks).
        std::function<void()> showBankPage;
        /// The middev editor and the duplicates window (tests of other windows leave them out:
        /// those commands then log that no window could be made).
        bool deviceDatabaseWindows = true;
    };

    QtWindowPorts(Context& context, Options options);
    /// Installs new Qt window ports in the context and answers them (the context owns them).
    static QtWindowPorts& install(Context& context, Options options);
    static QtWindowPorts& install(Context& context);

    /// The presenter the documents' requests go to (null: none, they are dropped).
    void setDocuments(DocumentsPresenter* documents) { documents_ = documents; }

    std::shared_ptr<PatchListWindowPort> makePatchListWindow(const std::shared_ptr<ODPatchList>& list,
                                                             const std::shared_ptr<ODBank>& bank,
                                                             int channel) override;
    std::shared_ptr<PatchFinderWindowPort> makeFinderWindow(ODSynth& synth) override;
    std::shared_ptr<NoteWindowPort> makeNoteWindow(const std::shared_ptr<ODNoteList>& list,
                                                   int channel) override;
    std::shared_ptr<TabWindowPort> makeImportBrowser(ODSynth& synth, const TableData& params,
                                                     std::function<void()> closeImporter) override;
    std::shared_ptr<TabWindowPort>
    makeSibeliusExporter(ODSynth& synth, const std::vector<std::shared_ptr<ODBank>>& banks) override;
    std::shared_ptr<TabWindowPort> makeMiddevEditor(ODSynth& synth) override;
    std::shared_ptr<TabWindowPort> makeDuplicatesWindow(ODSynth& synth) override;
    void playerWindowCreated(MidiFilePlayerPresenter& presenter) override;
    void showSetupAssistant(ODDeviceDocument& document, const std::string& title) override;
    void showMainWindow(ODDeviceDocument& document) override;
    void closeMainWindow() override {}
    void documentClosed(ODDeviceDocument& document) override;
    void revertWithFileName(ODDeviceDocument& document, const std::string& path) override;

private:
    Context& context_;
    NoteWindowPresenterFactory notes_;
    DocumentsPresenter* documents_ = nullptr;
};

} // namespace ondrelle::gui
