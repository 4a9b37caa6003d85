#pragma once
#include "editors/EditorPorts.h"
#include "model/ModelPorts.h"
#include "model/NoteWindowPort.h"
#include "model/ODBank.h"
#include "model/ODNoteList.h"
#include "model/ODPatchList.h"
#include "ui/Context.h"
#include "ui/WindowPorts.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle::fakes {

/// A patch list editor window that records what the list asks of it.
class RecordingPatchListWindow final : public PatchListWindowPort {
public:
    std::vector<std::string> calls;
    bool visible = true;
    void reload() override { calls.push_back("reload"); }
    void bringToFront() override { calls.push_back("bringToFront"); }
    [[nodiscard]] bool isVisible() const override { return visible; }
};

class RecordingFinderWindow final : public PatchFinderWindowPort {
public:
    std::vector<std::string> calls;
    void setTitle(const std::string& t) override { calls.push_back("setTitle " + t); }
    void bringToFront() override { calls.push_back("bringToFront"); }
};

/// A note window that records what the list asks of it.
class RecordingNoteWindow final : public NoteWindowPort {
public:
    std::vector<std::string> calls;
    std::string title;
    std::size_t notesGiven = 0;
    bool visible = true;
    int channel = -1;

    void setTitle(const std::string& t) override {
        title = t;
        calls.push_back("setTitle " + t);
    }
    void redraw() override { calls.push_back("redraw"); }
    void setNotes(const std::vector<std::shared_ptr<Note>>& notes) override {
        notesGiven = notes.size();
        calls.push_back("setNotes");
    }
    void bringToFront() override { calls.push_back("bringToFront"); }
    void raiseWindow() override { calls.push_back("raiseWindow"); }
    [[nodiscard]] bool isVisible() const override { return visible; }
};

/// A tab window that records what it was asked.
class RecordingTabWindow final : public TabWindowPort {
public:
    std::vector<std::string> calls;
    void setTitle(const std::string& t) override { calls.push_back("setTitle " + t); }
    void bringToFront() override { calls.push_back("bringToFront"); }
};

/// The test double of the front end's windows: records every request and makes recording windows,
/// keeping them as a document keeps its windows. A test that wants real presenters instead sets
/// the `make` of that part.
class FakeWindowPorts final : public WindowPorts {
public:
    /// Patch list editors and finders.
    struct ModelWindows {
        struct PatchListRequest {
            ODPatchList* list;
            ODBank* bank;
            int channel;
        };
        std::vector<PatchListRequest> patchListRequests;
        std::vector<std::shared_ptr<RecordingPatchListWindow>> patchListWindows;
        std::vector<ODSynth*> finderRequests;
        std::vector<std::shared_ptr<RecordingFinderWindow>> finderWindows;
        /// When set, makes the editor windows (the request is still recorded).
        std::function<std::shared_ptr<PatchListWindowPort>(const ODPatchListPtr&, const ODBankPtr&, int)>
            make;
    };
    struct NoteWindows {
        std::vector<std::shared_ptr<RecordingNoteWindow>> windows;
        /// When set, makes the windows instead.
        std::function<std::shared_ptr<NoteWindowPort>(const ODNoteListPtr&, int channel)> make;
    };
    /// The windows of the bank and device tabs.
    struct TabWindows {
        struct Request {
            std::string kind;
            ODSynth* synth;
            std::vector<std::string> bankNames; ///< Sibelius export
            TableData params;                   ///< import browser
        };
        std::vector<Request> requests;
        std::vector<std::shared_ptr<RecordingTabWindow>> windows;
        std::function<void()> closeImporter;
    };
    /// What the documents ask, as "kind: title" lines; each request is also handed on to its
    /// function when that is set (a test of the documents' presenter hands them to it).
    struct DocumentWindows {
        std::vector<std::string> log;
        std::function<void(ODDeviceDocument&, const std::string& title)> showSetupAssistant;
        std::function<void(ODDeviceDocument&)> showMainWindow;
        std::function<void(ODDeviceDocument&)> documentClosed;
        std::function<void(ODDeviceDocument&, const std::string& path)> revertWithFileName;
    };

    ModelWindows model;
    NoteWindows notes;
    TabWindows tabs;
    DocumentWindows documents;
    /// Player windows made (the presenters the player made).
    std::vector<MidiFilePlayerPresenter*> players;

    /// The context's fake window ports, installed on first use.
    static FakeWindowPorts& install(Context& context = Context::current()) {
        if (auto* installed = dynamic_cast<FakeWindowPorts*>(context.windowPorts())) return *installed;
        auto ports = std::make_unique<FakeWindowPorts>();
        auto& ref = *ports;
        context.setWindowPorts(std::move(ports));
        return ref;
    }

    std::shared_ptr<PatchListWindowPort> makePatchListWindow(const ODPatchListPtr& list,
                                                             const ODBankPtr& bank, int channel) override {
        model.patchListRequests.push_back({list.get(), bank.get(), channel});
        if (model.make) return model.make(list, bank, channel);
        auto w = std::make_shared<RecordingPatchListWindow>();
        model.patchListWindows.push_back(w);
        return w;
    }
    std::shared_ptr<PatchFinderWindowPort> makeFinderWindow(ODSynth& synth) override {
        model.finderRequests.push_back(&synth);
        auto w = std::make_shared<RecordingFinderWindow>();
        model.finderWindows.push_back(w);
        return w;
    }
    std::shared_ptr<NoteWindowPort> makeNoteWindow(const ODNoteListPtr& list, int channel) override {
        if (notes.make) return notes.make(list, channel);
        auto w = std::make_shared<RecordingNoteWindow>();
        w->channel = channel;
        notes.windows.push_back(w);
        return w;
    }

    std::shared_ptr<TabWindowPort> makeImportBrowser(ODSynth& synth, const TableData& params,
                                                     std::function<void()> onClose) override {
        tabs.closeImporter = std::move(onClose);
        return tab({"import", &synth, {}, params});
    }
    std::shared_ptr<TabWindowPort> makeSibeliusExporter(ODSynth& synth, const ODBankArray& banks) override {
        std::vector<std::string> names;
        for (const auto& b : banks)
            names.push_back(b->name());
        return tab({"sibelius", &synth, names, {}});
    }
    std::shared_ptr<TabWindowPort> makeMiddevEditor(ODSynth& synth) override {
        return tab({"middev", &synth, {}, {}});
    }
    std::shared_ptr<TabWindowPort> makeDuplicatesWindow(ODSynth& synth) override {
        return tab({"duplicates", &synth, {}, {}});
    }

    void playerWindowCreated(MidiFilePlayerPresenter& presenter) override { players.push_back(&presenter); }

    void showSetupAssistant(ODDeviceDocument& d, const std::string& title) override {
        documents.log.push_back("assistant: " + title);
        if (documents.showSetupAssistant) documents.showSetupAssistant(d, title);
    }
    void showMainWindow(ODDeviceDocument& d) override {
        documents.log.push_back("main window");
        if (documents.showMainWindow) documents.showMainWindow(d);
    }
    void closeMainWindow() override { documents.log.push_back("close main window"); }
    void documentClosed(ODDeviceDocument& d) override {
        documents.log.push_back("closed");
        if (documents.documentClosed) documents.documentClosed(d);
    }
    void revertWithFileName(ODDeviceDocument& d, const std::string& path) override {
        documents.log.push_back("revert: " + path);
        if (documents.revertWithFileName) documents.revertWithFileName(d, path);
    }

private:
    std::shared_ptr<TabWindowPort> tab(TabWindows::Request r) {
        tabs.requests.push_back(std::move(r));
        auto w = std::make_shared<RecordingTabWindow>();
        tabs.windows.push_back(w);
        return w;
    }
};

/// A checker that answers from a queue and records the devices it was run on.
class ScriptedChecker final : public ConsistencyCheckerPort {
public:
    std::vector<ODSynth*> runs;
    bool answer = false;
    bool containsProblems(ODSynth& synth) override {
        runs.push_back(&synth);
        return answer;
    }
    static ScriptedChecker& install(Context& context = Context::current()) {
        auto c = std::make_unique<ScriptedChecker>();
        auto& ref = *c;
        context.instance<ConsistencyCheckerSlot>().setConsistencyChecker(std::move(c));
        return ref;
    }
};

} // namespace ondrelle::fakes
