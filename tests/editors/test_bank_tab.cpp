// The bank tab: its rows, its commands and its drag and drop rules.
#include "EditorTestSupport.h"
#include "editors/BankSelectSheetPresenter.h"
#include "editors/BankTabPresenter.h"
#include "editors/NewBankSheetPresenter.h"
#include "editors/ReassignCSSheetPresenter.h"

namespace ondrelle::test {
namespace {

using NameColor = BankTabPresenter::NameColor;
using DropOp = BankTabPresenter::DropOperation;
using DropPos = BankTabPresenter::DropPosition;

/// Mode "M" with "Set A" (1-8, MIDI channel 3) holding Piano, Strings and Brass, and "Set B"
/// (9-16) holding Drums; every bank has its own list.
class BankTabTest : public EditorTest {
protected:
    // Sets A and B are filled in order, so the tab starts with Piano at row 0, Strings at 1, Brass
    // at 2 and Drums at 3. The tests below rely on these row numbers. The device is complete and
    // past its start-up before the presenter is built on it.
    BankTabTest() {
        mode = dev.addMode("M");
        a = dev.addSet(mode, "Set A", "1-8");
        // MIDI channels are 1-based here, while window requests carry them 0-based: this 3 reaches
        // a patch editor as 2. Set B gets no explicit channel and ends up with 9, the first of its
        // range.
        a->setMidiChannel(3);
        b = dev.addSet(mode, "Set B", "9-16");
        // The numbers given to `patch` are the two bank select values and then the program, so
        // Grand is program 0 and Upright program 1 at 0/0, matching the bank's own select.
        piano =
            dev.addBank(a, "Piano", {patch("Grand", 0, 0, 0), patch("Upright", 0, 0, 1)}, ODBankSelect(0, 0));
        strings = dev.addBank(a, "Strings", {patch("Violin", 0, 1, 0)}, ODBankSelect(0, 1));
        brass = dev.addBank(a, "Brass", {patch("Trumpet", 0, 2, 0)}, ODBankSelect(0, 2));
        drums = dev.addBank(b, "Drums", {patch("Kit", 1, 0, 0)}, ODBankSelect(1, 0));
        // Has to follow the building of the banks, because it also clears the edit record. A test
        // that expects zero edits would otherwise count the fixture's own changes.
        ready(dev);
        windows = &fakes::FakeWindowPorts::install(ctx.context()).model;
        tabWindows = &fakes::FakeWindowPorts::install(ctx.context()).tabs;
        vc = std::make_unique<BankTabPresenter>(ctx.context(), *dev);
        BankTabPresenter::View view;
        // Stores the row count at the moment of the reload, so a test can tell whether the view
        // already knew of a new row when a later event came.
        view.reloadRows = [this] {
            ++reloads;
            events.push_back("reload " + std::to_string(vc->numberOfRows()));
        };
        view.editCell = [this](int row, int col) { edits.emplace_back(row, col); };
        // Recorded twice: `scrolls` gives the bare rows, `events` their order relative to the
        // reloads.
        view.scrollToRow = [this](int row) {
            scrolls.push_back(row);
            events.push_back("scroll " + std::to_string(row));
        };
        view.bringToFront = [this] { ++fronts; };
        vc->setView(view);
        vc->layoutLoaded();
    }
    // The view's callbacks write to `edits`, `scrolls` and `events`, which are declared after `vc`
    // and so would be destroyed before it. Resetting the presenter here means it goes while they
    // still exist.
    ~BankTabTest() override { vc.reset(); }

    /// Answers the next new bank or merge sheet.
    template <class Sheet>
    void answerBankSheet(const std::string& name, int set, const char* bs0 = "-", const char* bs32 = "-",
                         bool replace = false) {
        // The answer runs later, when a command opens the sheet, so everything is captured by
        // value. The bank select texts are copied as pointers only and must outlive that moment,
        // as string literals do.
        answerSheet<Sheet>([=](Sheet& s) {
            s.setNameText(name);
            s.setBs0Text(bs0);
            s.setBs32Text(bs32);
            s.selectChSetAtIndex(set);
            // The new bank sheet takes no replace choice. `if constexpr` drops the call for it,
            // and a `replace` argument given with that sheet has no effect.
            if constexpr (std::is_same_v<Sheet, MergeSheetPresenter>) s.setReplace(replace);
            return s.ok();
        });
    }

    ODModePtr mode;
    ODChannelSetPtr a, b;
    ODBankPtr piano, strings, brass, drums;
    // Both pointers refer to state inside the installed fake ports; the fixture does not own it.
    fakes::FakeWindowPorts::ModelWindows* windows = nullptr;
    fakes::FakeWindowPorts::TabWindows* tabWindows = nullptr;
    std::unique_ptr<BankTabPresenter> vc;
    int reloads = 0;
    int fronts = 0;
    std::vector<std::pair<int, int>> edits;
    std::vector<int> scrolls;
    // One log shared by reloads and scrolls, for tests where their relative order matters.
    std::vector<std::string> events;
};

TEST_F(BankTabTest, RowsShowEveryColumnAndTheNameColours) {
    // A collection, an empty list and a bank without a list join the device.
    auto mixed = dev.addBank(b, "Mixed", {patch("One", 5, 0, 0), patch("Two", 6, 0, 1)});
    // With no bank select argument the bank gets a default one, which the tab shows as "-" in both
    // columns.
    auto empty = dev.addBank(b, "Empty");
    // Built by hand because `addBank` always attaches a list. That also means `updateAllBanks`
    // must be called here before the device's bank list includes it.
    auto bare = ODBank::create();
    bare->setName("Bare");
    b->addBank(bare);
    dev->updateAllBanks();

    const auto& rows = vc->rows();
    ASSERT_EQ(rows.size(), 7u);
    // Mixed holds patches at 5/0 and 6/0, so no single bank select fits: it shows dashes and a
    // blue name. Red covers two different cases, told apart by the count column: "0" for a list
    // without patches and "*" for no list at all.
    struct Expect {
        const char* name;
        const char* bs0;
        const char* bs32;
        const char* num;
        NameColor colour;
        int set;
    } expected[] = {
        {"Piano", "0", "0", "2", NameColor::Black, 0}, {"Strings", "0", "1", "1", NameColor::Black, 0},
        {"Brass", "0", "2", "1", NameColor::Black, 0}, {"Drums", "1", "0", "1", NameColor::Black, 1},
        {"Mixed", "-", "-", "2", NameColor::Blue, 1},  {"Empty", "-", "-", "0", NameColor::Red, 1},
        {"Bare", "-", "-", "*", NameColor::Red, 1},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].bs0, expected[i].bs0) << expected[i].name;
        EXPECT_EQ(rows[i].bs32, expected[i].bs32) << expected[i].name;
        EXPECT_EQ(rows[i].num, expected[i].num) << expected[i].name;
        EXPECT_EQ(rows[i].nameColor, expected[i].colour) << expected[i].name;
        EXPECT_EQ(rows[i].channelSetIndex, expected[i].set) << expected[i].name;
        EXPECT_FALSE(rows[i].open);
    }
    EXPECT_EQ(vc->cellText(4, "name"), "Mixed");
    // The channels column yields the index of the bank's set as text, not the set's name; 1 is Set
    // B.
    EXPECT_EQ(vc->cellText(4, "channels"), "1");
    EXPECT_EQ(vc->cellText(0, "open"), "0");
    EXPECT_EQ(vc->cellText(0, "colour"), "");
    // There are seven rows, so 7 is one past the end. Rows outside the table, negative ones
    // included, give an empty text instead of failing.
    EXPECT_EQ(vc->cellText(7, "name"), "");
    EXPECT_EQ(vc->cellText(-1, "name"), "");
    // Zap is available because Mixed counts as a custom bank. On a device whose custom banks are
    // gone the button is off, as a later test checks.
    EXPECT_TRUE(vc->buttons().zapBtn);
    EXPECT_TRUE(vc->buttons().revBtn);
    EXPECT_TRUE(vc->buttons().importBtn);
    // Ties the column constants to their positions in the table, since the commands and cell texts
    // go by column name while `editCell` reports a column number.
    EXPECT_EQ(vc->kColumns[BankTabPresenter::kNameColumn], "name");
    EXPECT_EQ(vc->kColumns[BankTabPresenter::kChannelsColumn], "channels");
    EXPECT_EQ(vc->channelSetNames(), (std::vector<std::string>{"Set A", "Set B"}));
}

TEST_F(BankTabTest, ANotificationOnlyMarksTheRowsAndTheCommandReloadsOnce) {
    ASSERT_EQ(vc->rows().size(), 4u);
    reloads = 0;
    // The change reaches the presenter as a notification from the list. The new count is seen on
    // the next read of `rows()`, so no explicit refresh is needed in between.
    drums->patchList()->addPatch(patch("Kit 2", 1, 0, 1));
    EXPECT_EQ(vc->rows()[3].num, "2");
    EXPECT_GE(reloads, 1);
    // The counter is cleared again so that the exact count below covers the header command alone.
    reloads = 0;
    vc->selectRows({0, 1});
    answerSheet<BankSelectSheetPresenter>([](BankSelectSheetPresenter& s) {
        s.setBs0Text("9");
        s.setBs32Text("9");
        return s.ok();
    });
    vc->headerClicked("bs0"); // two banks change, each posting
    // Both Piano and Strings change and each posts its own notification, yet the view reloads a
    // single time. A reload per notification would give 2 or more here.
    EXPECT_EQ(reloads, 1);
}

TEST_F(BankTabTest, SelectionEnablesTheButtonsAndMakesTheBankCurrent) {
    piano->setMIDIInitialization("(0,3) [12]");
    vc->selectRows({0});
    // Selecting a single row does more than mark it: it makes the bank current, shows its MIDI
    // initialization text and makes its channel set the device's current one.
    EXPECT_EQ(vc->currentIndex(), 0);
    EXPECT_EQ(vc->currentBank(), piano);
    EXPECT_EQ(vc->sysexText(), "(0,3) [12]");
    EXPECT_EQ(dev->currentChannelSet(), a);
    EXPECT_TRUE(vc->buttons().deleteBank);
    EXPECT_TRUE(vc->buttons().sibBtn);
    // Merging needs at least two rows, while deleting is possible with one.
    EXPECT_FALSE(vc->buttons().mergeBanks);

    // Row 9 does not exist among the four rows and is dropped, and the rest is kept in ascending
    // order whatever order was passed: {3, 1, 9} becomes {1, 3}.
    vc->selectRows({3, 1, 9});
    EXPECT_EQ(vc->selectedRows(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(vc->buttons().mergeBanks);
    EXPECT_EQ(vc->currentBank(), piano); // several rows leave the current bank as it was

    vc->selectRows({});
    EXPECT_FALSE(vc->buttons().deleteBank);
    EXPECT_FALSE(vc->buttons().sibBtn);
}

TEST_F(BankTabTest, RenameKeepsNamesUniqueWithCaseCounting) {
    vc->selectRows({0});
    // A bank's own present name is no clash, so ending an edit without a change must not raise the
    // alert.
    vc->renameBank("Piano");
    EXPECT_TRUE(ctx.ui().alerts.empty());

    // A refused rename leaves the model untouched and puts the same name cell back into editing.
    vc->renameBank("Strings");
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "Banks MUST have unique names");
    EXPECT_EQ(ctx.ui().alerts[0].info, "\"Strings\" is already in use");
    EXPECT_EQ(piano->name(), "Piano");
    EXPECT_EQ(edits, (std::vector<std::pair<int, int>>{{0, BankTabPresenter::kNameColumn}}));
    // While the name is unresolved, the commands that would bring in more banks or links are off,
    // but the bank can still be deleted. Merge is off with a single row selected in any case.
    EXPECT_FALSE(vc->buttons().addBtn);
    EXPECT_FALSE(vc->buttons().importBtn);
    EXPECT_FALSE(vc->buttons().linkBtn);
    EXPECT_TRUE(vc->buttons().deleteBank);
    EXPECT_FALSE(vc->buttons().mergeBanks);
    EXPECT_EQ(dev.takeEdits(), 0u);

    // Differs from Strings by case alone and is accepted, because the comparison is
    // case-sensitive. A valid name also ends the blocked state and turns the add and import
    // buttons back on.
    vc->renameBank("strings");
    EXPECT_EQ(piano->name(), "strings");
    EXPECT_EQ(dev->patchListNamed("strings"), piano->patchList()); // its own list goes along
    EXPECT_EQ(dev->patchListNamed("Piano"), nullptr);
    EXPECT_TRUE(vc->buttons().addBtn);
    EXPECT_TRUE(vc->buttons().importBtn);
    EXPECT_EQ(vc->rows()[0].name, "strings");
    EXPECT_GE(dev.takeEdits(), 1u);
}

TEST_F(BankTabTest, AddWithoutChannelSetsAlerts) {
    // A device with neither sets nor banks. The tab gets no view, so commands must also work when
    // nothing is attached to it.
    Device bare("Bare");
    ready(bare);
    BankTabPresenter tab(ctx.context(), *bare);
    tab.addBank();
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "Banks must belong to a Channel Set");
    EXPECT_EQ(ctx.ui().alerts[0].info, "Click on the Device Tab to create one");
    // The check comes before the sheet: the user is told about the missing set instead of filling
    // in a sheet that could not be completed.
    EXPECT_TRUE(ctx.ui().sheets.empty());
}

TEST_F(BankTabTest, AddCancelledChangesNothing) {
    // No answer is queued, which counts as Cancel. The sheet's name is still recorded, so the test
    // can tell a cancelled sheet from one that never opened.
    vc->addBank();
    EXPECT_EQ(ctx.ui().sheets, (std::vector<std::string>{"NewBankSheetPresenter"}));
    EXPECT_EQ(dev->countOfAllBanks(), 4u);
    EXPECT_EQ(dev.takeEdits(), 0u);
}

TEST_F(BankTabTest, AddMakesAUserBankInTheChosenSetSelectsItAndOpensItsEditor) {
    // Set index 1 is Set B, the last set, so Organ lands at the end as row 4.
    answerBankSheet<NewBankSheetPresenter>("Organ", 1, "4", "2");
    vc->addBank();
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"Piano", "Strings", "Brass", "Drums", "Organ"}));
    auto organ = dev->allBanks()[4];
    EXPECT_TRUE(organ->user());
    EXPECT_EQ(organ->bankSelect(), ODBankSelect(4, 2));
    EXPECT_EQ(dev->patchListNamed("Organ"), organ->patchList());
    EXPECT_EQ(vc->currentBank(), organ);
    EXPECT_EQ(vc->selectedRows(), std::vector<int>{4});
    EXPECT_EQ(scrolls, std::vector<int>{4});
    ASSERT_GE(events.size(), 2u); // the view has the new row before it scrolls to it
    EXPECT_EQ(events[events.size() - 2], "reload 5");
    EXPECT_EQ(events.back(), "scroll 4");
    ASSERT_EQ(windows->patchListRequests.size(), 1u);
    // Adding opens the patch editor of the new bank at once, without a separate open command, and
    // its row is then marked open.
    EXPECT_EQ(windows->patchListRequests[0].bank, organ.get());
    EXPECT_EQ(windows->patchListRequests[0].channel, 8); // Set B's MIDI channel 9, 0-based
    EXPECT_EQ(vc->rows()[4].open, true);
    EXPECT_GE(dev.takeEdits(), 1u);
}

TEST_F(BankTabTest, TheSelectionFollowsItsBanksThroughAnUndoThatRemovesOne) {
    // The same command with set index 0 inserts in the middle of the table, which shifts Drums
    // from row 3 to row 4.
    answerBankSheet<NewBankSheetPresenter>("Organ", 0);
    vc->addBank(); // Organ joins Set A: row 3, before Drums
    ASSERT_EQ(bankNames(*dev), (std::vector<std::string>{"Piano", "Strings", "Brass", "Organ", "Drums"}));
    vc->selectRows({3, 4});
    ASSERT_TRUE(vc->buttons().mergeBanks);

    ASSERT_TRUE(dev->undoHistory().undo()); // Organ goes: Drums moves up to row 3
    // Organ and Drums were selected as rows 3 and 4. The result is row 3 again, but it now stands
    // for Drums: the selection is tied to the banks, and row numbers are worked out anew after the
    // undo.
    EXPECT_EQ(vc->selectedRows(), std::vector<int>{3});
    EXPECT_EQ(dev->allBanks()[3], drums);
    EXPECT_TRUE(vc->buttons().deleteBank);
    EXPECT_FALSE(vc->buttons().mergeBanks);

    // The second round covers a selection made up solely of the bank that disappears. It must end
    // empty with its buttons off, and not slide onto Drums, which takes over the row.
    vc->selectRows({3});
    answerBankSheet<NewBankSheetPresenter>("Organ", 0);
    vc->addBank(); // selects Organ alone
    ASSERT_TRUE(dev->undoHistory().undo());
    EXPECT_TRUE(vc->selectedRows().empty());
    EXPECT_FALSE(vc->buttons().deleteBank);
    EXPECT_FALSE(vc->buttons().sibBtn);
}

TEST_F(BankTabTest, OpenBeforeTheSelectionIsPendingAndCreatesAMissingList) {
    auto bare = ODBank::create();
    bare->setName("Bare");
    // Bare joins Set A, so it becomes row 3 and pushes Drums to 4.
    a->addBank(bare);
    dev->updateAllBanks();
    vc->openPatchWindow(); // the click's selection is not handled yet
    EXPECT_TRUE(windows->patchListRequests.empty());
    // The earlier open request has been waiting for a current bank; this selection supplies one
    // and the window opens without a second command.
    vc->selectRows({3});
    ASSERT_EQ(windows->patchListRequests.size(), 1u);
    // An editor needs a list to show, so opening creates one, attaches it to the bank and
    // registers it with the device under the bank's name.
    ASSERT_TRUE(bare->patchList());
    EXPECT_EQ(dev->patchListNamed("Bare"), bare->patchList());
    EXPECT_EQ(windows->patchListRequests[0].channel, 2);
    vc->openPatchWindow(); // already open: brought to the front, no second window
    EXPECT_EQ(windows->patchListRequests.size(), 1u);
}

TEST_F(BankTabTest, DeleteRemovesTheSelectedBanksAndUnsharedLists) {
    strings->setPatchList(piano->patchList()); // Strings shares Piano's list now
    // Rows 0 and 2 are Piano and Brass. Piano's list now has a second user and Brass's does not,
    // so the two lists must be treated differently.
    vc->selectRows({0, 2});
    vc->deleteBank();
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"Strings", "Drums"}));
    EXPECT_NE(dev->patchListNamed("Piano"), nullptr); // still used by Strings
    EXPECT_EQ(dev->patchListNamed("Brass"), nullptr);
    EXPECT_TRUE(vc->selectedRows().empty());
    EXPECT_EQ(vc->currentIndex(), -1);
    EXPECT_EQ(vc->currentBank(), nullptr);
    // A range is a start and a count. Set A keeps Strings at row 0, and Set B's start moves from 3
    // to 1, because both banks deleted stood before it.
    EXPECT_EQ(a->range(), (IndexRange{0, 1}));
    EXPECT_EQ(b->range(), (IndexRange{1, 1}));
    EXPECT_EQ(vc->rows().size(), 2u);
    EXPECT_GE(dev.takeEdits(), 1u);
}

TEST_F(BankTabTest, MergeCollectsThePatchesInRowOrder) {
    // Selected in reverse on purpose: the merged patches must follow the rows, Piano's two before
    // Brass's one, and not the order of the clicks.
    vc->selectRows({2, 0});
    answerBankSheet<MergeSheetPresenter>("Merged", 1, "3", "0");
    vc->mergeBanks();
    auto merged = dev->allBanks().back();
    EXPECT_EQ(merged->name(), "Merged");
    EXPECT_EQ(namesOf(merged->patches()), (std::vector<std::string>{"Grand", "Upright", "Trumpet"}));
    // The merged banks stay, each with its own patch records.
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"Piano", "Strings", "Brass", "Drums", "Merged"}));
    EXPECT_NE(merged->patches()[0], piano->patches()[0]);
    EXPECT_EQ(merged->bankSelect(), ODBankSelect(3, 0));
    EXPECT_EQ(vc->currentBank(), merged);
    // The target set is the one chosen in the sheet, although both source banks belong to Set A.
    EXPECT_EQ(dev->channelSetForBank(merged.get()), b);
}

TEST_F(BankTabTest, MergeWithReplaceDeletesTheMergedBanks) {
    vc->selectRows({0, 1});
    // Taken before the merge because Piano is removed by it; the pointer later proves that the
    // merged bank holds this very record and no copy.
    auto grand = piano->patches()[0];
    answerBankSheet<MergeSheetPresenter>("Keys", 0, "-", "-", true);
    vc->mergeBanks();
    // Keys joins the end of Set A. With Piano and Strings gone that puts it after Brass and before
    // Drums, hence the current index 1.
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"Brass", "Keys", "Drums"}));
    EXPECT_EQ(dev->allBanks()[1]->patches()[0], grand); // the records moved
    EXPECT_EQ(vc->currentIndex(), 1);
}

TEST_F(BankTabTest, MergeCancelledOrWithOneRowDoesNothing) {
    vc->selectRows({0});
    // With one row the command returns before any sheet is opened. With two rows below, the sheet
    // does open, and its missing answer acts as Cancel.
    vc->mergeBanks();
    EXPECT_TRUE(ctx.ui().sheets.empty());
    vc->selectRows({0, 1});
    vc->mergeBanks(); // cancelled
    EXPECT_EQ(dev->countOfAllBanks(), 4u);
}

TEST_F(BankTabTest, HeaderClicksWithOneRowDoNothing) {
    vc->selectRows({0});
    // Header commands act on a selection of several banks; a single bank is edited through its own
    // cells instead.
    for (const char* column : {"channels", "bs0", "bs32", "name"})
        vc->headerClicked(column);
    EXPECT_TRUE(ctx.ui().sheets.empty());
}

TEST_F(BankTabTest, ChannelsHeaderReassignsTheSelectedBanks) {
    vc->selectRows({0, 2});
    // The expectations inside the answer run only if this sheet opens. If it did not, the order of
    // the banks checked after the command would be wrong, so the test still fails.
    answerSheet<ReassignCSSheetPresenter>([](ReassignCSSheetPresenter& s) {
        EXPECT_EQ(s.warning(), "Reassign all selected banks to a different Channel Set");
        EXPECT_EQ(s.chSetNames(), (std::vector<std::string>{"Set A", "Set B"}));
        s.selectIndex(1);
        return s.ok();
    });
    vc->headerClicked("channels");
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"Strings", "Drums", "Piano", "Brass"}));
    // Piano and Brass go behind Drums in Set B and keep their order, so their rows change from 0
    // and 2 to 2 and 3. The selection follows them, and the view scrolls to the first of the two.
    EXPECT_EQ(vc->selectedRows(), (std::vector<int>{2, 3}));
    EXPECT_EQ(scrolls, std::vector<int>{2});
    EXPECT_EQ(vc->rows()[2].channelSetIndex, 1);
    EXPECT_GE(dev.takeEdits(), 1u);
}

TEST_F(BankTabTest, BankSelectHeaderSetsEverySelectedBank) {
    vc->selectRows({0, 1});
    answerSheet<BankSelectSheetPresenter>([](BankSelectSheetPresenter& s) {
        // For several banks the sheet starts with dashes, even though Piano and Strings here share
        // the value 0 in the first field.
        EXPECT_EQ(s.bs0Text(), "-");
        EXPECT_EQ(s.bs32Text(), "-");
        s.setBs0Text("7");
        s.setBs32Text("1");
        return s.ok();
    });
    // This header and the "bs0" one open the same sheet, which sets both values together.
    vc->headerClicked("bs32");
    for (const auto& bank : {piano, strings}) {
        EXPECT_EQ(bank->bankSelect(), ODBankSelect(7, 1));
        // With the sheet's option left as it is, the new bank select is written to the banks'
        // patches too, not just to the banks.
        for (const auto& p : bank->patches())
            EXPECT_EQ(p->bankSelect(), ODBankSelect(7, 1));
    }
    EXPECT_EQ(brass->bankSelect(), ODBankSelect(0, 2));
    EXPECT_EQ(vc->rows()[0].bs0, "7");
}

TEST_F(BankTabTest, BankSelectCellRunsTheSheetOnTheCurrentBankWithItsOption) {
    // Upright loses its bank select while Grand keeps 0/0, giving the option below one patch of
    // each kind to tell apart.
    piano->patches()[1]->setBankSelect(ODBankSelect());
    vc->selectRows({0});
    answerSheet<BankSelectSheetPresenter>([](BankSelectSheetPresenter& s) {
        EXPECT_EQ(s.bs0Text(), "0");
        s.setBs0Text("2");
        // This option extends the change to patches that have no bank select. Grand therefore
        // stays at 0/0, while Upright takes the bank's new 2/0. The second value was not edited
        // and remains 0.
        s.setOption(BankSelectSheetPresenter::kAlsoEmptyPatches);
        return s.ok();
    });
    vc->editBankSelect();
    EXPECT_EQ(piano->bankSelect(), ODBankSelect(2, 0));
    EXPECT_EQ(piano->patches()[0]->bankSelect(), ODBankSelect(0, 0));
    EXPECT_EQ(piano->patches()[1]->bankSelect(), ODBankSelect(2, 0));
}

TEST_F(BankTabTest, ChannelPopUpMovesTheRowsBank) {
    // Row 1 is Strings and set 1 is Set B, so it moves behind Drums.
    vc->setChannelSetForRow(1, 1);
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"Piano", "Brass", "Drums", "Strings"}));
    // Indexes out of range are ignored, whether for the set or the row.
    vc->setChannelSetForRow(0, 7); // no such set
    vc->setChannelSetForRow(9, 0); // no such row
    EXPECT_EQ(dev->countOfAllBanks(), 4u);
}

TEST_F(BankTabTest, MidiInitializationFieldShowsTheNormalisedText) {
    vc->selectRows({1});
    // The field keeps the parts it recognises, joined by single spaces: the double space shrinks
    // and the trailing word is dropped. Bank and field then hold the same text.
    vc->editSysex("(0,3)  [12] junk");
    EXPECT_EQ(strings->sysex(), "(0,3) [12]");
    EXPECT_EQ(vc->sysexText(), "(0,3) [12]");
    EXPECT_GE(dev.takeEdits(), 1u);
}

TEST_F(BankTabTest, ChannelSetChooserMakesTheSetCurrent) {
    vc->setChannelSet(1);
    EXPECT_EQ(dev->currentChannelSet(), b);
    // An index of -1, as a chooser without a selection gives, leaves the current set alone.
    vc->setChannelSet(-1);
    EXPECT_EQ(dev->currentChannelSet(), b);
}

/// A custom bank holding patches of several bank selects, for Zap Duplicates and custom reverse.
class CustomBankTest : public BankTabTest {
protected:
    // Custom holds program 5 at 1/0 and program 0 at 0/1, which collide with Kit 5 in Drums and
    // Violin in Strings. Piano 5 and Fifth use program 5 at other bank selects, so they show that
    // the program number alone does not make a duplicate. Other joins Set A, which moves Drums to
    // row 4 and Custom to 5.
    CustomBankTest() {
        piano->patchList()->addPatch(patch("Piano 5", 0, 0, 5));
        drums->patchList()->addPatch(patch("Kit 5", 1, 0, 5));
        drums->patchList()->addPatch(patch("Kit 6", 1, 0, 6));
        custom = dev.addBank(b, "Custom", {patch("Fav", 1, 0, 5), patch("Best", 0, 1, 0)});
        other = dev.addBank(a, "Other", {patch("Fifth", 2, 0, 5)}, ODBankSelect(2, 0));
        dev.takeEdits();
    }
    ODBankPtr custom, other;
};

TEST_F(CustomBankTest, ZapDuplicatesAsksFirst) {
    // A queued false answers the alert with Cancel; Drums must still have its three patches
    // afterwards.
    ctx.ui().alertAnswers.push_back(false);
    vc->zapDups();
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].kind, "alert");
    EXPECT_EQ(ctx.ui().alerts[0].message, "Zap Duplicates will delete any patches in Standard Banks that are "
                                          "also found in Custom Banks. Only the Custom versions will remain");
    EXPECT_EQ(ctx.ui().alerts[0].info, "This function is for DP users who experience bank problems in DP's "
                                       "popup menu when using custom banks");
    EXPECT_EQ(drums->patches().size(), 3u);
}

TEST_F(CustomBankTest, ZapDuplicatesRemovesTheProgramOnlyFromStandardBanksOfThatBankSelect) {
    // Nothing is queued here, and an alert without an answer counts as confirmed, unlike a sheet,
    // where that means Cancel.
    vc->zapDups();
    // Drums (1/0) loses program 5; Strings (0/1) loses program 0 (Best); Piano (0/0) and Other
    // (2/0) keep their programs 5 and 0.
    EXPECT_EQ(namesOf(drums->patches()), (std::vector<std::string>{"Kit", "Kit 6"}));
    // Strings loses its single patch but stays in the device as an empty bank.
    EXPECT_TRUE(strings->patches().empty());
    EXPECT_EQ(piano->patches().size(), 3u);
    EXPECT_EQ(namesOf(other->patches()), std::vector<std::string>{"Fifth"});
    EXPECT_EQ(custom->patches().size(), 2u);
    EXPECT_EQ(vc->rows()[4].name, "Drums");
    EXPECT_EQ(vc->rows()[4].num, "2");
    EXPECT_GE(dev.takeEdits(), 1u);
}

TEST_F(CustomBankTest, ZapDuplicatesWithoutCustomBanksDoesNothing) {
    dev->deletePatchBank(custom);
    // The deletion goes through the model and not the tab, so the device's bank list is refreshed
    // by hand before the button is checked.
    dev->updateAllBanks();
    EXPECT_FALSE(vc->buttons().zapBtn);
    // The command makes its own check and does not rely on the disabled button: without custom
    // banks it does not even ask.
    vc->zapDups();
    EXPECT_TRUE(ctx.ui().alerts.empty());
}

TEST_F(CustomBankTest, CustomReverseBuildsOneBankPerSetAndBankSelectAndRunsOnlyOnce) {
    vc->customReverse();
    auto names = bankNames(*dev);
    // The custom bank lives in Set B: a bank per bank select of its patches, numbered from 0.
    EXPECT_EQ(names, (std::vector<std::string>{"Piano", "Strings", "Brass", "Other", "Drums", "Custom",
                                               "OD Set B 0", "OD Set B 1"}));
    auto b0 = dev->allBanks()[6];
    auto b1 = dev->allBanks()[7];
    EXPECT_EQ(b0->bankSelect(), ODBankSelect(1, 0));
    // The copies carry the name of their custom bank as a prefix, so Fav becomes "Custom:Fav", and
    // keep their program number. They are new records; the custom bank's own patches stay as they
    // are.
    EXPECT_EQ(namesOf(b0->patches()), std::vector<std::string>{"Custom:Fav"});
    EXPECT_EQ(b0->patches()[0]->patchNum(), 5);
    EXPECT_NE(b0->patches()[0], custom->patches()[0]);
    EXPECT_EQ(b1->bankSelect(), ODBankSelect(0, 1));
    EXPECT_EQ(namesOf(b1->patches()), std::vector<std::string>{"Custom:Best"});
    EXPECT_GE(dev.takeEdits(), 1u);

    // The second run finds its result already in place. It must add neither a third bank nor a
    // second copy of a patch to the two existing ones.
    vc->customReverse();
    EXPECT_EQ(bankNames(*dev), names);
    EXPECT_EQ(b0->patches().size(), 1u);
    EXPECT_EQ(b1->patches().size(), 1u);
}

TEST_F(CustomBankTest, CustomReverseNeverMakesASecondBankOfOneName) {
    dev.addBank(b, "OD Set B 0"); // an empty bank: not a standard bank, so not counted
    vc->customReverse();
    auto names = bankNames(*dev);
    // The number 0 is taken, so the two new banks move on to 1 and 2. The existing bank is neither
    // duplicated nor filled.
    EXPECT_EQ(std::count(names.begin(), names.end(), "OD Set B 0"), 1);
    EXPECT_NE(std::find(names.begin(), names.end(), "OD Set B 1"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "OD Set B 2"), names.end());
    EXPECT_TRUE(dev->patchListNamed("OD Set B 0")->patches().empty());
}

TEST_F(BankTabTest, ImportAndSibeliusExportOpenTheirWindows) {
    // Selected out of order; the export window still receives the names in row order.
    vc->selectRows({2, 0});
    vc->sibeliusExport();
    vc->import();
    ASSERT_EQ(tabWindows->requests.size(), 2u);
    EXPECT_EQ(tabWindows->requests[0].kind, "sibelius");
    EXPECT_EQ(tabWindows->requests[0].bankNames, (std::vector<std::string>{"Piano", "Brass"}));
    EXPECT_EQ(tabWindows->requests[1].kind, "import");
    // The import window is told which device to look for by manufacturer and model, as set in the
    // `Device` constructor.
    EXPECT_EQ(tabWindows->requests[1].params.objectForField("manufacturer").toString(), "Acme");
    EXPECT_EQ(tabWindows->requests[1].params.objectForField("model").toString(), "X1");
    EXPECT_EQ(tabWindows->windows[1]->calls, std::vector<std::string>{"bringToFront"});
    reloads = 0;
    // Closing the importer makes the tab reload, since banks may have arrived meanwhile.
    tabWindows->closeImporter();
    EXPECT_EQ(reloads, 1);
    // The importer can outlive the tab. Its closing callback must then not reach the destroyed
    // presenter, which the next call exercises.
    vc.reset();
    tabWindows->closeImporter(); // the tab is gone: nothing happens

    // A new presenter starts with no selection, so the export has nothing to work on and opens no
    // window.
    vc = std::make_unique<BankTabPresenter>(ctx.context(), *dev);
    vc->sibeliusExport(); // no selection
    EXPECT_EQ(tabWindows->requests.size(), 2u);
}

TEST_F(BankTabTest, ImportWithoutBanksDoesNothing) {
    Device bare("Bare");
    ready(bare);
    BankTabPresenter tab(ctx.context(), *bare);
    tab.import();
    EXPECT_TRUE(tabWindows->requests.empty());
}

// --- drag and drop ------------------------------------------------------------------------

TEST_F(BankTabTest, ADragOfOneRowMustBeTheCurrentRow) {
    vc->selectRows({1});
    // Row 1 is the current one, so a drag that starts on row 0 is refused.
    EXPECT_FALSE(vc->writeRows({0}));
    auto drag = vc->writeRows({1});
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->firstRow, 1);
    EXPECT_EQ(drag->text, "Strings");
    // `writeRows` returns just the text and first row for the view. The banks themselves travel in
    // this shared record, where the drop target picks them up.
    auto& dd = Context::current().instance<ODDragDictionary>();
    const auto* bankDrag = dd.get<BankDrag>();
    ASSERT_NE(bankDrag, nullptr);
    EXPECT_TRUE(bankDrag->single);
    EXPECT_EQ(bankDrag->sourceBank, strings);
    EXPECT_EQ(bankDrag->sourceSynth, dev.synth.get());
    EXPECT_EQ(bankDrag->sourceTV, vc.get());

    // The rule about the current row applies to single drags only; this one does not contain row 1
    // and is accepted. Its rows are sorted, so {3, 0} yields first row 0 and Piano before Drums.
    auto many = vc->writeRows({3, 0});
    ASSERT_TRUE(many);
    EXPECT_EQ(many->firstRow, 0);
    bankDrag = dd.get<BankDrag>();
    ASSERT_NE(bankDrag, nullptr);
    EXPECT_FALSE(bankDrag->single);
    EXPECT_EQ(bankDrag->sourceBanks, (ODBankArray{piano, drums}));
}

TEST_F(BankTabTest, BanksMoveOnlyBetweenRowsOfTheirOwnChannelSet) {
    vc->selectRows({0});
    ASSERT_TRUE(vc->writeRows({0}));
    struct Case {
        int row;
        DropPos pos;
        DropOp op;
    } cases[] = {
        {0, DropPos::Above, DropOp::None}, // the current row
        {1, DropPos::Above, DropOp::Move}, {2, DropPos::Above, DropOp::Move},
        {3, DropPos::Above, DropOp::Move}, // one past the set's last row
        {4, DropPos::Above, DropOp::None}, // inside Set B
        {2, DropPos::On, DropOp::None},    // onto a row
    };
    for (const auto& c : cases)
        EXPECT_EQ(vc->validateDrop(c.row, c.pos, {}).operation, c.op) << c.row;

    // A refused drop keeps the drag record, which is why the next line can still complete the same
    // drag.
    EXPECT_FALSE(vc->acceptDrop(4, DropPos::Above));
    // The target row is counted before the bank is taken out. Dropping Piano above row 3 puts it
    // after Brass, and once its old place at row 0 closes up its index is 2.
    EXPECT_TRUE(vc->acceptDrop(3, DropPos::Above));
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"Strings", "Brass", "Piano", "Drums"}));
    EXPECT_EQ(vc->currentIndex(), 2);
    EXPECT_EQ(vc->selectedRows(), std::vector<int>{2});
    // An accepted drop uses up the drag record, so a new drag has to be written before the next
    // move.
    EXPECT_TRUE(Context::current().instance<ODDragDictionary>().empty());
    EXPECT_GE(dev.takeEdits(), 1u);

    vc->selectRows({2});
    ASSERT_TRUE(vc->writeRows({2}));
    // Moving upwards needs no such correction: above row 0 means index 0.
    EXPECT_TRUE(vc->acceptDrop(0, DropPos::Above));
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"Piano", "Strings", "Brass", "Drums"}));
    EXPECT_EQ(vc->currentIndex(), 0);
}

TEST_F(BankTabTest, ADragOfSeveralRowsDoesNotMoveWithinTheTab) {
    // Makes Piano the current bank first, as a user extending a selection would; the second call
    // does not change that.
    vc->selectRows({0});
    vc->selectRows({0, 1});
    ASSERT_TRUE(vc->writeRows({0, 1}));
    // Row 3 is a valid target for a single bank of Set A, so the refusal comes from the number of
    // dragged rows.
    EXPECT_EQ(vc->validateDrop(3, DropPos::Above, {}).operation, DropOp::None);
}

TEST_F(BankTabTest, OtherDragKindsAreRefused) {
    auto& dd = Context::current().instance<ODDragDictionary>();
    // Two cases: an empty record, as when something foreign is dragged over the table, and a
    // record of a kind the tab does not handle.
    dd.reset();
    EXPECT_EQ(vc->validateDrop(0, DropPos::On, {}).operation, DropOp::None);
    dd.begin(NoteDrag{});
    EXPECT_EQ(vc->validateDrop(0, DropPos::On, {}).operation, DropOp::None);
    EXPECT_FALSE(vc->acceptDrop(0, DropPos::On));
}

/// A second device with its own bank tab, to drag banks between documents.
class TwoDevicesTest : public BankTabTest {
protected:
    // Its Piano shares a name with a bank of the first device, which gives the copy tests a clash;
    // Pads has a free name.
    TwoDevicesTest()
        : other("Y2") {
        auto m = other.addMode("Main");
        otherSet = other.addSet(m, "All", "1-16");
        otherPiano = other.addBank(otherSet, "Piano", {patch("E-Piano", 0, 0, 0)});
        other.addBank(otherSet, "Pads", {patch("Warm", 0, 0, 0)});
        ready(other);
        otherTab = std::make_unique<BankTabPresenter>(ctx.context(), *other);
    }
    ~TwoDevicesTest() override { otherTab.reset(); }
    Device other;
    ODChannelSetPtr otherSet;
    ODBankPtr otherPiano;
    std::unique_ptr<BankTabPresenter> otherTab;
};

TEST_F(TwoDevicesTest, BanksOfAnotherDeviceAreCopiedIntoTheCurrentSet) {
    otherTab->selectRows({1});
    ASSERT_TRUE(otherTab->writeRows({1}));
    // A copied bank goes to the target's current set, not to the row it is dropped on. With Set B
    // current, Pads lands behind Drums although the drop is above row 0.
    dev->setCurrentChannelSet(b);
    // Cleared just before the drop so that the check at the end shows whether copying marks the
    // source document as changed.
    other->prefs().setSynthDirty(false);

    auto v = vc->validateDrop(0, DropPos::Above, {});
    EXPECT_EQ(v.operation, DropOp::Copy);
    // The whole table is the target, since the row has no influence on where the copy goes.
    EXPECT_TRUE(v.wholeTable);
    EXPECT_TRUE(vc->acceptDrop(0, DropPos::Above));

    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"Piano", "Strings", "Brass", "Drums", "Pads"}));
    auto copy = dev->allBanks()[4];
    EXPECT_NE(copy, other->allBanks()[1]);
    EXPECT_NE(copy->patches()[0], other->allBanks()[1]->patches()[0]);
    EXPECT_EQ(dev->patchListNamed("Pads"), copy->patchList());
    EXPECT_EQ(vc->currentBank(), copy);
    EXPECT_EQ(other->countOfAllBanks(), 2u); // the source keeps its banks
    EXPECT_FALSE(other->prefs().synthDirty());
    EXPECT_TRUE(dev->prefs().synthDirty());
}

TEST_F(TwoDevicesTest, ACopiedBankWhoseNameIsTakenGetsAFreeNameAndNoListIsLost) {
    otherTab->selectRows({0});
    otherTab->selectRows({0, 1});
    ASSERT_TRUE(otherTab->writeRows({0, 1}));
    // Kept to prove that the name "Piano" still leads to our own list afterwards. Registering the
    // copy under the same name could replace it.
    auto ourPianoList = piano->patchList();
    ASSERT_TRUE(vc->acceptDrop(0, DropPos::On));
    // Both go into the current set, Set B.
    EXPECT_EQ(bankNames(*dev),
              (std::vector<std::string>{"Piano", "Strings", "Brass", "Drums", "Piano 2", "Pads"}));
    EXPECT_EQ(dev->patchListNamed("Piano"), ourPianoList);
    // The free name is given to the bank and its list alike, so finding the list by the bank's
    // name keeps working. The source bank and its list keep theirs.
    auto copy = dev->allBanks()[4];
    EXPECT_EQ(dev->patchListNamed("Piano 2"), copy->patchList());
    EXPECT_EQ(copy->patchList()->name(), "Piano 2");
    EXPECT_EQ(namesOf(copy->patches()), std::vector<std::string>{"E-Piano"});
    EXPECT_EQ(otherPiano->name(), "Piano");
    EXPECT_EQ(other->patchListNamed("Piano"), otherPiano->patchList());
}

TEST_F(TwoDevicesTest, BanksCannotBeCopiedIntoADeviceWithoutChannelSets) {
    Device bare("Bare");
    ready(bare);
    BankTabPresenter tab(ctx.context(), *bare);
    otherTab->selectRows({0});
    ASSERT_TRUE(otherTab->writeRows({0}));
    // A copied bank needs a set to belong to, so both the validation and the drop itself refuse.
    EXPECT_EQ(tab.validateDrop(0, DropPos::On, {}).operation, DropOp::None);
    EXPECT_FALSE(tab.acceptDrop(0, DropPos::On));
    EXPECT_EQ(bare->countOfAllBanks(), 0u);
}

/// A patch list editor as a drag source.
class RecordingSource final : public PatchDragSource {
public:
    // One entry per call, so a test can tell no call at all from a call with particular rows.
    std::vector<std::vector<int>> removed;
    void removeIndexedPatches(const std::vector<int>& rows) override { removed.push_back(rows); }
};

class PatchDropTest : public TwoDevicesTest {
protected:
    /// Fills the drag record as a patch list editor of `list` would.
    void dragPatches(ODSynth& from, const ODPatchListPtr& list, std::vector<int> rows, bool option = false) {
        auto& dd = Context::current().instance<ODDragDictionary>();
        PatchDrag drag;
        drag.patchData = list;
        drag.rows = std::move(rows);
        // A plain pointer: the source is a member of the fixture and must stay alive until the
        // drop has been handled.
        drag.sender = &source;
        drag.sourceSynth = &from;
        drag.optionDrag = option;
        dd.begin(std::move(drag));
    }
    RecordingSource source;
    int lastWindowFronts = 0;
    // Stands for the window the drag came from. It is handed over on validation and counts how
    // often the tab brings it back to the front.
    WindowHandle lastWindow{[this] { ++lastWindowFronts; }};
};

TEST_F(PatchDropTest, PatchesDroppedOnABankMoveThereExceptThoseAlreadyPresent) {
    strings->patchList()->addPatch(patch("Grand", 0, 0, 0)); // Piano's program 0 at 0/0
    // Rows 0 and 1 are Grand and Upright. Strings already has program 0 at 0/0, so of these two
    // only Upright can be added.
    dragPatches(*dev, piano->patchList(), {0, 1});
    auto v = vc->validateDrop(1, DropPos::Above, lastWindow);
    // The answer is Copy even for a drag that moves; whether the source loses its patches is
    // decided on the drop.
    EXPECT_EQ(v.operation, DropOp::Copy);
    EXPECT_EQ(v.row, 1);
    // Patches go into a bank, not between banks, so a position above row 1 is turned into one on
    // row 1.
    EXPECT_EQ(v.position, DropPos::On);
    // Hovering already acts on the tab: the target row is selected and the window comes forward,
    // so the user sees where the patches will go.
    EXPECT_EQ(vc->selectedRows(), std::vector<int>{1});
    EXPECT_EQ(fronts, 1);
    ASSERT_TRUE(vc->acceptDrop(1, DropPos::On));
    EXPECT_EQ(namesOf(strings->patches()), (std::vector<std::string>{"Violin", "Grand", "Upright"}));
    // The recording source does not really delete anything, so Piano still holds the record and
    // the two pointers can be compared.
    EXPECT_EQ(strings->patches()[2], piano->patches()[1]); // the same record, moved
    // Only what was added leaves the source; the patch that was already there stays.
    EXPECT_EQ(source.removed, std::vector<std::vector<int>>{{1}});
    EXPECT_EQ(lastWindowFronts, 1);
    EXPECT_GE(dev.takeEdits(), 1u);
}

TEST_F(PatchDropTest, AnOptionDragCopiesWithoutRemovingAndTheRowIsClamped) {
    dragPatches(*dev, piano->patchList(), {1}, true);
    auto v = vc->validateDrop(40, DropPos::On, lastWindow);
    // Row 40 is brought back to 3, the last of the four rows, and the drop applies the same limit.
    // Upright therefore ends up in Drums.
    EXPECT_EQ(v.row, 3);
    ASSERT_TRUE(vc->acceptDrop(40, DropPos::On));
    EXPECT_EQ(namesOf(drums->patches()), (std::vector<std::string>{"Kit", "Upright"}));
    EXPECT_TRUE(source.removed.empty());
}

TEST_F(PatchDropTest, ADropOntoTheDraggedListItselfIsRefused) {
    // Row 0 is Piano, whose list is the one being dragged, so a drop there would add the list to
    // itself.
    dragPatches(*dev, piano->patchList(), {0});
    EXPECT_EQ(vc->validateDrop(0, DropPos::On, lastWindow).operation, DropOp::None);
    EXPECT_FALSE(vc->acceptDrop(0, DropPos::On));
    EXPECT_EQ(piano->patches().size(), 2u);
}

TEST_F(PatchDropTest, ADuplicateAddsNothingAndRemovesNothing) {
    auto copy = ODPatchList::create();
    // Has another name than Brass's Trumpet but the same bank select and program. These two
    // values, and not the name, decide what counts as already present.
    copy->setPatches({patch("Trumpet again", 0, 2, 0)});
    dragPatches(*dev, copy, {0});
    // The drop counts as handled even though nothing was added, but the source is not called at
    // all.
    ASSERT_TRUE(vc->acceptDrop(2, DropPos::On));
    EXPECT_EQ(namesOf(brass->patches()), std::vector<std::string>{"Trumpet"});
    EXPECT_TRUE(source.removed.empty());
}

TEST_F(PatchDropTest, PatchesOfAnotherDeviceArriveAsCopiesAndABankWithoutListGetsOne) {
    auto bare = ODBank::create();
    bare->setName("Bare");
    a->addBank(bare);
    dev->updateAllBanks();
    // Row 7 lies past the end of the one-patch list and is skipped; it does not show up among the
    // removed rows either.
    dragPatches(*other, otherPiano->patchList(), {0, 7});
    ASSERT_TRUE(vc->acceptDrop(3, DropPos::On));
    ASSERT_TRUE(bare->patchList());
    EXPECT_EQ(dev->patchListNamed("Bare"), bare->patchList());
    EXPECT_EQ(namesOf(bare->patches()), std::vector<std::string>{"E-Piano"});
    // Between devices the patch is copied, so the two documents never share a record. The source
    // is still asked to remove the row, because this was not an option drag.
    EXPECT_NE(bare->patches()[0], otherPiano->patches()[0]);
    EXPECT_EQ(source.removed, std::vector<std::vector<int>>{{0}});
}

TEST_F(BankTabTest, TheBankTabOfA1024BankDeviceBuildsItsRows) {
    Device big("Big");
    auto m = big.addMode("M");
    auto s = big.addSet(m, "S", "1-16");
    // Banks are assembled directly because `Device::addBank` refreshes the whole bank list on each
    // call. Here that happens once, after the loop.
    for (int i = 0; i < 1024; ++i) {
        auto bank = ODBank::create();
        bank->setName("Bank " + std::to_string(i));
        auto list = ODPatchList::create();
        list->setName(bank->name());
        bank->setPatchList(list);
        ODPatchArray patches;
        for (int p = 0; p < 128; ++p)
            patches.push_back(patch("P" + std::to_string(p), i / 128, i % 128, p));
        // Bank i gets patches at i / 128 and i % 128, so bank 1023 is 7/127. The banks are given
        // no bank select of their own; what the tab shows for them comes from these patches.
        list->setPatches(patches);
        s->addBank(bank);
        big->addPatchList(list);
    }
    big->updateAllBanks();
    ready(big);
    BankTabPresenter tab(ctx.context(), *big);
    ASSERT_EQ(tab.rows().size(), 1024u);
    EXPECT_EQ(tab.rows()[1023].name, "Bank 1023");
    EXPECT_EQ(tab.rows()[1023].bs0, "7");
    EXPECT_EQ(tab.rows()[1023].bs32, "127");
    EXPECT_EQ(tab.rows()[1023].num, "128");
    EXPECT_EQ(&tab.rows(), &tab.rows()); // no rebuild between reads
}

} // namespace
} // namespace ondrelle::test
