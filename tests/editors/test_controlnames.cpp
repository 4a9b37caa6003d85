/*
 * Drives the presenter for control name lists against a synth on the virtual MIDI backend,
 * checking its list rows, its table of 128 controllers and the device's dirty mark. The fixture
 * gives the synth one list, "Mine", and then loads the tab. Where an edit must mark the device, or
 * must not, the tests clear the mark first, so the later reading reflects that edit.
 */
#include "FakeMidiDevice.h"
#include "TestEnvironment.h"
#include "editors/ControlNamesPresenter.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "model/ODControllerList.h"
#include "model/ODSynth.h"
#include "util/Log.h"

#include <gtest/gtest.h>

namespace ondrelle {
namespace {

using Table = ControlNamesPresenter::Table;

class ControlNameTab : public testing::Test {
protected:
    // The members, tab included, are already built when this body runs. layoutLoaded comes last so
    // that the tab loads with "Mine" in place.
    ControlNameTab() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        synth->setDocument(&document);
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        synth->setStartingUp(false);
        auto existing = std::make_shared<ODControllerList>("Mine");
        synth->addObjectToControllerLists(existing);
        tab.layoutLoaded();
    }
    bool dirty() const { return synth->prefs().synthDirty(); }

    LogCapture quiet;
    fakes::TestContext ctx;
    fakes::FakeMidiDocument document;
    // Declared before tab, whose initialiser dereferences it; destruction runs in reverse, so the
    // tab goes before its synth.
    std::unique_ptr<ODSynth> synth = std::make_unique<ODSynth>();
    ControlNamesPresenter tab{ctx.context(), *synth};
};

TEST_F(ControlNameTab, ANewListHas128NumberedRowsWithTheDefaultNames) {
    EXPECT_TRUE(tab.controllerRows().empty());
    tab.newList();
    // "Mine" holds row 0, so the new list lands in row 1 and becomes the selection.
    EXPECT_EQ(tab.listRows(), (std::vector<std::string>{"Mine", "Default Control Names"}));
    EXPECT_EQ(tab.selectedList(), 1);
    EXPECT_TRUE(tab.removeListEnabled());
    const auto rows = tab.controllerRows();
    // Asserted, because the loop below indexes all 128 rows.
    ASSERT_EQ(rows.size(), 128u);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(rows[std::size_t(i)].num, std::to_string(i));
    EXPECT_EQ(rows[7].name, "Channel Volume");
    EXPECT_EQ(rows[3].name, ""); // the resource has no name for an undefined controller
    EXPECT_EQ(tab.cellText(Table::Controllers, 7, "num"), "7");
    EXPECT_EQ(tab.cellText(Table::Controllers, 7, "type"), "");
    EXPECT_TRUE(dirty());
}

TEST_F(ControlNameTab, RenamingControllerSevenChangesOnlyThatControllerAndMarksTheDevice) {
    tab.selectList(0);
    const auto before = tab.controllerRows();
    synth->prefs().setSynthDirty(false);
    tab.setCellText(Table::Controllers, 7, "name", "Volume");
    const auto after = tab.controllerRows();
    for (std::size_t i = 0; i < 128; ++i)
        EXPECT_EQ(after[i].name, i == 7 ? "Volume" : before[i].name) << i;
    EXPECT_TRUE(dirty());

    synth->prefs().setSynthDirty(false);
    tab.setCellText(Table::Controllers, 7, "num", "99"); // the number column is not edited
    // The controller is already called "Volume", so writing the same name again leaves the device
    // clean.
    tab.setCellText(Table::Controllers, 7, "name", "Volume");
    EXPECT_FALSE(dirty());
    tab.setCellText(Table::Lists, 0, "name", "Synth Controls");
    EXPECT_EQ(tab.listRows(), std::vector<std::string>{"Synth Controls"});
    EXPECT_TRUE(dirty());
}

TEST_F(ControlNameTab, RemovingTheSelectedListEmptiesTheControllerTable) {
    tab.selectList(0);
    synth->prefs().setSynthDirty(false);
    tab.removeList();
    EXPECT_TRUE(tab.listRows().empty());
    EXPECT_TRUE(tab.controllerRows().empty());
    EXPECT_FALSE(tab.removeListEnabled());
    EXPECT_EQ(tab.selectedList(), -1);
    EXPECT_TRUE(dirty());
    tab.removeList(); // nothing selected: nothing happens
    // Row 5 does not exist in the empty table, so there is still no current list.
    tab.selectList(5);
    EXPECT_EQ(tab.currentList(), nullptr);
}

} // namespace
} // namespace ondrelle
