// The audition transpose slider of the patch list editor and the finder, driven from the keyboard:
// its octaves are what the settings store and what the player plays.
#include "../editors/test_patchlist_fixture.h"
#include "QtWindowPorts.h"
#include "SMFWriter.h"
#include "editors/PatchFinderPresenter.h"
#include "editors/PatchListWindows.h"
#include "midi/MIDIFilePlayer.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTest>

using namespace ondrelle;
using namespace ondrelle::gui;
using ondrelle::test::numberedPatches;
using ondrelle::test::TestDevice;

namespace {

// Wires a synth to a virtual MIDI destination, so a test can read back the bytes the player sends.
class AuditionTransposeTest : public ::testing::Test {
protected:
    AuditionTransposeTest() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        // playedNotes() reads the deliveries under this same name, and the destination must exist
        // before at(0) looks it up below.
        studio().addDestination("Synth");
        QtWindowPorts::install(ctx.context());
        ctx.context().instance<GlobalPrefs>().setActiveSynth(dev.synth.get());
        auto dest = ctx.context().instance<RMIDI>().destinations().at(0);
        dest->useOutPort("synth");
        dev.synth->prefs().setSynthPort(dest);
        list = dev.addBank("Bank A", numberedPatches(3))->patchList();
        dev.synth->setStartingUp(false);
        // A middle-C tune: C an octave below, middle C, C an octave above.
        fakes::SMFWriter tune(0);
        tune.track().note(0, 240, 0, 48).note(240, 480, 0, 60).note(480, 720, 0, 72);
        tune.write(ctx.home() / "Tune.mid");
        EXPECT_TRUE(ctx.context().instance<MIDIFilePlayer>().userAddedNewFile(ctx.home() / "Tune.mid"));
    }
    // Teardown runs while the members still exist: the player stops first, then the synth's
    // windows close, and the active synth is cleared before dev destroys it.
    ~AuditionTransposeTest() override {
        ctx.context().instance<MIDIFilePlayer>().stop();
        closePatchListWindowsOf(ctx.context(), *dev.synth);
        // Objects waiting on deleteLater() are destroyed here without an event loop, ahead of the
        // synth their windows show.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Context::current().instance<GlobalPrefs>().setActiveSynth(nullptr);
    }
    VirtualMidiStudio& studio() { return ctx.context().instance<VirtualMidiStudio>(); }
    PatchListWindows& windows() { return ctx.context().instance<PatchListWindows>(); }

    /// The notes the player has scheduled since the last call (note-ons only).
    std::vector<int> playedNotes() {
        // Nothing really waits: the test clock jumps a minute, longer than the tune lasts, so all
        // its notes are due.
        ctx.clock().advanceSeconds(60);
        studio().deliverDue();
        std::vector<int> notes;
        // Three bytes with status 0x9n make a note-on. Velocity 0 is left out because MIDI treats
        // it as a note-off.
        for (const auto& d : studio().delivered("Synth"))
            if (d.bytes.size() == 3 && (d.bytes[0] & 0xF0) == 0x90 && d.bytes[2] > 0)
                notes.push_back(d.bytes[1]);
        // Without this the next call would report the earlier notes again.
        studio().clearDeliveries();
        return notes;
    }

    LogCapture quiet;
    // Declared before dev, so the context is destroyed after the device that was set up in it.
    fakes::TestContext ctx;
    TestDevice dev{"X1"};
    ODPatchListPtr list;
};

TEST_F(AuditionTransposeTest, TheSliderMovesByOctavesAndEveryPositionKeepsAMiddleCTuneAudible) {
    list->showWindowForBankChannel(list->anyOwner(), 0);
    ASSERT_EQ(windows().editors().size(), 1u);
    PatchListEditorView& editor = *windows().editors().front();
    dev.synth->showFinder();
    ASSERT_EQ(windows().finders().size(), 1u);
    PatchFinderView& finder = *windows().finders().front();

    for (QWidget* w : {static_cast<QWidget*>(&editor), static_cast<QWidget*>(&finder)}) {
        auto* slider = w->findChild<QSlider*>("auditionTranspose");
        ASSERT_NE(slider, nullptr);
        // Four octaves is as far as the tune can move within MIDI's 0 to 127: 48 - 48 = 0 at the
        // bottom and 72 + 48 = 120 at the top. A fifth octave up would reach 132.
        EXPECT_EQ(slider->minimum(), -4);
        EXPECT_EQ(slider->maximum(), 4);
        EXPECT_EQ(slider->tickInterval(), 1);
        EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
        EXPECT_EQ(slider->pageStep(), 1);
        EXPECT_EQ(slider->toolTip(), "Audition transposition in octaves");
        auto* label = w->findChild<QLabel*>("auditionTransposeLabel");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Transpose (octaves)");
        EXPECT_EQ(label->buddy(), slider);
    }
    auto* slider = editor.findChild<QSlider*>("auditionTranspose");
    auto* finderSlider = finder.findChild<QSlider*>("auditionTranspose");

    // Each position, from the keyboard: the stored value, the finder's slider and the notes
    // played (the tune is 48, 60, 72) all say the same number of octaves.
    struct Step {
        Qt::Key key;
        int octaves;
        std::vector<int> notes;
    };
    // The steps build on each other from a start at 0: Right gives 1, End 4, PageDown takes one
    // page step back to 3, and Home goes to -4. Notes shift by 12 per octave, so 48 becomes 60 at
    // 1.
    const Step steps[] = {
        {Qt::Key_Right, 1, {60, 72, 84}},
        {Qt::Key_End, 4, {96, 108, 120}},
        {Qt::Key_PageDown, 3, {84, 96, 108}},
        {Qt::Key_Home, -4, {0, 12, 24}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.octaves);
        // Keys go to the editor's slider alone; the finder's slider has to follow without being
        // touched.
        QTest::keyClick(slider, s.key);
        EXPECT_EQ(slider->value(), s.octaves);
        EXPECT_EQ(Context::current().instance<GlobalPrefs>().transposition(), s.octaves);
        EXPECT_EQ(finderSlider->value(), s.octaves);
        EXPECT_EQ(playedNotes(), s.notes);
    }
    // The steps end at -4, so that is the value save() must write.
    Context::current().instance<GlobalPrefs>().save();
    EXPECT_EQ(ctx.settings().dictionaryForKey("OD").integerForKey("transpose"), -4);
}

} // namespace
