/*
 * Checks how note lists, notes, groups and patches work with the device they belong to: the ID it
 * puts into sysex bytes, the dirty flag their edits raise, and the subscriptions patches hold on a
 * note list. A patch subscribes when it is given a list and leaves when it is destroyed. When the
 * device deletes a list, its patches let go of it on the next turn of the event loop.
 */
#include "TestEnvironment.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODControllerList.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "model/SXmsg.h"

#include <gtest/gtest.h>

#include <functional>

namespace ondrelle {
namespace {

/// An active device whose dirty flag the test reads and clears.
class ListsOnDevice : public testing::Test {
protected:
    ListsOnDevice() { Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get()); }
    // Reading also clears the flag, so each call reports just what happened since the one before.
    bool takeDirty() {
        const bool d = synth->prefs().synthDirty();
        synth->prefs().setSynthDirty(false);
        return d;
    }

    // Must stay above synth: the device is created inside this context and has to be destroyed
    // before it.
    fakes::TestContext ctx;
    std::unique_ptr<ODSynth> synth = std::make_unique<ODSynth>();
};

TEST_F(ListsOnDevice, HexBytesTakeTheDevicesID) {
    const SXmsg sx("F0 41", 0, "42 12 F7");
    synth->setUserSysexID(16);
    // The device's ID goes between the two hex parts, at index 2: 16 is 0x10. With an ID base of 1
    // it is sent as 16 - 1 = 15, or 0x0F.
    EXPECT_EQ(sx.hexBytes(synth->deviceSysexID()),
              (std::vector<std::uint8_t>{0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}));
    synth->setIdBase(1);
    EXPECT_EQ(sx.hexBytes(synth->deviceSysexID())[2], 0x0F); // the device counts its IDs from 1
    EXPECT_EQ(sx.hexBytes(ODSynth().deviceSysexID())[2], 0x00);
}

TEST_F(ListsOnDevice, EditsAreMarkedOnlyOnceStartingUpIsOver) {
    auto list = std::make_shared<ODNoteList>("Kit");
    synth->addNoteList(list);
    auto n = std::make_shared<Note>(36, "Kick");
    list->addNote(n);
    auto group = list->newNoteGroup();
    struct Case {
        const char* what;
        std::function<void()> edit;
        bool marks;
    };
    // The order matters. An "equal" case repeats the value set earlier in the same round and so
    // changes nothing, and the removals need the note and group that are still in the list.
    const Case cases[] = {
        {"note name", [&] { n->setName("Kick 1"); }, true},
        {"equal note name", [&] { n->setName("Kick 1"); }, false},
        {"note number", [&] { n->setMidiNote(35); }, true},
        {"group joins", [&] { group->addNote(n); }, true},
        {"group name", [&] { group->setName("Kicks"); }, true},
        {"list name", [&] { list->setName("Kit 2"); }, true},
        {"equal list name", [&] { list->setName("Kit 2"); }, false},
        {"notes appended", [&] { list->setNotes({std::make_shared<Note>(38, "Snare")}); }, true},
        {"group removed", [&] { list->removeNoteGroup(group); }, true},
        {"note removed", [&] { list->removeNote(n); }, true},
        {"control name list",
         [&] {
             // This list is not added to the device, so naming it and its controller leaves the
             // flag alone.
             ODControllerList c;
             c.setName("Knobs");
             c.objectInControllersAtIndex(1)->setName("Wheel");
         },
         false},
    };
    for (bool startingUp : {true, false}) {
        synth->setStartingUp(startingUp);
        takeDirty();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (startingUp ? " while starting up" : ""));
            c.edit();
            EXPECT_EQ(takeDirty(), c.marks && !startingUp);
        }
        // Undo the effects so the second round edits again.
        n->setName("Kick");
        // Names and number go back to their first values, because setting an equal name marks
        // nothing and the second round would then fail.
        n->setMidiNote(36);
        list->setName("Kit");
        // The cases hold group by reference, so they use this new one in place of the group just
        // removed.
        group = list->newNoteGroup();
        list->addNote(n);
    }
}

TEST_F(ListsOnDevice, DeletedListIsDroppedByItsPatchesOnTheNextTurn) {
    auto list = synth->newNoteNameList();
    list->setName("Kit");
    EXPECT_EQ(list->synth(), synth.get());
    auto patch = ODPatch::create();
    patch->setNoteList(list);
    // Setting the same list again must not subscribe the patch twice.
    patch->setNoteList(list);
    EXPECT_EQ(list->subscriberCount(), 1u);

    synth->deleteNoteNameList(list);
    EXPECT_EQ(patch->noteList(), list); // still there until the loop turns
    ctx.loop().turn();
    EXPECT_EQ(patch->noteList(), nullptr);
    EXPECT_EQ(synth->countOfNoteLists(), 0u);
}

TEST_F(ListsOnDevice, PatchesLeaveTheirListWhenTheyGo) {
    auto list = synth->newNoteNameList();
    {
        auto patch = ODPatch::create();
        patch->setNoteList(list);
        EXPECT_EQ(list->subscriberCount(), 1u);
    }
    // No turn of the loop is needed here: the patch unsubscribes as it is destroyed, so the list
    // keeps no pointer to it.
    EXPECT_EQ(list->subscriberCount(), 0u);
    EXPECT_TRUE(list->subscribers().empty());
}

} // namespace
} // namespace ondrelle
