// The main window: tabs, presets, filter button, preview and the shared preview window.
#include "EditorTestSupport.h"
#include "app/OpenDevice.h"
#include "editors/MainWindowPresenter.h"
#include "editors/PreviewPresenter.h"
#include "midi/MIDIFilePlayer.h"
#include "util/SettingsKeys.h"

namespace ondrelle::test {
namespace {

// A window on a device with one mode, one channel set and one bank. The preview writers are
// replaced by short functions that tag their text, so a test can tell from the preview which
// writer ran.
class MainWindowTest : public EditorTest {
protected:
    MainWindowTest() {
        auto m = dev.addMode("M");
        auto s = dev.addSet(m, "All", "1-16");
        dev.addBank(s, "Piano", {patch("Grand", 0, 0, 0)});
        ready(dev);
        // The scripted checker records each device it is run on and gives a fixed answer; unless a
        // test changes that answer, the preview goes ahead. The pointer does not own it.
        checker = &fakes::ScriptedChecker::install();
        ctx.context().instance<PreviewPresenter>().setWriters({
            [](ODSynth& s) { return "<MIDINameDocument> " + s.model(); },
            [](ODSynth& s) { return "[cubase parse file] " + s.model(); },
            [](ODSynth& s) { return "FreeMIDI " + s.model(); },
        });
    }
    // The view callbacks are set before windowDidLoad, because loading already brings the window
    // to the front and that call is counted. The caller owns the window, which then goes away
    // before the fixture's device.
    std::unique_ptr<MainWindowPresenter> open() {
        auto w = std::make_unique<MainWindowPresenter>(ctx.context(), *dev);
        w->setView({[this] { ++changes; }, [this] { ++fronts; }});
        w->windowDidLoad();
        return w;
    }
    fakes::ScriptedChecker* checker = nullptr;
    int changes = 0;
    int fronts = 0;
};

TEST_F(MainWindowTest, OpensOnTheStoredTabMarksTheDocumentCleanAndMakesTheDeviceTabItsGui) {
    // Settings are stored per device under its model name, so the key must be the "X1" of the
    // fixture. They reach the window through readPrefsFor, which has to run before the window
    // opens.
    Value::Dict entry{{"tab", Value(std::int64_t(1))}};
    ctx.settings().setObject("Synths", Value(Value::Dict{{"X1", Value(entry)}}));
    dev->prefs().readPrefsFor(dev.synth.get());
    dev->prefs().setSynthDirty(true);
    // Setting the dirty mark may itself reach the document, so the record is emptied here. What
    // remains afterwards comes from opening the window: a single call with false.
    dev.document.dirtyCalls.clear();

    auto w = open();
    EXPECT_EQ(w->selectedTab(), 1);
    EXPECT_EQ(dev->gui(), &w->synthVC());
    EXPECT_EQ(dev.document.dirtyCalls, std::vector<bool>{false});
    EXPECT_EQ(fronts, 1);
    EXPECT_EQ(w->banksVC().rows().size(), 1u);
    EXPECT_EQ(w->synthVC().modeNames(), std::vector<std::string>{"M"});
    EXPECT_TRUE(w->windowShouldClose());
    w.reset();
    // The device holds a plain pointer to the window's tab presenter, so it must be cleared when
    // the window goes or it would dangle.
    EXPECT_EQ(dev->gui(), nullptr);
}

TEST_F(MainWindowTest, WithoutStoredSettingsTheBanksTabOpens) {
    auto w = open();
    EXPECT_EQ(w->selectedTab(), MainWindowPresenter::kBankTab);
}

// No view is set here, so loading must also work without callbacks.
TEST_F(MainWindowTest, ADocumentOfListsOnlyOpensOnTheDeviceTabWhereItsListsAre) {
    Device lists("Cards");
    lists->setMidnamFlavor(1);
    lists->setStartingUp(false);
    MainWindowPresenter w(ctx.context(), *lists);
    w.windowDidLoad();
    EXPECT_EQ(w.selectedTab(), MainWindowPresenter::kDeviceTab);
}

TEST_F(MainWindowTest, SelectingATabStoresItAndTheNoteListTabIsTold) {
    auto w = open();
    int entered = 0;
    w->setNoteListEntering([&] { ++entered; });
    w->tabViewDidSelectTab(0);
    EXPECT_EQ(dev->prefs().lastTab(), 0);
    EXPECT_EQ(entered, 0);
    w->jumpToTab(3);
    EXPECT_EQ(w->selectedTab(), 3);
    EXPECT_EQ(dev->prefs().lastTab(), 3);
    EXPECT_EQ(entered, 1);
    // An index past the last tab is ignored and the selection stays at 3.
    w->tabViewDidSelectTab(7);
    EXPECT_EQ(w->selectedTab(), 3);
}

TEST_F(MainWindowTest, TheFilterButtonFollowsTheSaveFormatAndThePresetButtonsSetIt) {
    auto w = open();
    const struct {
        int format;
        bool enabled;
    } cases[] = {{2, false}, {0, true}, {3, false}, {1, true}};
    // The order of the cases makes the expected state flip at every step, so a button that kept
    // its old state would fail. Formats 0 and 1 allow the filter, 2 and 3 do not.
    for (const auto& c : cases) {
        ctx.settings().setInteger(keys::saveFormat, c.format);
        EXPECT_EQ(w->filterBtnEnabled(), c.enabled) << c.format;
    }
    w->setDPDefaults();
    EXPECT_EQ(ctx.settings().integerForKey(keys::saveFormat), 0);
    w->setPTDefaults();
    EXPECT_EQ(ctx.settings().integerForKey(keys::saveFormat), 1);
    EXPECT_TRUE(ctx.settings().boolForKey(keys::ptDefaults)); // the Pro Tools preset followed
    w->setDPDefaults();
    EXPECT_FALSE(ctx.settings().boolForKey(keys::ptDefaults));
    // Pressed again with the format chosen already, the button puts its preset back and says so.
    ctx.settings().setBool(keys::emptyBanks, false);
    w->setDPDefaults();
    EXPECT_TRUE(ctx.settings().boolForKey(keys::emptyBanks));
    EXPECT_EQ(w->presetMessage(), "Saving as MIDNAM with the Digital Performer write options.");
}

TEST_F(MainWindowTest, BecomingMainMakesTheDeviceActive) {
    Device other("Y2");
    ready(other);
    // Another device is made active first, since otherwise the check could pass without the window
    // doing anything.
    Context::current().instance<GlobalPrefs>().setActiveSynth(other.synth.get());
    auto w = open();
    w->windowDidBecomeMain();
    EXPECT_EQ(Context::current().instance<GlobalPrefs>().activeSynth(), dev.synth.get());
}

TEST_F(MainWindowTest, PreviewShowsTheTextOfTheSaveFormat) {
    auto w = open();
    const struct {
        int format;
        const char* title;
        const char* text;
    } cases[] = {
        {0, "X1.midnam Preview", "<MIDINameDocument> X1"},
        {1, "X1.midnam Preview", "<MIDINameDocument> X1"}, // the Digital Performer form too
        {2, "X1 Cubase Preview", "[cubase parse file] X1"},
        {3, "X1 FreeMIDI Preview", "FreeMIDI X1"},
    };
    auto& preview = ctx.context().instance<PreviewPresenter>();
    // The same preview object serves every format, so each round must replace both title and text.
    // Formats 0 and 1 share one writer and one title, and the checker runs once per preview.
    for (const auto& c : cases) {
        ctx.settings().setInteger(keys::saveFormat, c.format);
        w->preview();
        EXPECT_EQ(preview.title(), c.title);
        EXPECT_EQ(preview.text(), c.text);
        EXPECT_TRUE(preview.visible());
    }
    EXPECT_EQ(preview.shownCount(), 4);
    EXPECT_EQ(checker->runs.size(), 4u);

    // An unknown format shows nothing, so the count stays at 4.
    ctx.settings().setInteger(keys::saveFormat, 9);
    w->preview();
    EXPECT_EQ(preview.shownCount(), 4);
}

TEST_F(MainWindowTest, PreviewStopsWhenTheUserChoosesToFixProblems) {
    auto w = open();
    // An answer of true means the user wants to fix the problems first. The checker still runs
    // once, but nothing is written or shown.
    checker->answer = true;
    w->preview();
    EXPECT_EQ(checker->runs, std::vector<ODSynth*>{dev.synth.get()});
    EXPECT_FALSE(ctx.context().instance<PreviewPresenter>().visible());
    EXPECT_EQ(ctx.context().instance<PreviewPresenter>().shownCount(), 0);
}

TEST_F(MainWindowTest, ThePreviewUsesTheProgramsWriters) {
    // Puts the program's own writers in place of the tagged ones from the fixture.
    ctx.context().instance<PreviewPresenter>().setWriters(PreviewPresenter::defaultWriters());
    auto w = open();
    auto& preview = ctx.context().instance<PreviewPresenter>();
    ctx.settings().setInteger(keys::saveFormat, 1);
    w->preview();
    const std::string proTools = preview.text();
    EXPECT_EQ(preview.title(), "X1.midnam Preview");
    // The Digital Performer form (with its Author element) under the write options in force.
    EXPECT_EQ(proTools, midnam::XMLdescription(*dev, 0, midnamWriteOptions(*dev)));
    EXPECT_NE(proTools, midnam::XMLdescription(*dev, 1, midnamWriteOptions(*dev)));
    EXPECT_NE(proTools.find("<Author>"), std::string::npos);
    EXPECT_NE(proTools.find("Grand"), std::string::npos);

    ctx.settings().setInteger(keys::saveFormat, 2);
    w->preview();
    // Searching backwards from position 0 can match only there, so this tests that the text begins
    // with the tag.
    EXPECT_EQ(preview.text().rfind("[cubase parse file]", 0), 0u);
    ctx.settings().setInteger(keys::saveFormat, 3);
    w->preview();
    EXPECT_EQ(preview.title(), "X1 FreeMIDI Preview");
    EXPECT_NE(preview.text().find("Grand"), std::string::npos);
}

TEST_F(MainWindowTest, PreviewWithoutAWriterSaysSo) {
    // With no writers set, the preview ends in an alert instead of a window. The count is asserted
    // first because the next check reads the first alert.
    ctx.context().instance<PreviewPresenter>().setWriters({});
    auto w = open();
    ctx.settings().setInteger(keys::saveFormat, 2);
    w->preview();
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "The preview is not available");
    EXPECT_FALSE(ctx.context().instance<PreviewPresenter>().visible());
}

TEST_F(MainWindowTest, AuditionShowsThePlayerWindow) {
    auto w = open();
    w->audition();
    EXPECT_NE(ctx.context().instance<MIDIFilePlayer>().ui(), nullptr);
}

} // namespace
} // namespace ondrelle::test
