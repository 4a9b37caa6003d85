/*
 * Covers patch lists with the patches and banks around them, and the generator that counts display
 * names upward. A list keeps an index of patch keys and a bank select state; both have to follow
 * changes made on the patches themselves, on the whole list or through an owning bank. The key is
 * MSB * 65536 + LSB * 256 + program, and 255/255 stands for no bank select. Many tests need the
 * fixture's device and context, because edit marks, posted notifications and note lists go through
 * them, while the last one runs with no context at all.
 */
#include "FakeWindowPorts.h"
#include "ModelTestSupport.h"
#include "model/ODDisplayStringGenerator.h"
#include "model/ODDragDictionary.h"
#include "model/ODNoteList.h"

namespace ondrelle {
namespace {

using test::ModelTest;
using test::namesOf;
using test::patch;
using Names = std::vector<std::string>;

// addPatch silently refuses a patch whose key is already in the list. The first patch has key 0 *
// 65536 + 1 * 256 + 5 = 261, so the second one with the same numbers is dropped.
TEST_F(ModelTest, AddPatchRefusesADuplicateKeyAndFollowsKeyChanges) {
    auto list = ODPatchList::create();
    auto a = patch("a", 0, 1, 5);
    list->addPatch(a);
    list->addPatch(patch("same key", 0, 1, 5));
    EXPECT_EQ(namesOf(list->patches()), Names{"a"});
    a->setPatchNum(6); // the index follows the patch's new key
    // Key 261 is free again since the first patch moved to 262. The next patch, with key 262, is
    // refused for the same reason.
    list->addPatch(patch("old key", 0, 1, 5));
    list->addPatch(patch("new key", 0, 1, 6));
    // The first patch gives up key 262 as well, which is why "freed" is accepted after "new key"
    // was not.
    a->setBankSelect(ODBankSelect(2, 2));
    list->addPatch(patch("freed", 0, 1, 6));
    EXPECT_EQ(namesOf(list->patches()), (Names{"a", "old key", "freed"}));
    EXPECT_TRUE(list->containsKey(a->keyAsInt()));

    // a patch held by two lists keeps both indexes right
    auto other = ODPatchList::create();
    // The same patch object now sits in two lists, so a key change has to reach both indexes and
    // not just the latest one.
    other->addPatch(a);
    a->setPatchNum(9);
    EXPECT_TRUE(list->containsKey(a->keyAsInt()));
    EXPECT_TRUE(other->containsKey(a->keyAsInt()));
    other.reset(); // a list that goes away stops following its patches
    a->setPatchNum(10);
    EXPECT_TRUE(list->containsKey(a->keyAsInt()));
    // and when the first of two lists goes, the second still follows
    auto second = ODPatchList::create();
    second->addPatch(a);
    list.reset();
    // The old key is saved to check that it leaves the index too: finding the new key alone would
    // not show a stale entry.
    const auto before = a->keyAsInt();
    a->setPatchNum(11);
    EXPECT_TRUE(second->containsKey(a->keyAsInt()));
    EXPECT_FALSE(second->containsKey(before));

    auto empty = ODPatchList::create();
    auto first = empty->newPatch();
    // This is 65535 * 256 + 0, the key of a patch with bank 255/255 and program 0.
    EXPECT_EQ(first->keyAsInt(), 16776960);
    EXPECT_EQ(empty->newPatch(), first); // the existing patch of that key
    EXPECT_EQ(empty->count(), 1u);
}

// The key and bank select counts are built when first asked for, and the bank select changes of
// whole lists replace them instead of updating them patch by patch: the answers stay the same.
TEST_F(ModelTest, KeyIndexesStayRightThroughChangesOfTheWholeList) {
    // One patch has no bank select and the other has 0/3, so the two whole-list setters that tell
    // empty from set patches can be checked apart.
    auto list = ODPatchList::create();
    auto unset = patch("unset", 255, 255, 1);
    auto set = patch("set", 0, 3, 2);
    list->setPatches({unset, set});
    EXPECT_TRUE(list->containsKey(unset->keyAsInt()));
    EXPECT_TRUE(list->updateBankSelectState()); // two bank selects (none and 0/3)
    EXPECT_EQ(list->bankSelectState(), ODPatchList::kCollection);

    // Taken before the change: 65535 * 256 + 1 turns into 3 * 256 + 1 = 769, and the index must
    // drop the first value.
    const std::int32_t unsetKey = unset->keyAsInt();
    list->setAllEmptyPatchBankSelectsTo(ODBankSelect(0, 3)); // both now 0/3
    EXPECT_EQ(list->bankSelectState(), ODPatchList::kOneBankSelect);
    EXPECT_TRUE(list->containsKey(unset->keyAsInt()));
    EXPECT_FALSE(list->containsKey(unsetKey));
    unset->setPatchNum(7); // followed again once rebuilt
    EXPECT_TRUE(list->containsKey(unset->keyAsInt()));

    list->setNonEmptyPatchBankSelectsTo(ODBankSelect(1, 1));
    EXPECT_EQ(list->bankSelectState(), ODPatchList::kOneBankSelect);
    set->setBankSelect(ODBankSelect(2, 2)); // counted patch by patch after the rebuild
    list->updateBankSelectState();
    EXPECT_EQ(list->bankSelectState(), ODPatchList::kCollection);
    // A change on one patch straight after a whole-list change checks that the bank select counts
    // were rebuilt and not carried over: 4/4 and 5/5 are two different ones, so the list is a
    // collection again.
    list->setAllPatchBankSelectsTo(ODBankSelect(4, 4));
    set->setBankSelect(ODBankSelect(5, 5));
    list->updateBankSelectState();
    EXPECT_EQ(list->bankSelectState(), ODPatchList::kCollection);
    EXPECT_TRUE(list->containsKey(set->keyAsInt()));
}

// Setting the patches computes the list's state and passes the result to the owning bank. State 0
// means no bank select, 1 a single one and 2 several; with 2 the bank gives up its own bank select
// and becomes a collection. In the last row the empty patch first takes the bank's 4/4, and the
// three different values then make the state 2.
TEST_F(ModelTest, UpdateKeepsTheOwnerInStepWithItsPatches) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> patches; // MSB/LSB of each patch
        ODBankSelect bank;
        int state;
        ODBankSelect bankAfter;
        bool collection;
        std::vector<std::pair<int, int>> patchesAfter;
    } cases[] = {
        {"no bank selects take the bank's",
         {{255, 255}, {255, 255}},
         {0, 5},
         1,
         {0, 5},
         false,
         {{0, 5}, {0, 5}}},
        {"mixed is a collection", {{0, 1}, {0, 2}}, {0, 1}, 2, {}, true, {{0, 1}, {0, 2}}},
        {"the bank follows its patches", {{0, 3}, {0, 3}}, {}, 1, {0, 3}, false, {{0, 3}, {0, 3}}},
        {"nothing set anywhere", {{255, 255}}, {}, 0, {}, false, {{255, 255}}},
        {"a collection fills its empty patches",
         {{0, 1}, {255, 255}, {0, 2}},
         {4, 4},
         2,
         {},
         true,
         {{0, 1}, {4, 4}, {0, 2}}},
    };
    for (const auto& c : cases) {
        auto bank = ODBank::create();
        bank->setSynth(synth.get()); // the device's bank: the list posts through it
        // Set before the list is attached and filled, since empty patches take over the bank
        // select the bank has at that moment.
        bank->setBankSelect(c.bank);
        auto list = ODPatchList::create();
        bank->setPatchList(list);
        // Attaching an empty list computes nothing yet, so the state checked below comes from
        // setPatches.
        EXPECT_EQ(list->bankSelectState(), ODPatchList::kNotComputed);
        ODPatchArray ps;
        // Program numbers come from the position, so patches with equal bank selects still have
        // different keys.
        for (auto [msb, lsb] : c.patches)
            ps.push_back(patch("p", msb, lsb, int(ps.size())));
        // Created after the setup, so posts made while attaching the list are not counted.
        test::NotificationLog posts(ctx.notifications());
        list->setPatches(ps);
        EXPECT_EQ(list->bankSelectState(), c.state) << c.what;
        EXPECT_EQ(bank->bankSelect(), c.bankAfter) << c.what;
        EXPECT_EQ(bank->collection(), c.collection) << c.what;
        EXPECT_EQ(bank->isCollection(), c.collection) << c.what;
        EXPECT_EQ(list->bankOwner(), bank);
        for (std::size_t i = 0; i < ps.size(); ++i)
            EXPECT_EQ(ps[i]->bankSelect(), ODBankSelect(std::uint8_t(c.patchesAfter[i].first),
                                                        std::uint8_t(c.patchesAfter[i].second)))
                << c.what << " patch " << i;
        EXPECT_GE(posts.count("BanksUpdate", list.get()), 1u) << c.what;
    }

    // without an owner nothing is computed; an emptied list turns state 1 into 0
    auto lonely = ODPatchList::create();
    lonely->setPatches({patch("x", 0, 1, 0)});
    EXPECT_EQ(lonely->bankSelectState(), ODPatchList::kNotComputed);
    // Unlike setPatches, this gives a list without an owner a state.
    lonely->setAllPatchBankSelectsTo(ODBankSelect(1, 1));
    EXPECT_EQ(lonely->bankSelectState(), 1);
    lonely->removePatchesInArray(lonely->patches());
    // The return value tells whether the state changed: true for the step from 1 to 0, false when
    // asked again.
    EXPECT_TRUE(lonely->updateBankSelectState());
    EXPECT_EQ(lonely->bankSelectState(), 0);
    EXPECT_FALSE(lonely->updateBankSelectState());
}

// A bank select set on a patch directly shows in the state once updateBankSelectState is called,
// and the owner's collection flag moves with it.
TEST_F(ModelTest, StateFollowsBankSelectsChangedOnThePatches) {
    auto bank = ODBank::create();
    auto list = ODPatchList::create();
    bank->setPatchList(list);
    list->setPatches({patch("a", 0, 1, 0), patch("b", 0, 1, 1)});
    ASSERT_EQ(list->bankSelectState(), 1);
    list->patches()[1]->setBankSelect(ODBankSelect(0, 2)); // changed behind the list's back
    EXPECT_TRUE(list->updateBankSelectState());
    EXPECT_EQ(list->bankSelectState(), 2);
    EXPECT_TRUE(bank->collection());
    // 255/255 counts as no bank select, so the update brings the state to 0 and the bank stops
    // being a collection.
    list->setAllPatchBankSelectsTo(ODBankSelect(255, 255));
    EXPECT_TRUE(list->updateBankSelectState());
    EXPECT_EQ(list->bankSelectState(), 0);
    EXPECT_FALSE(bank->collection());
}

// The new patches keep their order and go in front of the given patch, whatever the method's name
// suggests: with "c" given, the result is a, b, x, y, c. Null appends, while a patch from outside
// the list cancels the insertion.
TEST_F(ModelTest, InsertPatchArrayAfterPatch) {
    const struct {
        const char* what;
        int before; // index of the patch to insert before, -1 for null, 9 for one not in the list
        Names result;
    } cases[] = {
        {"null appends", -1, {"a", "b", "c", "x", "y"}},
        {"first patch inserts at the front", 0, {"x", "y", "a", "b", "c"}},
        {"in front of the given patch", 2, {"a", "b", "x", "y", "c"}},
        {"a patch not in the list changes nothing", 9, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        auto list = ODPatchList::create();
        list->setPatches({patch("a", 0, 0, 0), patch("b", 0, 0, 1), patch("c", 0, 0, 2)});
        auto stranger = patch("s", 0, 0, 9);
        // The special values -1 and 9 are tested first, because neither may be used as an index
        // into the three patches.
        const ODPatch* before = c.before < 0    ? nullptr
                                : c.before == 9 ? stranger.get()
                                                : list->patches()[c.before].get();
        list->insertPatchArrayAfterPatch({patch("x", 0, 0, 3), patch("y", 0, 0, 4)}, before);
        EXPECT_EQ(namesOf(list->patches()), c.result) << c.what;
    }
}

// Removal and insertion are checked along with the note list's subscriber count, since a patch
// that leaves the list must also stop listening to its note list.
TEST_F(ModelTest, SequenceOperations) {
    auto kit = synth->newNoteNameList();
    auto list = ODPatchList::create();
    list->setPatches(
        {patch("p0", 0, 0, 0), patch("p1", 0, 0, 1), patch("p2", 0, 0, 2), patch("p3", 0, 0, 3)});
    for (const auto& p : list->patches())
        p->setNoteList(kit);
    ASSERT_EQ(kit->subscriberCount(), 4u);
    // These pointers keep the removed patches alive, so that their note list can still be checked
    // afterwards.
    auto gone0 = list->patches()[0], gone2 = list->patches()[2];

    // Both indexes refer to positions before the call. If 2 were applied after removing index 0,
    // it would hit p3 instead of p2.
    list->deleteIndexedPatches({0, 2});
    EXPECT_EQ(namesOf(list->patches()), (Names{"p1", "p3"}));
    EXPECT_EQ(kit->subscriberCount(), 2u);
    EXPECT_EQ(gone0->noteList(), kit); // unsubscribed, the reference itself is kept

    // Goes by program number, not by position: p3 sits at index 1 by now.
    list->deletePatchNumber(3);
    EXPECT_EQ(namesOf(list->patches()), Names{"p1"});
    EXPECT_EQ(kit->subscriberCount(), 1u);
    list->deletePatchNumber(42); // none matches
    EXPECT_EQ(list->count(), 1u);

    list->insertPatchAtIndex(patch("q", 0, 0, 7), 0);
    list->insertPatchAtIndex(patch("r", 0, 0, 8), 99); // past the end appends
    EXPECT_EQ(namesOf(list->patches()), (Names{"q", "p1", "r"}));
    list->movePatchFromIndexToIndex(0, 2); // a swap
    EXPECT_EQ(namesOf(list->patches()), (Names{"r", "p1", "q"}));
    // A target past the end leaves the order alone, unlike an insertion past the end, which
    // appends.
    list->movePatchFromIndexToIndex(0, 5);
    EXPECT_EQ(namesOf(list->patches()), (Names{"r", "p1", "q"}));
    list->removePatchesInArray({list->patches()[1]});
    EXPECT_EQ(namesOf(list->patches()), (Names{"r", "q"}));
    // Key 1 belonged to p1, removed just above, so the index has to forget it together with the
    // sequence.
    EXPECT_FALSE(list->containsKey(1));
    EXPECT_EQ(list->patchAtIndex(5), nullptr);
}

// The dictionary uses the key written as decimal text. Three patches give two entries, because
// "early" and "late" share 1 * 256 + 4 = 260 and the later one replaces the earlier. "other" has
// 261.
TEST_F(ModelTest, PatchDictionaryLastOneWins) {
    auto list = ODPatchList::create();
    auto early = patch("early", 0, 1, 4), late = patch("late", 0, 1, 4);
    list->insertPatchAtIndex(early, 0);
    list->insertPatchAtIndex(late, 1); // insertion does not refuse a duplicate key
    list->addPatch(patch("other", 0, 1, 5));
    auto d = list->patchDictionary();
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(d.at(std::to_string(1 * 256 + 4)), late);
    EXPECT_EQ(d.at("261")->name(), "other");
}

// With one owner a list can be renamed. Once a second bank uses it, a new name is refused and
// logged, and the old one stays.
TEST_F(ModelTest, ListNameFollowsOwnersUnlessShared) {
    auto list = ODPatchList::create();
    auto a = ODBank::create(), b = ODBank::create();
    a->setPatchList(list);
    list->setName("One");
    EXPECT_EQ(list->name(), "One");
    EXPECT_EQ(a->patchListName(), "One");
    b->setPatchList(list);
    // Empties the log, so that the line found below comes from the refused rename.
    quiet.clear();
    list->setName("Two");
    EXPECT_TRUE(quiet.contains("patchlist: One ->settingNameTo: Two"));
    EXPECT_EQ(list->name(), "One");

    // A copy takes the name but not the owners, so it starts unassigned although the original has
    // two banks.
    auto copy = list->copy(nullptr);
    EXPECT_EQ(copy->name(), "One");
    EXPECT_TRUE(copy->isOrphan());
    EXPECT_FALSE(copy->isAssigned());
}

// Opening needs a window factory, and a second request reuses the open window. While it is open,
// changes to the sequence reload it; after closingWindow the list must not touch it again.
TEST_F(ModelTest, EditorWindowGoesThroughTheFactory) {
    auto list = ODPatchList::create();
    auto bank = ODBank::create();
    bank->setSynth(synth.get()); // the device's bank: the list posts through it
    bank->setPatchList(list);
    list->showWindowForBankChannel(bank, 3); // no factory: nothing opens
    EXPECT_FALSE(list->openWindow());

    auto& factory = fakes::FakeWindowPorts::install().model;
    list->showWindowForBankChannel(bank, 3);
    list->showWindowForBankChannel(bank, 3);
    // Two show calls lead to one request, while the window itself is brought forward on both.
    ASSERT_EQ(factory.patchListRequests.size(), 1u);
    EXPECT_EQ(factory.patchListRequests[0].list, list.get());
    EXPECT_EQ(factory.patchListRequests[0].bank, bank.get());
    EXPECT_EQ(factory.patchListRequests[0].channel, 3);
    EXPECT_TRUE(list->openWindow());
    auto& window = *factory.patchListWindows[0];
    EXPECT_EQ(window.calls, (Names{"bringToFront", "bringToFront"}));
    window.calls.clear();
    list->addPatch(patch("p", 0, 0, 0)); // a sequence change reloads the editor
    EXPECT_EQ(window.calls, Names{"reload"});
    // A hidden window is left alone: moveWindowToFront must not make it appear.
    window.visible = false;
    window.calls.clear();
    list->moveWindowToFront();
    EXPECT_TRUE(window.calls.empty());

    // Begins to listen here, so the single ReloadBanks post counted below comes from closing the
    // window.
    test::NotificationLog posts(ctx.notifications());
    list->closingWindow();
    EXPECT_FALSE(list->openWindow());
    EXPECT_FALSE(list->pw());
    EXPECT_EQ(posts.count("ReloadBanks", list.get()), 1u);
    // The fake window object still exists and would record a reload, so the empty call list shows
    // that the list has let go of it.
    list->refresh();
    EXPECT_TRUE(window.calls.empty());
}

// Counts the edits that setters mark on the device. Setting an equal value or a single space marks
// nothing and changes nothing, and a bank select set on the patch marks nothing either.
TEST_F(ModelTest, PatchSettersAndEditMarks) {
    auto p = ODPatch::create();
    auto list = ODPatchList::create(); // the patch marks the device of its list
    // The list has to belong to a device before the patch is changed, or there would be no device
    // to mark.
    synth->addPatchList(list);
    list->addPatch(p);
    EXPECT_EQ(p->name(), "");
    EXPECT_EQ(p->displayID(), "");
    EXPECT_FALSE(p->hasDisplayID());
    EXPECT_EQ(p->keyAsInt(), 65535 * 256);
    // Discards the marks made by the setup, so the first row starts from zero.
    takeEdits();
    const struct {
        const char* what;
        void (*apply)(ODPatch&);
        std::size_t edits;
    } cases[] = {
        {"name", [](ODPatch& x) { x.setName("Bass"); }, 1},
        {"equal name", [](ODPatch& x) { x.setName("Bass"); }, 0},
        {"single space", [](ODPatch& x) { x.setName(" "); }, 0},
        {"display ID", [](ODPatch& x) { x.setDisplayID("A01"); }, 1},
        {"display ID space", [](ODPatch& x) { x.setDisplayID(" "); }, 0},
        {"program", [](ODPatch& x) { x.setPatchNum(5); }, 1},
        {"equal program", [](ODPatch& x) { x.setPatchNum(5); }, 0},
        {"bank select", [](ODPatch& x) { x.setBankSelect(ODBankSelect(1, 2)); }, 0},
    };
    // The rows run in order on the same patch and depend on each other: "equal name" marks nothing
    // just because the row before it set that name.
    for (const auto& c : cases) {
        c.apply(*p);
        EXPECT_EQ(takeEdits(), c.edits) << c.what;
    }
    EXPECT_EQ(p->name(), "Bass");
    EXPECT_EQ(p->displayID(), "A01");
    // 65536 + 512 + 5 = 66053, which is also what key() returns as text.
    EXPECT_EQ(p->keyAsInt(), 1 * 65536 + 2 * 256 + 5);
    EXPECT_EQ(p->key(), "66053");
}

// A patch holds one note list and is subscribed to it once. Choosing another list moves the
// subscription, and noteListIndex gives the list's position in the device, here 0 for "Kit" and 1
// for the other.
TEST_F(ModelTest, PatchNoteListReferences) {
    auto kit = synth->newNoteNameList();
    kit->setName("Kit");
    auto other = synth->newNoteNameList();
    auto p = patch("Drums", 0, 0, 0);
    p->setNoteList(kit);
    p->setNoteList(kit);
    EXPECT_EQ(kit->subscriberCount(), 1u);
    EXPECT_EQ(p->noteListIndex(), 0u);
    EXPECT_EQ(p->description(), "Drums noteList: Kit");
    // Asking the patch to drop a list it does not hold changes nothing. This matters because a
    // subscriber can be told of a deletion after it has moved to another list.
    p->removeNoteList(other.get());
    EXPECT_EQ(p->noteList(), kit);
    p->setNoteList(other);
    EXPECT_EQ(kit->subscriberCount(), 0u);
    EXPECT_EQ(other->subscriberCount(), 1u);
    EXPECT_EQ(p->noteListIndex(), 1u);
    // Null matches whichever list is held, so the reference is cleared without naming it.
    p->removeNoteList(nullptr);
    EXPECT_EQ(p->noteList(), nullptr);
    EXPECT_EQ(p->noteListIndex(), kODNotFound);
    EXPECT_EQ(other->subscriberCount(), 1u); // the subscription is left alone

    // deleting a list: its patches forget it on the next turn of the event loop
    auto q = patch("Perc", 0, 0, 1);
    q->setNoteList(kit);
    // The list leaves the device at once, but the patch keeps its reference until the loop runs.
    // Code between the two steps can therefore meet a patch whose list has no index in the device.
    synth->deleteNoteNameList(kit);
    EXPECT_EQ(q->noteList(), kit);
    EXPECT_EQ(synth->indexOfNoteList(kit.get()), kODNotFound);
    ctx.loop().drain();
    EXPECT_EQ(q->noteList(), nullptr);
}

// A copied patch must not refer to a note list of the source device. The copy looks for a list of
// the same name in the destination and creates one there if none exists.
TEST_F(ModelTest, PatchCopyResolvesItsNoteListInTheDestination) {
    auto kit = synth->newNoteNameList();
    kit->setName("Kit");
    auto p = patch("Drums", 0, 3, 9);
    p->setDisplayID("009");
    p->setNoteList(kit);

    ODSynth dest;
    // The copy is made with the destination both registered here and passed to copy(), so the two
    // name the same device.
    Context::current().instance<ODDragDictionary>().setDestSynth(&dest);
    auto c1 = p->copy(&dest);
    EXPECT_EQ(c1->name(), "Drums");
    EXPECT_EQ(c1->displayID(), "009");
    EXPECT_EQ(c1->keyAsInt(), p->keyAsInt());
    ASSERT_EQ(dest.countOfNoteLists(), 1u);
    EXPECT_NE(c1->noteList(), kit);
    EXPECT_EQ(c1->noteList(), dest.objectInNoteListsAtIndex(0));
    EXPECT_EQ(c1->noteList()->name(), "Kit");
    auto c2 = p->copy(&dest); // the destination's list of that name is reused
    EXPECT_EQ(dest.countOfNoteLists(), 1u);
    EXPECT_EQ(c2->noteList(), c1->noteList());
    // Both copies are subscribed to the one list, so a second copy adds a subscriber and not a
    // list.
    EXPECT_EQ(c1->noteList()->subscriberCount(), 2u);
}

// Splits the text into leading letters and a number, and keeps the count of digits as a minimum
// width. "A01" goes on to A02, while "Bank9" grows to Bank10 since the width does not cut digits
// off. Without digits counting starts at 0, so "A" gives A0, and "-5" fits no pattern and starts
// as plain 0.
TEST(ODDisplayStringGenerator, CountsOnFromATypedNumber) {
    const struct {
        const char* text;
        const char* string;
        const char* next1;
        const char* next2;
        const char* format;
    } cases[] = {
        {"A01", "A01", "A02", "A03", "%@%02d"},
        {"001", "001", "002", "003", "%03d"},
        {"Bank9", "Bank9", "Bank10", "Bank11", "%@%01d"},
        {"12", "12", "13", "14", "%02d"},
        {"A", "A0", "A1", "A2", "%@%00d"},
        {"99", "99", "100", "101", "%02d"},
        {"Ä7", "Ä7", "Ä8", "Ä9", "%@%01d"}, // letters in the Unicode sense
        {"", "0", "1", "2", "%00d"},
        {"-5", "0", "1", "2", "%00d"},
    };
    for (const auto& c : cases) {
        ODDisplayStringGenerator g;
        g.set(c.text);
        // Read before next(), which moves the number on: the first value is the typed one, not its
        // successor.
        EXPECT_EQ(g.string(), c.string) << c.text;
        EXPECT_EQ(g.format(), c.format) << c.text;
        EXPECT_EQ(g.next(), c.next1) << c.text;
        EXPECT_EQ(g.next(), c.next2) << c.text;
    }
    ODDisplayStringGenerator huge;
    // Too many digits for a 64-bit integer, yet the digit count must still come out as 26.
    huge.set("99999999999999999999999999");
    EXPECT_EQ(huge.digits(), 26);
}

} // namespace
} // namespace ondrelle

namespace ondrelle {
namespace {

// Lists, banks and patches are plain data too: a tool may build them with no context current.
TEST(ODPatchList, WorksWithoutAContext) {
    // A context left over from an earlier test would make the calls below succeed for the wrong
    // reason, so the test stops here in that case.
    ASSERT_FALSE(Context::hasCurrent());
    LogCapture quiet;
    auto bank = ODBank::create();
    bank->setName("B");
    // The bank has no list yet, so this creates one named after the bank. Both patches use 0/1,
    // and the bank takes that over as its own bank select.
    bank->setPatches({test::patch("a", 0, 1, 0), test::patch("b", 0, 1, 1)});
    ASSERT_TRUE(bank->patchList());
    EXPECT_EQ(bank->patchList()->name(), "B");
    EXPECT_EQ(bank->bankSelect(), ODBankSelect(0, 1));
    auto copy = bank->copy(nullptr);
    EXPECT_EQ(copy->patches().size(), 2u);
    // From here on the calls would normally need windows, the event loop or a MIDI output. They
    // have to return quietly, and the one visible result is that no window is open.
    bank->patchList()->showWindowForBankChannel(bank, 0);
    ODSynth detached;
    bank->transmit(detached);
    bank->patches()[0]->sendPatchChange(detached);
    EXPECT_FALSE(bank->patchList()->openWindow());
}

} // namespace
} // namespace ondrelle
