// The device tab's list of the document's patch name lists.
#include "EditorTestSupport.h"
#include "editors/PatchListsPresenter.h"

namespace ondrelle::test {
namespace {

class PatchListsTest : public EditorTest {
protected:
    // The fake window ports must be in the context before a test builds its presenter, so that
    // requests to open an editor are recorded in windows.
    PatchListsTest() { windows = &fakes::FakeWindowPorts::install(ctx.context()).model; }
    /// A document of lists only, as ExtendingDeviceNames is read: flavour 1, no channel name set.
    void makeExtending() {
        dev->setMidnamFlavor(1);
        // The order of adding differs from the expected display order, so a presenter that just
        // kept the order of adding would fail.
        for (const char* n : {"card b", "Card A", "Card C"}) {
            auto list = ODPatchList::create();
            list->setName(n);
            list->setPatches({patch(std::string(n) + " 1", 0, 0, 0)});
            dev->addPatchList(list);
        }
        ready(dev);
    }
    fakes::FakeWindowPorts::ModelWindows* windows = nullptr;
};

TEST_F(PatchListsTest, ListsAreShownInWrittenOrderAndOpenInTheEditor) {
    makeExtending();
    PatchListsPresenter lists(ctx.context(), *dev);
    int changes = 0;
    lists.setChanged([&] { ++changes; });
    // Sorting ignores case; by character code "card b" would come last, after "Card C".
    EXPECT_EQ(lists.names(), (std::vector<std::string>{"Card A", "card b", "Card C"}));
    EXPECT_EQ(lists.details()[0], "1 patch");
    EXPECT_TRUE(lists.editable());
    // Opening needs a selected row, and a new presenter has none.
    EXPECT_FALSE(lists.canOpen());

    lists.open(1);
    EXPECT_EQ(lists.selectedRow(), 1);
    ASSERT_EQ(windows->patchListRequests.size(), 1u);
    EXPECT_EQ(windows->patchListRequests[0].list, dev->patchListNamed("card b").get());
    EXPECT_EQ(windows->patchListRequests[0].bank, nullptr); // no bank of this document uses it
    lists.open(); // the open editor is brought forward, not made again
    EXPECT_EQ(windows->patchListRequests.size(), 1u);
    EXPECT_GT(changes, 0);
}

TEST_F(PatchListsTest, AnExtendingDocumentAddsRenamesAndDeletesItsLists) {
    makeExtending();
    PatchListsPresenter lists(ctx.context(), *dev);
    lists.addList();
    // The plain name is taken by the first new list, so this one gets the suffix 2. It also
    // becomes the selected row.
    lists.addList();
    EXPECT_TRUE(dev->patchListNamed("New Patch List"));
    EXPECT_TRUE(dev->patchListNamed("New Patch List 2"));
    EXPECT_EQ(lists.names()[size_t(lists.selectedRow())], "New Patch List 2");
    EXPECT_EQ(windows->patchListRequests.size(), 2u); // each new list opens
    EXPECT_TRUE(dev->prefs().synthDirty());

    struct Case {
        std::string name;
        std::string alert; // empty: renamed
    };
    // The order of the cases matters. The first two names are refused, which leaves "New Patch
    // List" for the next pass to find, and the last one renames it away.
    for (const Case& c : {Case{"Card A", "There is already a patch list named \"Card A\""},
                          Case{"", "A patch list needs a name"}, Case{"Card D", ""}}) {
        SCOPED_TRACE(c.name);
        ctx.ui().alerts.clear();
        const int row = int(std::find(lists.names().begin(), lists.names().end(), "New Patch List") -
                            lists.names().begin());
        lists.renameList(row, c.name);
        if (c.alert.empty()) {
            EXPECT_TRUE(ctx.ui().alerts.empty());
            EXPECT_TRUE(dev->patchListNamed("Card D"));
            EXPECT_FALSE(dev->patchListNamed("New Patch List"));
        } else {
            ASSERT_EQ(ctx.ui().alerts.size(), 1u);
            EXPECT_EQ(ctx.ui().alerts[0].message, c.alert);
        }
    }

    lists.selectRow(0); // Card A
    // Queues a single answer, a refusal, so the first deletion is given up and the list stays. The
    // second call finds no queued answer and goes through.
    ctx.ui().alertAnswers = {false};
    lists.deleteList();
    EXPECT_TRUE(dev->patchListNamed("Card A"));
    lists.deleteList();
    EXPECT_FALSE(dev->patchListNamed("Card A"));
    EXPECT_EQ(lists.selectedRow(), -1);
    // Three cards and two new lists make five, and without Card A four remain.
    EXPECT_EQ(lists.names().size(), 4u);
}

TEST_F(PatchListsTest, ADevicesListsFollowItsBanks) {
    auto mode = dev.addMode("M");
    dev.addBank(dev.addSet(mode, "S", "1-16"), "Piano", {patch("p", 0, 0, 0)});
    ready(dev);
    PatchListsPresenter lists(ctx.context(), *dev);
    EXPECT_FALSE(lists.editable());
    EXPECT_EQ(lists.names(), std::vector<std::string>{"Piano"});
    // Lists that belong to banks are not edited here. Adding and deleting do nothing and stay
    // silent, while renaming explains its refusal, so exactly one alert is expected after the
    // three attempts.
    lists.addList();
    lists.selectRow(0);
    lists.deleteList();
    EXPECT_EQ(dev->countOfPatchLists(), 1u);
    lists.renameList(0, "Other");
    EXPECT_TRUE(dev->patchListNamed("Piano"));
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "A patch list is named after its bank");
    // A list registered later shows at once.
    auto extra = ODPatchList::create();
    extra->setName("Extra");
    dev->addPatchList(extra);
    EXPECT_EQ(lists.names(), (std::vector<std::string>{"Extra", "Piano"}));
}

// Closing is checked after the loop has been drained, since the work that closes a window may
// still be queued when undo or deleteList returns. The closed names add up over the test, so the
// later checks also show that no window was closed twice.
TEST_F(PatchListsTest, TheWindowOfADeletedOrUndoneListCloses) {
    makeExtending();
    ClosingWindows closing(ctx.context());
    PatchListsPresenter lists(ctx.context(), *dev);
    lists.open(0); // Card A
    lists.addList();
    ctx.loop().drain();
    EXPECT_TRUE(closing.closed.empty()) << "adding a list closes no window";

    ASSERT_TRUE(dev->undoHistory().undo()); // the new list goes
    ctx.loop().drain();
    EXPECT_EQ(closing.closed, std::vector<std::string>{"New Patch List"});

    lists.selectRow(0);
    ctx.ui().alertAnswers = {true};
    lists.deleteList();
    ctx.loop().drain();
    EXPECT_EQ(closing.closed, (std::vector<std::string>{"New Patch List", "Card A"}));
    ASSERT_TRUE(dev->undoHistory().undo()); // Card A is back, its window is not
    ctx.loop().drain();
    EXPECT_TRUE(dev->patchListNamed("Card A"));
    // The restored list must not still refer to the editor that was closed, or it would count as
    // open.
    EXPECT_FALSE(dev->patchListNamed("Card A")->openWindow());
    EXPECT_EQ(closing.closed.size(), 2u);
}

} // namespace
} // namespace ondrelle::test
