/*
 * Answers the core's window requests by passing them on, with the stored context, to the functions
 * of the area that builds that kind of window. The constructor prepares those areas first, so that
 * a request coming in through the context finds them ready. Requests about a whole document take
 * another path: they go to the presenter given to setDocuments and are dropped while there is
 * none.
 */
#include "QtWindowPorts.h"

#include "devicedb/QtDeviceDBWindows.h"
#include "editors/PatchListWindows.h"
#include "notes/ListWindows.h"
#include "player/MidiFilePlayerView.h"

#include "app/DocumentsPresenter.h"
#include "model/ODSynth.h"
#include "ui/Context.h"

namespace ondrelle::gui {

QtWindowPorts::QtWindowPorts(Context& context, Options options)
    : context_(context)
    , notes_(context, [&context](const std::shared_ptr<NoteWindowPresenter>& controller) {
        // Captures the context, not this object; the context must outlive the factory.
        return keepNoteWindowView(context, controller);
    }) {
    // The areas' keepers are made in this order, so the context destroys them in the reverse one.
    preparePatchListWindows(context);
    // Options came in by value, so its callbacks can be moved out one by one; the flag tested next
    // is a separate field and keeps its value.
    prepareListWindows(context, {std::move(options.ownerFor), std::move(options.showBankPage)});
    if (options.deviceDatabaseWindows) prepareDeviceDBWindows(context, std::move(options.fallbackParent));
}

QtWindowPorts& QtWindowPorts::install(Context& context, Options options) {
    auto ports = std::make_unique<QtWindowPorts>(context, std::move(options));
    // Taken before the move, which leaves the pointer null. The object keeps its address, so the
    // reference holds as long as the context keeps these ports.
    auto& ref = *ports;
    context.setWindowPorts(std::move(ports));
    return ref;
}

QtWindowPorts& QtWindowPorts::install(Context& context) {
    return install(context, Options());
}

std::shared_ptr<PatchListWindowPort>
QtWindowPorts::makePatchListWindow(const std::shared_ptr<ODPatchList>& list, const std::shared_ptr<ODBank>&,
                                   int channel) {
    // The bank is ignored: list and channel alone determine the window.
    return newPatchListWindow(context_, list, channel);
}

std::shared_ptr<PatchFinderWindowPort> QtWindowPorts::makeFinderWindow(ODSynth& synth) {
    return newFinderWindow(context_, synth);
}

std::shared_ptr<NoteWindowPort> QtWindowPorts::makeNoteWindow(const std::shared_ptr<ODNoteList>& list,
                                                              int channel) {
    return notes_.makeNoteWindow(list, channel);
}

std::shared_ptr<TabWindowPort> QtWindowPorts::makeImportBrowser(ODSynth& synth, const TableData& params,
                                                                std::function<void()> closeImporter) {
    return newImportBrowser(context_, synth, params, std::move(closeImporter));
}

std::shared_ptr<TabWindowPort>
QtWindowPorts::makeSibeliusExporter(ODSynth& synth, const std::vector<std::shared_ptr<ODBank>>& banks) {
    return newSibeliusExporter(context_, synth, banks);
}

std::shared_ptr<TabWindowPort> QtWindowPorts::makeMiddevEditor(ODSynth& synth) {
    // Only the manufacturer and model are passed on, not the device itself.
    return newMiddevEditor(context_, synth.manufacturer(), synth.model());
}

std::shared_ptr<TabWindowPort> QtWindowPorts::makeDuplicatesWindow(ODSynth&) {
    return newDuplicatesWindow(context_);
}

void QtWindowPorts::playerWindowCreated(MidiFilePlayerPresenter& presenter) {
    bindPlayerWindow(context_, presenter);
}

void QtWindowPorts::showSetupAssistant(ODDeviceDocument& document, const std::string& title) {
    // The pointer is not owned, so whoever set it must reset it to null before the presenter is
    // destroyed.
    if (documents_) documents_->showSetupAssistant(document, title);
}

void QtWindowPorts::showMainWindow(ODDeviceDocument& document) {
    if (documents_) documents_->showMainWindow(document);
}

void QtWindowPorts::documentClosed(ODDeviceDocument& document) {
    if (documents_) documents_->documentClosed(document);
}

void QtWindowPorts::revertWithFileName(ODDeviceDocument& document, const std::string& path) {
    if (documents_) documents_->revertWithFileName(document, path);
}

} // namespace ondrelle::gui
