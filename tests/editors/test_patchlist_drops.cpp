/*
 * Checks what a patch list editor does with the things dropped on it: its own rows, rows of
 * another editor or device, finder matches, files, addresses and text. For patches, DropData just
 * says that patches are being dragged; the rows come from the shared drag record, so the source's
 * writeRows has to run before validateDrop or acceptDrop. Files, addresses and text travel in
 * DropData itself. The tests compare names for the resulting order and pointers to tell a moved
 * record from a copy.
 */
#include "test_patchlist_fixture.h"

#include "editors/PatchFinderPresenter.h"
#include "model/ODNoteList.h"
#include "util/FileUtil.h"

#include <fstream>

namespace ondrelle::test {
namespace {

using Editor = PatchListEditorPresenter;
using Op = Editor::DropOperation;
using Pos = Editor::DropPosition;

Editor::DropData patchDrop() {
    Editor::DropData d;
    d.patchType = true;
    return d;
}

TEST_F(PatchListTest, DraggingRowsInsideTheEditorMovesThemInFrontOfTheFirstUnmovedRow) {
    auto& e = openEditor(list);
    ASSERT_TRUE(e.writeRows({2, 5}, false));
    EXPECT_EQ(e.validateDrop(2, Pos::On, patchDrop()), Op::None) << "a drop onto a row is refused";
    EXPECT_EQ(e.validateDrop(2, Pos::Above, patchDrop()), Op::Move);
    // The list starts as P0 to P6. Row 2 is the target but is itself being dragged, so the block
    // goes in front of the next row that stays, P3. That gives P0, P1, then P2 and P5, then P3, P4
    // and P6.
    EXPECT_TRUE(e.acceptDrop(2, Pos::Above, patchDrop()));
    EXPECT_EQ(names(), (std::vector<std::string>{"P0", "P1", "P2", "P5", "P3", "P4", "P6"}));
    EXPECT_EQ(e.currentIndex(), 2);
    EXPECT_EQ(e.currentPatch()->name(), "P2");
    EXPECT_TRUE(e.selectedRows().empty());
    EXPECT_TRUE(Context::current().instance<ODDragDictionary>().empty()) << "the drag record is cleared";
    EXPECT_GT(dev.takeEdits(), 0u);

    // One row dropped directly above or below itself stays where it was.
    const auto before = names();
    // Index 3 is the gap directly above row 3 and index 4 the one directly below. With the row
    // taken out, both mean the same place.
    for (int target : {3, 4}) {
        ASSERT_TRUE(e.writeRows({3}, false));
        EXPECT_TRUE(e.acceptDrop(target, Pos::Above, patchDrop()));
        EXPECT_EQ(names(), before) << "drop above row " << target;
    }
    // Past the end appends.
    ASSERT_TRUE(e.writeRows({0}, false));
    EXPECT_TRUE(e.acceptDrop(7, Pos::Above, patchDrop()));
    EXPECT_EQ(names().back(), "P0");
    EXPECT_EQ(list->count(), 7u);
}

TEST_F(PatchListTest, BetweenEditorsOfOneDeviceAPlainDragMovesAndAnAltDragCopies) {
    auto other = dev.addBank("Bank B", numberedPatches(3, "Q"))->patchList();
    auto& source = openEditor(list);
    auto& target = openEditor(other);
    const auto moved = list->patchAtIndex(1);

    ASSERT_TRUE(source.writeRows({1}, false));
    // The drag is announced as Copy, although the drop without Alt takes the row out of the
    // source.
    EXPECT_EQ(target.validateDrop(1, Pos::Above, patchDrop()), Op::Copy);
    EXPECT_TRUE(target.acceptDrop(1, Pos::Above, patchDrop()));
    EXPECT_EQ(namesOf(other->patches()), (std::vector<std::string>{"Q0", "P1", "Q1", "Q2"}));
    EXPECT_EQ(other->patchAtIndex(1), moved) << "the same record moved";
    EXPECT_EQ(names(), (std::vector<std::string>{"P0", "P2", "P3", "P4", "P5", "P6"}));
    EXPECT_EQ(source.counter(), "6");
    EXPECT_EQ(target.currentIndex(), 1);

    // P1 has left the source, so rows 0 and 2 are now P0 and P3.
    ASSERT_TRUE(source.writeRows({0, 2}, true));
    EXPECT_TRUE(target.acceptDrop(0, Pos::Above, patchDrop()));
    EXPECT_EQ(namesOf(other->patches()), (std::vector<std::string>{"P0", "P3", "Q0", "P1", "Q1", "Q2"}));
    EXPECT_EQ(list->count(), 6u) << "an Alt drag leaves the source as it was";
    EXPECT_NE(other->patchAtIndex(0), list->patchAtIndex(0)) << "independent copies";
    other->patchAtIndex(0)->setName("Edited");
    EXPECT_EQ(list->patchAtIndex(0)->name(), "P0");
}

TEST_F(PatchListTest, FromAnotherDeviceCopiesArriveAndTheSourceKeepsItsListAndEditedMark) {
    TestDevice far("Y2");
    auto drums = std::make_shared<ODNoteList>();
    drums->setName("Drums");
    far.synth->addNoteList(drums);
    auto farList = far.addBank("Far", {patch("Kit", 255, 255, 0), patch("Kit 2", 255, 255, 1)})->patchList();
    // Gives the patch a reference into its own device. A copy that kept it would point from this
    // device into another, so the drop has to provide a note list here.
    farList->patchAtIndex(0)->setNoteList(drums);
    far.synth->setStartingUp(false);
    auto& source = openEditor(farList, &far);
    auto& target = openEditor(list);
    EXPECT_EQ(source.synth(), far.synth.get());

    // Neither state of the edited mark may change, so a drop that sets it and one that clears it
    // would both be caught. Alt is not held, yet the source keeps both patches, because a drag
    // across devices copies.
    for (bool sourceDirty : {false, true}) {
        far.synth->prefs().setSynthDirty(sourceDirty);
        ASSERT_TRUE(source.writeRows({0}, false));
        EXPECT_TRUE(target.acceptDrop(3, Pos::Above, patchDrop()));
        EXPECT_EQ(far.synth->prefs().synthDirty(), sourceDirty);
        EXPECT_EQ(namesOf(farList->patches()), (std::vector<std::string>{"Kit", "Kit 2"}));
    }
    // Seven patches plus one copy from each of the two passes.
    ASSERT_EQ(list->count(), 9u);
    auto copy = list->patchAtIndex(3);
    EXPECT_EQ(copy->name(), "Kit");
    EXPECT_NE(copy, farList->patchAtIndex(0));
    ASSERT_NE(copy->noteList(), nullptr);
    EXPECT_NE(copy->noteList(), drums) << "the copy's note list belongs to this device";
    EXPECT_EQ(dev.synth->noteListWithName("Drums"), copy->noteList());
}

TEST_F(PatchListTest, FinderMatchesArriveAsCopiesAndLeaveTheFinderUnlessAltIsHeld) {
    list->patchAtIndex(2)->setName("Grand Piano");
    list->patchAtIndex(5)->setName("Piano 2");
    auto other = dev.addBank("Bank B", numberedPatches(2, "Q"))->patchList();
    PatchFinderPresenter finder(ctx.context(), *dev.synth);
    finder.setFindTarget("piano");
    ASSERT_EQ(finder.ourPatches().size(), 2u);
    auto& target = openEditor(other);

    // Row 1 is "Piano 2". With Alt held it stays among the matches, so row 0 is still "Grand
    // Piano" in the next drag, which goes in above it and takes that match out of the finder.
    ASSERT_TRUE(finder.writeRows({1}, true));
    EXPECT_TRUE(target.acceptDrop(0, Pos::Above, patchDrop()));
    EXPECT_EQ(finder.ourPatches().size(), 2u);
    ASSERT_TRUE(finder.writeRows({0}, false));
    EXPECT_TRUE(target.acceptDrop(0, Pos::Above, patchDrop()));
    EXPECT_EQ(namesOf(other->patches()), (std::vector<std::string>{"Grand Piano", "Piano 2", "Q0", "Q1"}));
    EXPECT_EQ(namesOf(finder.ourPatches()), std::vector<std::string>{"Piano 2"});
    EXPECT_NE(other->patchAtIndex(0), list->patchAtIndex(2));
    EXPECT_EQ(list->patchAtIndex(2)->name(), "Grand Piano") << "the found patch stays in its bank";
}

// The result of acceptDrop tells whether the drop was taken, not whether it added patches.
// Addresses that name a host give false, while several files, a missing file or a note list give
// true and leave the count as it was.
TEST_F(PatchListTest, DroppedTextFilesAndAddressesImportAtTheRow) {
    auto& e = openEditor(list);
    ctx.settings().setInteger("OD_pasteDelim", 0);
    const auto dir = ctx.home() / "drops";
    std::filesystem::create_directories(dir);
    // The space in the name matters for the address used below, where it is written as %20 and has
    // to be decoded to find the file.
    const auto file = dir / "My List.txt";
    { std::ofstream(file) << "5=Strings\r\n6=Brass\r\n"; }
    const auto second = dir / "b.txt";
    { std::ofstream(second) << "7=Harp\r"; }

    Editor::DropData remote;
    remote.urls = {"https://example.com/names.txt"};
    EXPECT_EQ(e.validateDrop(3, Pos::Above, remote), Op::None);
    EXPECT_FALSE(e.acceptDrop(3, Pos::Above, remote));
    Editor::DropData otherHost;
    otherHost.urls = {"file://server/" + file.string()};
    EXPECT_FALSE(e.acceptDrop(3, Pos::Above, otherHost));
    EXPECT_EQ(list->count(), 7u);

    Editor::DropData several;
    several.fileNames = {file.string(), second.string()};
    EXPECT_TRUE(e.acceptDrop(3, Pos::Above, several));
    EXPECT_EQ(list->count(), 7u) << "several files import nothing";

    Editor::DropData url;
    url.urls = {"file://" + (dir / "My%20List.txt").string()};
    EXPECT_TRUE(e.acceptDrop(3, Pos::Above, url));
    EXPECT_EQ(names(),
              (std::vector<std::string>{"P0", "P1", "P2", "Strings", "Brass", "P3", "P4", "P5", "P6"}));
    // The number before the equals sign becomes the patch number and the rest the name.
    EXPECT_EQ(list->patchAtIndex(3)->patchNum(), 5);

    Editor::DropData one;
    one.fileNames = {second.string()};
    // This file ends its line with a bare carriage return, the first one with carriage return and
    // line feed. Neither may end up in a name.
    EXPECT_TRUE(e.acceptDrop(0, Pos::Above, one));
    EXPECT_EQ(names().front(), "Harp");

    Editor::DropData missing;
    missing.fileNames = {(dir / "none.txt").string()};
    EXPECT_TRUE(e.acceptDrop(0, Pos::Above, missing));
    EXPECT_EQ(list->count(), 10u);

    Editor::DropData text;
    text.text = "Celesta\nVibes\n";
    // The text has no numbers, so the import asks for a starting one in a sheet. The answer must
    // be ready beforehand, because the sheet comes up during acceptDrop.
    answerSheet<AddPatchSheetPresenter>([](AddPatchSheetPresenter& s) { s.setPatchStartText("40"); });
    EXPECT_TRUE(e.acceptDrop(3, Pos::Above, text));
    EXPECT_EQ(list->patchAtIndex(3)->name(), "Celesta");
    EXPECT_EQ(list->patchAtIndex(4)->name(), "Vibes");
    EXPECT_EQ(list->patchAtIndex(5)->name(), "P2") << "the patch formerly at row 3 follows them";

    Editor::DropData noteList;
    noteList.noteListType = true;
    // Takes away the edits counted so far, so that the check after the drop sees that drop's own.
    dev.takeEdits();
    EXPECT_TRUE(e.acceptDrop(0, Pos::Above, noteList));
    // Seven at first, two from the address, one from the single file and two from the text make
    // 12; the note list adds none.
    EXPECT_EQ(list->count(), 12u);
    EXPECT_GT(dev.takeEdits(), 0u) << "an empty drop still marks the document";
}

TEST_F(PatchListTest, TheDragRecordDescribesTheSourceAndForgetsAClosedEditor) {
    auto& e = openEditor(list);
    ASSERT_TRUE(e.writeRows({4, 1}, true));
    auto& dd = Context::current().instance<ODDragDictionary>();
    const auto* drag = dd.get<PatchDrag>();
    ASSERT_NE(drag, nullptr);
    // The rows keep the order in which they were passed and are not sorted.
    EXPECT_EQ(drag->rows, (std::vector<int>{4, 1}));
    EXPECT_EQ(drag->patchData, list);
    EXPECT_EQ(drag->sourceSynth, dev.synth.get());
    EXPECT_TRUE(drag->optionDrag);
    EXPECT_EQ(drag->sender, &e);
    e.windowClosing();
    EXPECT_FALSE(list->openWindow());
    // Destroys the editor that the record names as its sender. The record must go with it, or a
    // later drop could still refer to an editor that no longer exists.
    editors.clear();
    EXPECT_EQ(dd.get<PatchDrag>(), nullptr);
}

} // namespace
} // namespace ondrelle::test
