/*
 * Exercises notes, note groups and note lists, then the controller list and the association array.
 * Notes and groups refer to each other, and the tests check that both sides agree after adding,
 * moving, removing and copying. A note list tells its subscribers through tasks on the event loop
 * of its device's context, so those tests set a device first and then run a loop turn before
 * looking at the calls. Windows come from a fake factory that records what it is asked to do.
 */
#include "FakeWindowPorts.h"
#include "TestEnvironment.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODAssociationArray.h"
#include "model/ODControllerList.h"
#include "model/ODNoteList.h"
#include "model/ODSynth.h"
#include "util/Log.h"

#include <gtest/gtest.h>

namespace ondrelle {
namespace {

// Groups and lists share ownership of their notes, so the tests need them as shared pointers.
std::shared_ptr<Note> note(int n, const char* name) {
    return std::make_shared<Note>(n, name);
}

// The octave is the note number divided by 12, less 2, and the remainder picks the pitch. For 61
// that is 5 - 2 = 3 with remainder 1, so C#3; for 127 it is 10 - 2 = 8 with remainder 7, so G8.
TEST(Note, AsciiPitchNames) {
    const struct {
        int note;
        const char* ascii;
    } cases[] = {{0, "C-2"}, {36, "C1"}, {60, "C3"}, {61, "C#3"}, {127, "G8"}, {11, "B-2"}, {12, "C-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(Note(c.note, "x").ascii(), c.ascii) << c.note;
    Note n;
    EXPECT_EQ(n.name(), "*");
    EXPECT_EQ(n.midiNote(), 0);
    EXPECT_EQ(n.group(), nullptr);
    n.setMidiNote(200); // kept to the MIDI range where it enters
    EXPECT_EQ(n.midiNote(), 127);
    n.setMidiNote(-5);
    // The fields are number, pitch and name with tabs between them.
    EXPECT_EQ(Note(38, "Snare").groupDisplay(), "38\tD1\tSnare");
}

// A note belongs to one group at most, and the group's list and the note's own link must change
// together.
TEST(NoteGroup, MembershipStaysSingle) {
    auto kicks = std::make_shared<NoteGroup>("Kicks");
    auto snares = std::make_shared<NoteGroup>("Snares");
    auto n = note(36, "Kick");
    kicks->addNote(n);
    kicks->addNote(n);
    EXPECT_EQ(kicks->notes().size(), 1u);
    EXPECT_EQ(n->groupName(), "Kicks");
    // Adding to a second group takes the note out of the first; no removeNote call is needed
    // beforehand.
    snares->addNote(n);
    EXPECT_TRUE(kicks->notes().empty());
    EXPECT_EQ(n->group(), snares);
    snares->removeNote(n);
    EXPECT_EQ(n->group(), nullptr);
    EXPECT_EQ(n->groupName(), "");

    kicks->addNote(note(35, "Kick 2"));
    const auto copy = kicks->copy();
    ASSERT_EQ(copy->notes().size(), 1u);
    // Copying a group duplicates its notes as well. The new notes must point to the new group, or
    // the original would lose members to its copy.
    EXPECT_NE(copy->notes()[0], kicks->notes()[0]);
    EXPECT_EQ(copy->notes()[0]->group(), copy);
    EXPECT_EQ(copy->name(), "Kicks");
}

TEST(ODNoteList, CopyKeepsGroupMembership) {
    fakes::TestContext tc;
    auto list = std::make_shared<ODNoteList>("Kit");
    auto g = list->newNoteGroup();
    g->setName("Drums");
    auto a = note(36, "Kick"), b = note(42, "Hat"), c = note(49, "Crash");
    // The middle note stays ungrouped, so the copy has to match members to the right notes: the
    // group's second member is the list's third note.
    list->setNotes({a, b, c});
    g->addNote(a);
    g->addNote(c);

    const auto copy = list->copy();
    EXPECT_EQ(copy->name(), "Kit");
    ASSERT_EQ(copy->notesCount(), 3u);
    ASSERT_EQ(copy->groupCount(), 1u);
    const auto& cg = copy->groups()[0];
    EXPECT_EQ(cg->name(), "Drums");
    ASSERT_EQ(cg->notes().size(), 2u);
    // The group holds the very note objects of the copy's list, not further copies.
    EXPECT_EQ(cg->notes()[0], copy->notes()[0]);
    EXPECT_EQ(cg->notes()[1], copy->notes()[2]);
    EXPECT_EQ(copy->notes()[1]->group(), nullptr);
    EXPECT_EQ(copy->notes()[2]->group(), cg);
    EXPECT_NE(copy->notes()[0], a);
    EXPECT_EQ(copy->notes()[1]->name(), "Hat");
    EXPECT_EQ(copy->subscriberCount(), 0u);
    EXPECT_EQ(copy->synth(), nullptr);
}

// Removal works in both directions: a note leaving the list also leaves its group, and a group
// leaving the list lets go of its notes without deleting them.
TEST(ODNoteList, NotesAndGroupsStayConsistent) {
    fakes::TestContext tc;
    ODNoteList list;
    list.setNotes({note(36, "Kick")});
    list.setNotes({note(38, "Snare")});
    EXPECT_EQ(list.notesCount(), 2u); // appends, does not replace

    auto g = list.newNoteGroup();
    // Copies of the pointers, needed because the list changes below while both notes are still
    // examined.
    const auto kick = list.notes()[0], snare = list.notes()[1];
    g->addNote(kick);
    g->addNote(snare);
    // A note removed from the list leaves its group too, so no writer finds it there.
    list.removeNote(kick);
    EXPECT_EQ(list.notesCount(), 1u);
    EXPECT_EQ(g->notes().size(), 1u);
    EXPECT_EQ(kick->group(), nullptr);
    // Removing a group keeps its notes in the list, ungrouped.
    list.removeNoteGroup(g);
    EXPECT_EQ(list.groupCount(), 0u);
    EXPECT_EQ(list.notesCount(), 1u);
    EXPECT_EQ(snare->group(), nullptr);
    EXPECT_EQ(list.groupNameForNote(*snare), "");
}

// Stores the operation together with the list's name, read during the call. That shows both which
// operation ran and that the list was still usable then.
class RecordingPatch : public NoteListSubscriber {
public:
    std::vector<std::string> calls;
    void sendPatchChange(ODNoteList* l) override { calls.push_back("sendPatchChange " + l->name()); }
    void removeNoteList(ODNoteList* l) override { calls.push_back("removeNoteList " + l->name()); }
};

// Subscribing twice and subscribing null both have no effect, so four calls leave two subscribers.
// Notification is posted to the loop and not run inside notifySubscribers.
TEST(ODNoteList, SubscribersAreToldOnTheNextTurn) {
    fakes::TestContext tc;
    auto list = std::make_shared<ODNoteList>("Kit");
    ODSynth device(&tc.context()); // the list is told and shown through its device's context
    list->setSynth(&device);
    auto p1 = std::make_shared<RecordingPatch>(), p2 = std::make_shared<RecordingPatch>();
    list->addSubscriber(p1);
    list->addSubscriber(p1);
    list->addSubscriber(p2);
    list->addSubscriber(std::shared_ptr<RecordingPatch>());
    EXPECT_EQ(list->subscriberCount(), 2u);

    list->notifySubscribers(&NoteListSubscriber::removeNoteList);
    EXPECT_TRUE(p1->calls.empty()); // not at once
    // The list may be dropped before the turn: the task keeps it for the comparison.
    std::weak_ptr<ODNoteList> weak = list;
    list.reset();
    EXPECT_FALSE(weak.expired());
    // Running the task also frees its reference to the list, the last one, which is why the weak
    // pointer has expired afterwards.
    tc.loop().turn();
    EXPECT_EQ(p1->calls, std::vector<std::string>{"removeNoteList Kit"});
    EXPECT_EQ(p2->calls, std::vector<std::string>{"removeNoteList Kit"});
    EXPECT_TRUE(weak.expired());
}

// Counts both operations, so a call of either kind would show up.
class OtherSubscriber : public NoteListSubscriber {
public:
    int calls = 0;
    void sendPatchChange(ODNoteList*) override { ++calls; }
    void removeNoteList(ODNoteList*) override { ++calls; }
};

TEST(ODNoteList, OperationOfASubscriberClassPassesOverOtherClasses) {
    fakes::TestContext tc;
    auto list = std::make_shared<ODNoteList>("Kit");
    ODSynth device(&tc.context()); // the list is told and shown through its device's context
    list->setSynth(&device);
    auto p = std::make_shared<RecordingPatch>();
    auto other = std::make_shared<OtherSubscriber>();
    // Goes in first, so the test also shows that passing over one subscriber does not end the
    // walk.
    list->addSubscriber(other);
    list->addSubscriber(p);
    // The member pointer names the class RecordingPatch, not the base, so the operation applies
    // just to subscribers of that class.
    list->notifySubscribers(&RecordingPatch::sendPatchChange);
    tc.loop().turn();
    EXPECT_EQ(p->calls, std::vector<std::string>{"sendPatchChange Kit"});
    EXPECT_EQ(other->calls, 0);
}

// Transmitting ends in sendPatchChange on the subscribers, again by way of the loop. With the MIDI
// setting off nothing is posted, so the next turn reports 0.
TEST(ODNoteList, TransmitAsksSubscribersWhileMIDIIsOn) {
    fakes::TestContext tc;
    auto list = std::make_shared<ODNoteList>("Kit");
    ODSynth device(&tc.context()); // the list is told and shown through its device's context
    list->setSynth(&device);
    auto p = std::make_shared<RecordingPatch>();
    auto gone = std::make_shared<RecordingPatch>();
    list->addSubscriber(p);
    list->addSubscriber(gone);
    list->transmit();
    gone.reset(); // a patch destroyed before the turn is simply not called
    tc.loop().turn();
    EXPECT_EQ(p->calls, std::vector<std::string>{"sendPatchChange Kit"});

    tc.settings().setBool("OD_midiOn", false);
    list->transmit();
    EXPECT_EQ(tc.loop().turn(), 0u);
    // Of the two subscribers added, one was destroyed and this call removes the other. The count
    // is 0, so a destroyed subscriber is not counted.
    list->removeSubscriber(p.get());
    EXPECT_EQ(list->subscriberCount(), 0u);
}

// Follows one window through its life: no factory, opening, showing again, renaming, closing and
// reopening. A missing factory is logged and is no error.
TEST(ODNoteList, NoteWindowOpensOnceAndFollowsTheName) {
    fakes::TestContext tc;
    auto list = std::make_shared<ODNoteList>("Kit");
    ODSynth device(&tc.context()); // the list is told and shown through its device's context
    list->setSynth(&device);
    LogCapture log;
    list->showWindowWithChannel(9); // no factory: nothing opens
    EXPECT_FALSE(list->openWindow());
    EXPECT_TRUE(log.contains("notelist: Kit has no window to open"));

    auto* factory = &fakes::FakeWindowPorts::install().notes;
    list->addNote(note(36, "Kick"));
    list->showWindowWithChannel(9);
    // Showing again brings the existing window forward instead of asking the factory for another,
    // which explains the two bringToFront entries and the single window.
    list->showWindowWithChannel(9);
    ASSERT_EQ(factory->windows.size(), 1u);
    const auto& w = factory->windows[0];
    EXPECT_EQ(w->channel, 9);
    EXPECT_EQ(w->notesGiven, 1u);
    EXPECT_TRUE(list->openWindow());
    list->setName("Kit 2");
    list->moveWindowToFront();
    // The order matters: the notes are handed over before the window first comes to the front. The
    // rename and the move to the front add the last three entries.
    EXPECT_EQ(w->calls, (std::vector<std::string>{"setNotes", "bringToFront", "bringToFront",
                                                  "setTitle Kit 2", "redraw", "raiseWindow"}));
    // The list forgets its window here. Without this call the next show would go to the closed
    // window instead of making a second one.
    list->closingWindow();
    EXPECT_FALSE(list->openWindow());
    list->showWindowWithChannel(0);
    EXPECT_EQ(factory->windows.size(), 2u);
}

// Controllers are numbered 0 to 127 and index 128 gives null. Names start out empty until
// useDefaults fills in the standard ones.
TEST(ODControllerList, HundredTwentyEightControllersAndStandardNames) {
    fakes::TestContext tc;
    ODControllerList list;
    ASSERT_EQ(list.countOfControllers(), 128u);
    const ODController* c64 = list.objectInControllersAtIndex(64);
    ASSERT_NE(c64, nullptr);
    EXPECT_EQ(c64->number(), "64");
    EXPECT_EQ(c64->name(), "");
    EXPECT_EQ(c64->type(), "7bit");
    EXPECT_EQ(list.objectInControllersAtIndex(128), nullptr);

    // Controller 3 has no name in the MIDI standard, so it can show that useDefaults leaves a
    // user's name alone where it has nothing to put there.
    list.objectInControllersAtIndex(3)->setName("My Knob");
    ASSERT_TRUE(list.useDefaults());
    EXPECT_EQ(list.objectInControllersAtIndex(7)->name(), "Channel Volume");
    EXPECT_EQ(list.objectInControllersAtIndex(64)->name(), "Sustain Pedal");
    EXPECT_EQ(list.objectInControllersAtIndex(127)->name(), "Poly Mode On");
    EXPECT_EQ(list.objectInControllersAtIndex(3)->name(), "My Knob"); // no standard name: kept
}

// Either side being null raises the same exception type, and the reason tells which side it was.
TEST(ODAssociation, NullRaisesTheNamedError) {
    auto patch = std::shared_ptr<ODPatch>(); // null
    try {
        ODAssociation a(Value("Kit"), patch);
        // Reached when the constructor does not throw; without it a missing exception would pass
        // unnoticed.
        FAIL() << "no error";
    } catch (const ODAssociationException& e) {
        EXPECT_EQ(ODAssociationException::name(), "ODAssociation Exception");
        EXPECT_STREQ(e.what(), "Passing nil to setObjB");
    }
    try {
        // The second value is valid, so the error can come from the first one alone. A default
        // Value counts as null.
        BasicODAssociation<Value, std::shared_ptr<int>> a(Value(), std::make_shared<int>(1));
        FAIL() << "no error";
    } catch (const ODAssociationException& e) {
        EXPECT_EQ(e.reason(), "Passing nil to setObjA");
    }
    BasicODAssociation<Value, std::shared_ptr<int>> ok(Value(1), std::make_shared<int>(1));
    EXPECT_THROW(ok.setObjB(nullptr), ODAssociationException);
    EXPECT_EQ(*ok.objB(), 1); // unchanged by the refused call
}

// One key may have several partners. The lookup for all of them returns matches in the order they
// were added, here p1 before p2, and the single lookup gives null when nothing matches.
TEST(ODAssociationArray, LookupsBothWays) {
    using Array = BasicODAssociationArray<Value, std::shared_ptr<int>>;
    auto p1 = std::make_shared<int>(1), p2 = std::make_shared<int>(2), p3 = std::make_shared<int>(3);
    Array arr;
    arr.addAssociation({Value("Kit"), p1});
    arr.addAssociation({Value(2), p3});
    arr.addAssociation({Value("Kit"), p2});
    EXPECT_EQ(arr.allBforA(Value("Kit")), (std::vector<std::shared_ptr<int>>{p1, p2}));
    EXPECT_TRUE(arr.allBforA(Value("Other")).empty());
    EXPECT_EQ(arr.anyBforA(Value(2)), p3);
    EXPECT_EQ(arr.anyBforA(Value("2")), nullptr); // value equality keeps names and numbers apart
    EXPECT_EQ(arr.allAforB(p2), std::vector<Value>{Value("Kit")});
    EXPECT_EQ(arr.associationCount(), 3u);
    // Three associations occupy indexes 0 to 2, so 3 is just past the end and gives null.
    EXPECT_EQ(arr.associationAtIndex(3), nullptr);
}

} // namespace
} // namespace ondrelle
