#pragma once
#include "FakeMidiDevice.h"
#include "FakeWindowPorts.h"
#include "ModelBuilders.h"
#include "TestEnvironment.h"
#include "editors/NoteWindowPresenter.h"
#include "editors/PatchListEditorPresenter.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODDragDictionary.h"
#include "model/ODMode.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle::test {

/// A device with its document, built the way a reader leaves one: modes, channel name sets on
/// channels, banks with registered lists.
struct Device {
    fakes::FakeMidiDocument document;
    std::unique_ptr<ODSynth> synth;

    explicit Device(const std::string& model = "X1") {
        synth = std::make_unique<ODSynth>();
        synth->setDocument(&document);
        synth->setManufacturer("Acme");
        synth->setModel(model);
    }
    ODSynth& operator*() { return *synth; }
    ODSynth* operator->() { return synth.get(); }

    ODModePtr addMode(const std::string& name) {
        auto m = std::make_shared<ODMode>();
        m->setName(name);
        synth->addObjectToModes(m);
        return m;
    }
    /// A set of the mode on the given channels.
    ODChannelSetPtr addSet(const ODModePtr& mode, const std::string& name, const std::string& channels) {
        auto s = std::make_shared<ODChannelSet>();
        s->setChannels(channels);
        s->setName(name);
        s->setMode(mode);
        mode->addChannelsFromSet(s);
        synth->addChannelNameSet(s);
        return s;
    }
    /// A bank in the set with its own registered list holding the patches.
    ODBankPtr addBank(const ODChannelSetPtr& set, const std::string& name, ODPatchArray patches = {},
                      ODBankSelect bs = {}) {
        auto b = ODBank::create();
        b->setName(name);
        auto list = ODPatchList::create();
        list->setName(name);
        b->setPatchList(list);
        b->setPatchListName(name);
        list->setPatches(patches);
        b->setBankSelect(bs);
        set->addBank(b);
        synth->addPatchList(list);
        synth->updateAllBanks();
        return b;
    }
    /// Marks of the document as edited; resets the record.
    std::size_t takeEdits() { return test::takeEdits(document); }
};

inline std::vector<std::string> bankNames(const ODSynth& synth) {
    std::vector<std::string> out;
    for (const auto& b : synth.allBanks())
        out.push_back(b->name());
    return out;
}

/// The front end's patch list and note windows as real presenters, each with a view that closes
/// the way a window does (it tells its presenter) and records the title it opened with.
struct ClosingWindows {
    explicit ClosingWindows(Context& context) {
        auto& ports = fakes::FakeWindowPorts::install(context);
        ports.model.make = [this, &context](const ODPatchListPtr& list, const ODBankPtr&, int channel) {
            return keep(std::make_shared<PatchListEditorPresenter>(context, list, channel), editors);
        };
        ports.notes.make = [this, &context](const ODNoteListPtr& list, int channel) {
            return keep(std::make_shared<NoteWindowPresenter>(context, list, channel), notes);
        };
    }
    std::vector<std::string> closed;
    std::vector<std::shared_ptr<PatchListEditorPresenter>> editors;
    std::vector<std::shared_ptr<NoteWindowPresenter>> notes;

private:
    template <class Presenter>
    std::shared_ptr<Presenter> keep(std::shared_ptr<Presenter> w,
                                    std::vector<std::shared_ptr<Presenter>>& kept) {
        w->windowDidLoad();
        typename Presenter::View v;
        v.close = [this, p = w.get(), title = w->title()] {
            closed.push_back(title);
            p->windowClosing();
        };
        w->setView(std::move(v));
        kept.push_back(w);
        return w;
    }
};

/// A fresh context (virtual MIDI, MIDI output off) and one active device past its start-up.
class EditorTest : public ::testing::Test {
protected:
    EditorTest() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        ctx.settings().setOverride("OD_midiOn", Value(false));
        Context::current().instance<GlobalPrefs>().setActiveSynth(dev.synth.get());
    }
    /// Ends the start-up of every device made (after the fixture built them).
    void ready(Device& d) {
        d->setStartingUp(false);
        d.takeEdits();
    }
    /// The next sheet is answered by `fn` (which fills the sheet and returns its OK).
    template <class Sheet> void answerSheet(std::function<bool(Sheet&)> fn) {
        ctx.ui().sheetAnswers.push_back([fn](SheetPresenter& s) {
            auto* sheet = dynamic_cast<Sheet*>(&s);
            return sheet && fn(*sheet);
        });
    }

    LogCapture quiet;
    fakes::TestContext ctx;
    Device dev;
};

} // namespace ondrelle::test
