/*
 * Shared ground for the note list tests: a small device builder and a fixture that joins such a
 * device to a virtual MIDI port. The device's synth port is the virtual destination, so what the
 * code under test sends there can be read back with sent(). Tests add their sets and lists first
 * and then call ready(), so that this setup does not show up as edits.
 */
#pragma once
#include "FakeMidiDevice.h"
#include "FakeWindowPorts.h"
#include "TestEnvironment.h"
#include "midi/GlobalPrefs.h"
#include "midi/RMIDI.h"
#include "midi/SynthPrefs.h"
#include "midi/virtual/VirtualMidiStudio.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODChannelSet.h"
#include "model/ODDragDictionary.h"
#include "model/ODNoteList.h"
#include "model/ODSynth.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ondrelle::test {

/// A device with its document, past its start-up.
struct NoteDevice {
    // Declared before the synth, which keeps a pointer to it, so that it is destroyed after the
    // synth.
    fakes::FakeMidiDocument document;
    std::unique_ptr<ODSynth> synth = std::make_unique<ODSynth>();

    explicit NoteDevice(const std::string& model) {
        synth->setDocument(&document);
        synth->setManufacturer("Acme");
        synth->setModel(model);
    }
    ODSynth* operator->() { return synth.get(); }
    ODSynth& operator*() { return *synth; }
    // Ends the start-up state first and then empties the record of dirty calls, so later entries
    // come from the test itself.
    void ready() {
        synth->setStartingUp(false);
        document.dirtyCalls.clear();
    }
    /// Whether the document was last told it is edited.
    [[nodiscard]] bool dirty() const { return synth->prefs().synthDirty(); }

    ODChannelSetPtr addSet(const std::string& name, const std::string& channels) {
        auto set = std::make_shared<ODChannelSet>();
        set->setChannels(channels);
        set->setName(name);
        synth->addChannelNameSet(set);
        return set;
    }
    /// A list of notes with the given numbers, named "N<number>".
    ODNoteListPtr addList(const std::string& name, const std::vector<int>& numbers) {
        auto list = std::make_shared<ODNoteList>(name);
        std::vector<std::shared_ptr<Note>> notes;
        for (int n : numbers)
            notes.push_back(std::make_shared<Note>(n, "N" + std::to_string(n)));
        list->setNotes(notes);
        synth->addNoteList(list);
        return list;
    }
};

inline std::vector<int> numbersOf(const ODNoteList& list) {
    std::vector<int> out;
    for (const auto& n : list.notes())
        out.push_back(n->midiNote());
    return out;
}

/// A fresh context on the virtual MIDI backend with MIDI output off, and an active device whose
/// synth port is the virtual destination "Synth".
class NoteEditorTest : public ::testing::Test {
protected:
    NoteEditorTest() {
        // The backend must be chosen before RMIDI is first asked for below. The destination is
        // likewise added before the list is read, as at(0) throws on an empty list.
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        ctx.settings().setOverride("OD_midiOn", Value(false));
        studio().addDestination("Synth");
        auto dest = ctx.context().instance<RMIDI>().destinations().at(0);
        dest->useOutPort("synth");
        dev->prefs().setSynthPort(dest);
        ctx.context().instance<GlobalPrefs>().setActiveSynth(dev.synth.get());
        windows = &fakes::FakeWindowPorts::install(ctx.context()).notes;
    }
    VirtualMidiStudio& studio() { return ctx.context().instance<VirtualMidiStudio>(); }
    /// Every message delivered so far.
    std::vector<std::vector<std::uint8_t>> sent() {
        // Messages already due are delivered first. Nothing is cleared here, so a later call
        // returns the earlier messages again.
        studio().deliverDue();
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& d : studio().delivered("Synth"))
            out.push_back(d.bytes);
        return out;
    }
    ODDragDictionary& drag() { return Context::current().instance<ODDragDictionary>(); }

    LogCapture quiet;
    // Declared before the device, so the context exists while the device is built and outlives it.
    fakes::TestContext ctx;
    NoteDevice dev{"X1"};
    fakes::FakeWindowPorts::NoteWindows* windows = nullptr;
};

} // namespace ondrelle::test
