#pragma once
#include "FakeMidiDevice.h"
#include "FakeWindowPorts.h"
#include "ModelBuilders.h"
#include "TestEnvironment.h"
#include "editors/AddPatchSheetPresenter.h"
#include "editors/CopySheetPresenter.h"
#include "editors/PatchListEditorPresenter.h"
#include "editors/RenumberSheetPresenter.h"
#include "midi/GlobalPrefs.h"
#include "midi/RMIDI.h"
#include "midi/RMIDIMsg.h"
#include "midi/SynthPrefs.h"
#include "midi/virtual/VirtualMidiStudio.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODDragDictionary.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ondrelle::test {

using Bytes = std::vector<std::uint8_t>;

/// A device with its document, one channel name set and banks whose lists are registered.
struct TestDevice {
    explicit TestDevice(const std::string& model) {
        synth = std::make_unique<ODSynth>();
        synth->setModel(model);
        synth->setDocument(&document);
        set = std::make_shared<ODChannelSet>();
        set->setChannels("1-16");
        set->setName("All");
        synth->addChannelNameSet(set);
    }
    /// A bank named `name` with these patches (name, MSB, LSB, program; 255 for unset).
    ODBankPtr addBank(const std::string& name, const ODPatchArray& patches) {
        auto bank = ODBank::create();
        bank->setName(name);
        auto list = ODPatchList::create();
        list->setName(name);
        bank->setPatchList(list);
        set->addBank(bank);
        synth->addPatchList(list);
        list->setPatches(patches);
        synth->updateAllBanks();
        return bank;
    }
    std::size_t takeEdits() { return test::takeEdits(document); }
    fakes::FakeMidiDocument document;
    std::unique_ptr<ODSynth> synth;
    ODChannelSetPtr set;
};

/// Patches P0 .. P(n-1), programs 0 .. n-1, no bank select.
inline ODPatchArray numberedPatches(int n, const std::string& prefix = "P") {
    ODPatchArray out;
    for (int i = 0; i < n; ++i)
        out.push_back(patch(prefix + std::to_string(i), 255, 255, i));
    return out;
}

/// What a view records of the controller's callbacks.
struct RecordingView {
    int reloads = 0;
    int states = 0;
    std::vector<int> scrolls;
    int firstResponder = 0;
    std::optional<std::string> pasteboard;
    int pasteboardClears = 0;
    std::vector<std::string> textEditor;

    PatchListEditorPresenter::View view() {
        PatchListEditorPresenter::View v;
        v.reloadRows = [this] { ++reloads; };
        v.stateChanged = [this] { ++states; };
        v.scrollToRow = [this](int r) { scrolls.push_back(r); };
        v.makeTableFirstResponder = [this] { ++firstResponder; };
        v.clearPasteboard = [this] {
            ++pasteboardClears;
            pasteboard = std::string();
        };
        v.setPasteboardText = [this](const std::string& t) { pasteboard = t; };
        v.pasteboardText = [this] { return pasteboard; };
        v.openInTextEditor = [this](const std::string& t) { textEditor.push_back(t); };
        return v;
    }
};

/// A context on the virtual MIDI backend with device "X1" routed to the destination "Synth",
/// active and past its start-up, holding bank "Bank A" of seven patches P0-P6.
class PatchListTest : public ::testing::Test {
protected:
    PatchListTest() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        studio().addDestination("Synth");
        dest = ctx.context().instance<RMIDI>().destinations().at(0);
        dest->useOutPort("synth");
        dev.synth->prefs().setSynthPort(dest);
        Context::current().instance<GlobalPrefs>().setActiveSynth(dev.synth.get());
        bank = dev.addBank("Bank A", numberedPatches(7));
        list = bank->patchList();
        dev.synth->setStartingUp(false);
        dev.takeEdits();
    }
    ~PatchListTest() override {
        editors.clear();
        Context::current().instance<GlobalPrefs>().setActiveSynth(nullptr);
    }

    VirtualMidiStudio& studio() { return ctx.context().instance<VirtualMidiStudio>(); }
    std::vector<Bytes> sent() {
        studio().deliverDue();
        std::vector<Bytes> out;
        for (const auto& d : studio().delivered("Synth"))
            out.push_back(d.bytes);
        studio().clearDeliveries();
        return out;
    }

    /// Makes editors as the front end's window ports do: each bound to a recording view and
    /// loaded; the fixture keeps them as a document keeps its windows.
    std::shared_ptr<PatchListWindowPort> makeEditor(const ODPatchListPtr& l, int channel) {
        auto e = std::make_shared<PatchListEditorPresenter>(ctx.context(), l, channel);
        views.push_back(std::make_unique<RecordingView>());
        e->setView(views.back()->view());
        e->windowDidLoad();
        editors.push_back(e);
        return e;
    }

    /// The editor of the list, opened the way the bank tab opens it while `device` is active.
    PatchListEditorPresenter& openEditor(const ODPatchListPtr& l, TestDevice* device = nullptr,
                                         int channel = 0) {
        if (!factoryInstalled_) {
            fakes::FakeWindowPorts::install(ctx.context()).model.make =
                [this](const ODPatchListPtr& l, const ODBankPtr&, int channel) {
                    return makeEditor(l, channel);
                };
            factoryInstalled_ = true;
        }
        Context::current().instance<GlobalPrefs>().setActiveSynth((device ? device : &dev)->synth.get());
        l->showWindowForBankChannel(l->anyOwner(), channel);
        Context::current().instance<GlobalPrefs>().setActiveSynth(dev.synth.get());
        auto w = std::dynamic_pointer_cast<PatchListEditorPresenter>(l->pw());
        EXPECT_NE(w, nullptr);
        return *w;
    }
    RecordingView& viewOf(std::size_t i) { return *views.at(i); }

    /// Answers the next sheet of type S: `fill` sets its fields, then OK.
    template <class S, class Fill> void answerSheet(Fill fill) {
        ctx.ui().sheetAnswers.push_back([fill](SheetPresenter& s) {
            auto* sheet = dynamic_cast<S*>(&s);
            if (!sheet) return false;
            fill(*sheet);
            sheet->ok();
            return true;
        });
    }
    void cancelSheet() {
        ctx.ui().sheetAnswers.push_back([](SheetPresenter& s) {
            if (auto* a = dynamic_cast<AddPatchSheetPresenter*>(&s)) a->cancel();
            return false;
        });
    }

    std::vector<std::string> names() const { return namesOf(list->patches()); }

    LogCapture quiet;
    fakes::TestContext ctx;
    TestDevice dev{"X1"};
    std::shared_ptr<RMIDIEndpoint> dest;
    ODBankPtr bank;
    ODPatchListPtr list;
    std::vector<std::unique_ptr<RecordingView>> views;
    std::vector<std::shared_ptr<PatchListEditorPresenter>> editors;
    bool factoryInstalled_ = false;
};

} // namespace ondrelle::test
