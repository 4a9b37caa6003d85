/*
 * Exercises NoteWindowPresenter, the editor for the notes of one list, by calling it as its window
 * would. A test builds a list on the fixture's device, opens one or more presenters, and then
 * reads the list itself as well as the presenter's rows and selection, since both have to agree.
 * In the drag tests writeRows on the source fills a shared record which the target's validateDrop
 * and acceptDrop depend on, so it has to be called first. The playing test also steps a test
 * clock, because a note's end goes out later than its start.
 */
#include "editors/NoteWindowPresenter.h"
#include "midi/RMIDIMsg.h"
#include "test_notelist_support.h"

namespace ondrelle::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class NoteWindowTest : public NoteEditorTest {
protected:
    NoteWindowTest() { dev.ready(); }
    // The default channel 9 is MIDI channel 10 counted from 0.
    std::unique_ptr<NoteWindowPresenter> window(const ODNoteListPtr& list, int channel = 9) {
        return std::make_unique<NoteWindowPresenter>(ctx.context(), list, channel);
    }
};

// The limit concerns the number of notes, not distinct numbers: {40} plus 0 to 127 makes 1 + 128 =
// 129, so the whole range is refused and not cut to fit. The same holds for a range that leaves 0
// to 127: 120 to 128 adds none of its valid numbers.
TEST_F(NoteWindowTest, AddingARangeKeepsTheListWithin128Notes) {
    struct Case {
        std::vector<int> before;
        std::string from, to;
        std::vector<int> after;
    };
    std::vector<int> all(128);
    for (int i = 0; i < 128; ++i)
        all[std::size_t(i)] = i;
    const std::vector<Case> cases = {
        {{}, "36", "51", {36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51}},
        {{40}, "0", "127", {40}},         // would make 129 notes
        {{}, "0", "127", all},            // exactly 128
        {{38}, "37", "38", {38, 37, 38}}, // existing numbers stay, new ones follow
        {{38}, "40", "36", {38}},         // an empty range into a short list
        {{38}, "-1", "3", {38}},          // outside the MIDI range
        {{38}, "120", "128", {38}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + "-" + c.to);
        auto list = dev.addList("Kit", c.before);
        auto w = window(list);
        w->setAddFrom(c.from);
        w->setAddTo(c.to);
        w->newNote();
        EXPECT_EQ(numbersOf(*list), c.after);
        // Added notes follow the old ones, so the check starts at the old count. Where the range
        // was refused there is nothing to visit.
        for (std::size_t i = c.before.size(); i < list->notesCount(); ++i)
            EXPECT_EQ(list->notes()[i]->name(), "*");
    }
}

TEST_F(NoteWindowTest, DraggingRowsWithinTheWindowMovesThemAsOneBlock) {
    auto list = dev.addList("Kit", {0, 1, 2, 3, 4, 5, 6, 7});
    auto group = list->newNoteGroup();
    group->addNote(list->notes()[2]);
    auto w = window(list);
    ASSERT_TRUE(w->writeRows({1, 2, 3}, false));
    EXPECT_EQ(w->validateDrop(6, NoteDropPosition::Above), NoteDropOperation::Move);
    EXPECT_EQ(w->validateDrop(6, NoteDropPosition::On), NoteDropOperation::None);
    dev.document.dirtyCalls.clear();
    // Row 6 refers to the order before the move. The three dragged rows lie above it, so the block
    // goes in at 6 - 3 = 3 and the selection follows to rows 3, 4 and 5.
    ASSERT_TRUE(w->acceptDrop(6, NoteDropPosition::Above));
    EXPECT_EQ(numbersOf(*list), (std::vector<int>{0, 4, 5, 1, 2, 3, 6, 7}));
    EXPECT_EQ(w->selectedRows(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(w->currentIndex(), 3);
    EXPECT_EQ(list->notes()[4]->group(), group); // reordering keeps the groups
    EXPECT_TRUE(dev.dirty());
    EXPECT_TRUE(drag().empty());

    // Upwards, too: rows 5 and 6 above row 1.
    ASSERT_TRUE(w->writeRows({5, 6}, false));
    // Rows 5 and 6 now hold notes 3 and 6. No dragged row lies above row 1, so this time the index
    // needs no correction.
    ASSERT_TRUE(w->acceptDrop(1, NoteDropPosition::Above));
    EXPECT_EQ(numbersOf(*list), (std::vector<int>{0, 3, 6, 4, 5, 1, 2, 7}));
}

// Members are built in the order they are declared, so the lists must stand before the presenters
// that take them.
class BetweenWindows : public NoteWindowTest {
protected:
    ODNoteListPtr source = dev.addList("A", {36, 38, 42});
    ODNoteListPtr target = dev.addList("B", {50});
    std::unique_ptr<NoteWindowPresenter> from = window(source);
    std::unique_ptr<NoteWindowPresenter> to = window(target);
};

TEST_F(BetweenWindows, AMoveHandsTheNoteRecordsOverAndAnOptionDragCopiesThem) {
    const auto snare = source->notes()[1];
    const auto hat = source->notes()[2];
    source->newNoteGroup()->addNote(snare);
    ASSERT_TRUE(from->writeRows({1, 2}, false));
    // A drag between windows is announced as Copy, yet the drop without the option key hands over
    // the same Note objects, as the pointer comparisons below show.
    EXPECT_EQ(to->validateDrop(1, NoteDropPosition::Above), NoteDropOperation::Copy);
    ASSERT_TRUE(to->acceptDrop(1, NoteDropPosition::Above));
    EXPECT_EQ(numbersOf(*target), (std::vector<int>{50, 38, 42}));
    EXPECT_EQ(target->notes()[1], snare);
    EXPECT_EQ(target->notes()[2], hat);
    EXPECT_EQ(snare->group(), nullptr); // its group belongs to the source list
    EXPECT_EQ(numbersOf(*source), std::vector<int>{36});
    EXPECT_EQ(to->selectedRows(), (std::vector<int>{1, 2}));

    // The option flag is fixed when the rows are written, not at the drop. Note 50 goes to list A
    // as a new object and list B keeps its own.
    ASSERT_TRUE(to->writeRows({0}, true));
    ASSERT_TRUE(from->acceptDrop(0, NoteDropPosition::Above));
    EXPECT_EQ(numbersOf(*source), (std::vector<int>{50, 36}));
    EXPECT_EQ(numbersOf(*target), (std::vector<int>{50, 38, 42}));
    EXPECT_NE(source->notes()[0], target->notes()[0]); // an independent copy
}

TEST_F(BetweenWindows, NotesTheTargetAlreadyHoldsAreSkippedAndStayInTheSource) {
    target->addNote(std::make_shared<Note>(38, "N38"));
    ASSERT_TRUE(from->writeRows({0, 1}, true));
    // The target already has a 38 of the same name, so of the two dragged notes just 36 goes in,
    // at index 2, the end.
    ASSERT_TRUE(to->acceptDrop(2, NoteDropPosition::Above));
    EXPECT_EQ(numbersOf(*target), (std::vector<int>{50, 38, 36}));
    EXPECT_EQ(source->notesCount(), 3u);
}

TEST_F(BetweenWindows, ADropThatWouldPass128NotesIsRefusedWhileDragging) {
    for (int i = 0; i < 126; ++i)
        target->addNote(std::make_shared<Note>(i, "x"));
    // 126 notes plus the 50 from the fixture make 127. Two dragged rows would give 129 and are
    // refused, one gives exactly 128 and is allowed. Numbers 36 and 38 are already present under
    // the name "x", but the dragged rows still count in full.
    ASSERT_EQ(target->notesCount(), 127u);
    ASSERT_TRUE(from->writeRows({0, 1}, false));
    EXPECT_EQ(to->validateDrop(0, NoteDropPosition::Above), NoteDropOperation::None);
    ASSERT_TRUE(from->writeRows({0}, false));
    EXPECT_EQ(to->validateDrop(0, NoteDropPosition::Above), NoteDropOperation::Copy);
}

TEST_F(BetweenWindows, ADragWhoseWindowClosedCopiesInsteadOfReachingBack) {
    ASSERT_TRUE(from->writeRows({0}, false));
    // The drag outlives the presenter that started it. With no source window left to take the
    // notes from, even this plain drag inserts copies and leaves the source whole.
    from.reset();
    ASSERT_TRUE(to->acceptDrop(0, NoteDropPosition::Above));
    EXPECT_EQ(numbersOf(*source), (std::vector<int>{36, 38, 42}));
    EXPECT_EQ(numbersOf(*target), (std::vector<int>{36, 50}));
    EXPECT_NE(target->notes()[0], source->notes()[0]);
}

// Sorting ignores case, or "Kick" and "Ride" would come before "clap". It matters for the group
// column too: "ZZ" falls between "toms" and "zzz", whereas by character code it would come first.
TEST_F(NoteWindowTest, HeaderClicksSortInPlaceWithUngroupedNotesAsZZ) {
    auto list = dev.addList("Kit", {5, 3, 9, 1});
    list->notes()[0]->setName("snare");
    list->notes()[1]->setName("Kick");
    list->notes()[2]->setName("clap");
    list->notes()[3]->setName("Ride");
    auto zebra = list->newNoteGroup();
    zebra->setName("zzz");
    auto toms = list->newNoteGroup();
    toms->setName("toms");
    zebra->addNote(list->notes()[0]);
    toms->addNote(list->notes()[2]);
    auto w = window(list);
    const auto namesNow = [&] {
        std::vector<std::string> out;
        for (const auto& r : w->rows())
            out.push_back(r.name);
        return out;
    };
    w->headerClicked("name");
    EXPECT_EQ(namesNow(), (std::vector<std::string>{"clap", "Kick", "Ride", "snare"}));
    w->headerClicked("midiNote");
    EXPECT_EQ(numbersOf(*list), (std::vector<int>{1, 3, 5, 9}));
    // Notes with equal keys must keep their order: the number sort has just put Ride, 1, before
    // Kick, 3, and both are ungrouped.
    w->headerClicked("groupID");
    // toms, then the ungrouped (as "ZZ", in their order), then zzz.
    EXPECT_EQ(namesNow(), (std::vector<std::string>{"clap", "Ride", "Kick", "snare"}));
    EXPECT_EQ(w->rows()[0].groupID, "toms");
    // "ZZ" serves the comparison alone; the row still shows an empty group.
    EXPECT_EQ(w->rows()[1].groupID, "");
    const auto before = numbersOf(*list);
    w->headerClicked("ascii");
    EXPECT_EQ(numbersOf(*list), before);
}

TEST_F(NoteWindowTest, FindSelectsTheMatchingNamesWithoutRegardToCase) {
    auto list = dev.addList("Kit", {36, 38, 40, 42});
    list->notes()[0]->setName("Kick");
    list->notes()[1]->setName("Snare");
    list->notes()[2]->setName("SNARE rim");
    list->notes()[3]->setName("Hat");
    auto w = window(list);
    w->setFindText("snare");
    w->findNotes();
    // A match may be a part of the name, as in "SNARE rim".
    EXPECT_EQ(w->selectedRows(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(w->deleteEnabled());
    // Empty text matches no name instead of every name, so the search clears the selection and
    // with it the delete button.
    w->setFindText("");
    w->findNotes();
    EXPECT_TRUE(w->selectedRows().empty());
    EXPECT_FALSE(w->deleteEnabled());
    EXPECT_FALSE(w->repeatVisible());
}

TEST_F(NoteWindowTest, SelectingOneNotePlaysItOnTheWindowsChannel) {
    auto list = dev.addList("Kit", {36, 38});
    auto w = window(list, 9);
    w->selectRows({0}); // MIDI output off: nothing goes out
    EXPECT_TRUE(sent().empty());
    ctx.settings().setOverride("OD_midiOn", Value(true));
    w->windowDidBecomeMain();
    EXPECT_EQ(ctx.context().instance<RMIDIThreadState>().channel.load(), 9);
    // A fixed start makes the end of the note exact: 1,000,000,000 ns plus 10,000,000 ns, or 10
    // ms, is 1,010,000,000.
    ctx.clock().set(1'000'000'000);
    w->selectRows({1});
    EXPECT_TRUE(w->repeatVisible());
    EXPECT_EQ(w->currentNote(), list->notes()[1]);
    // 0x99 is note on for channel 9, with note 38 at velocity 127. Its note off, 0x89, is not due
    // yet and shows up once the clock has moved.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x99, 38, 127}}));
    ctx.clock().advanceNanos(10'000'000);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x99, 38, 127}, {0x89, 38, 0}}));
    EXPECT_EQ(studio().delivered("Synth")[1].timeStamp, 1'010'000'000u);

    w->selectRows({0, 1}); // two notes: nothing is played, the first becomes current
    EXPECT_EQ(sent().size(), 2u);
    w->repeat(); // play again plays the current note
    // One message more and not two, because the clock stands still and the note off for 36 is not
    // due.
    EXPECT_EQ(sent().size(), 3u);
    EXPECT_EQ(sent()[2], (Bytes{0x99, 36, 127}));
}

TEST_F(NoteWindowTest, DeleteRemovesTheSelectedNotesFromTheListAndTheirGroup) {
    auto list = dev.addList("Kit", {1, 2, 3, 4});
    auto group = list->newNoteGroup();
    group->addNote(list->notes()[1]);
    auto w = window(list);
    // Rows 1 and 3 are notes 2 and 4. Note 2 is also in the group and must leave both, or the
    // group would keep a note its list no longer has.
    w->selectRows({1, 3});
    dev.document.dirtyCalls.clear();
    w->deleteNotes();
    EXPECT_EQ(numbersOf(*list), (std::vector<int>{1, 3}));
    EXPECT_TRUE(group->notes().empty());
    EXPECT_EQ(w->currentIndex(), -1);
    EXPECT_FALSE(w->deleteEnabled());
    EXPECT_TRUE(dev.dirty());
}

TEST_F(NoteWindowTest, EditingCellsAndTheListsWindowPort) {
    auto list = dev.addList("Kit", {36});
    list->showWindowWithChannel(3);
    auto w = window(list);
    w->setCellText(0, "name", "Kick");
    // A number beyond the range is limited to 127 here, unlike in the range fields, which refuse
    // it. 127 = 10 * 12 + 7 is a G in octave 10 - 2 = 8.
    w->setCellText(0, "midiNote", "200");
    EXPECT_EQ(w->cellText(0, "name"), "Kick");
    EXPECT_EQ(w->cellText(0, "midiNote"), "127");
    EXPECT_EQ(w->cellText(0, "ascii"), "G8");
    EXPECT_EQ(w->cellText(0, "other"), "");
    w->setTitle("Drums");
    EXPECT_EQ(w->title(), "Drums");
    // The list was marked as having an open window by showWindowWithChannel, and closing has to
    // take that mark back.
    w->windowClosing();
    EXPECT_FALSE(list->openWindow());
}

} // namespace
} // namespace ondrelle::test
