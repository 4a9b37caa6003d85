// The sound set exporter through its widgets: the header controls reach the file.
#include "FakeMidiDevice.h"
#include "QtWindowPorts.h"
#include "TestEnvironment.h"
#include "editors/EditorPorts.h"
#include "formats/sibelius/SibeliusExporterPresenter.h"
#include "midi/GlobalPrefs.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "notes/ListWindows.h"
#include "sibelius/SibeliusExporterView.h"
#include "test_notes_support.h"
#include "util/FileUtil.h"
#include "util/Log.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

using namespace ondrelle;
using namespace ondrelle::gui;
using namespace ondrelle::gui::test;

namespace {

// Builds a synth with one two-patch bank and one named channel set, so that every value the export
// test looks for can be traced back to the constructor or to a control.
class SibeliusView : public testing::Test {
protected:
    SibeliusView() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        synth->setDocument(&document);
        synth->setManufacturer("Acme");
        synth->setModel("X1");
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        auto set = std::make_shared<ODChannelSet>();
        // Channels count from 1 here but are bits from 0 in the file's mask: channel 1 gives 1 and
        // channel 10 gives 512, hence the ChannelMask "513" expected below.
        set->setChannels("1, 10");
        set->setName("Main");
        synth->addChannelNameSet(set);
        std::vector<ODPatchPtr> patches;
        for (const char* name : {"Grand", "Upright"}) {
            auto p = ODPatch::create();
            p->setName(name);
            // The size is read before the push, so Grand gets 0 and Upright 1, the two numbers the
            // exported bank lists.
            p->setPatchNum(int(patches.size()));
            patches.push_back(p);
        }
        synth->newUserBankNamed("Piano")->setPatches(patches);
        synth->setStartingUp(false);
        factory = &QtWindowPorts::install(ctx.context());
    }
    // Returns the exporter that is on screen, or null when no port was made or no view is visible.
    // The visibility check keeps a window closed earlier, but not yet deleted, from being taken
    // for the new one.
    SibeliusExporterView* open() {
        auto port = factory->makeSibeliusExporter(*synth, synth->allBanks());
        if (!port) return nullptr;
        port->bringToFront();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<SibeliusExporterView*>(w); s && s->isVisible()) return s;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the synth goes before the document it was given a
    // pointer to, and both go before the context.
    LogCapture log;
    fakes::TestContext ctx;
    fakes::FakeMidiDocument document;
    std::unique_ptr<ODSynth> synth = std::make_unique<ODSynth>();
    QtWindowPorts* factory = nullptr;
};

TEST_F(SibeliusView, ExportWritesTheHeaderOfTheControlsWhereThePanelSays) {
    SibeliusExporterView* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(child<QLabel>(*w, "summary")->text().indexOf("2 programs in 1 banks"), -1);
    // Counting from 1 turns ProgramsCountFrom0 to "False", yet the program numbers in the file
    // stay 0 and 1.
    child<QRadioButton>(*w, "countFrom1")->setChecked(true);
    // The combo box index starts at 0 and the file's value at 1, so index 2 is written as
    // Sensitivity "3".
    child<QComboBox>(*w, "velCurve")->setCurrentIndex(2);
    child<QSpinBox>(*w, "pan")->setValue(20);
    child<QSpinBox>(*w, "reverb")->setValue(93);
    child<QSpinBox>(*w, "sustPedal")->setValue(66);

    const auto out = ctx.home() / "out" / "Acme X1.set";
    std::filesystem::create_directories(out.parent_path());
    // The answer has to be queued before the click, because the panel is asked for while the
    // export runs.
    ctx.ui().panelAnswers.push_back(PanelResult{{out.string()}, 0});
    click(*w, "exportButton");
    QApplication::processEvents();

    ASSERT_EQ(ctx.ui().panels.size(), 1u);
    // The panel proposes the Desktop, but the file is read from the "out" folder, which shows that
    // the answer decides the place.
    EXPECT_EQ(ctx.ui().panels[0].directory, (ctx.home() / "Desktop").string());
    EXPECT_EQ(ctx.ui().panels[0].fileName, "Acme X1.set");
    const auto text = readFileBytes(out);
    ASSERT_TRUE(text);
    for (const char* line :
         {"\tMIDIDevice \"Acme X1\"\n", "\t\tProgramsCountFrom0 \"False\"\n", "\t\tSensitivity \"3\"\n",
          "\t\tPan \"20\"\n", "\t\tReverb \"93\"\n", "\t\tSustainPedal \"66\"\n", "\t\t//0 \"Grand\"\n",
          "\t\t\tChannelMask \"513\"\n", "\t\t\"Piano\"\n\t\t{\n\t\t\t0\n\t\t\t1\n\t\t}\n"})
        EXPECT_NE(text->find(line), std::string::npos) << line;
    // Export closes the window; it was never the document's.
    // Export closed the window, which kept its frame.
    EXPECT_NE(ctx.settings().objectForKey("ODSE"), nullptr);
}

TEST_F(SibeliusView, ACancelledPanelWritesNothingAndCancelJustCloses) {
    SibeliusExporterView* w = open();
    ASSERT_NE(w, nullptr);
    // No panel answer is queued, which counts as a cancelled panel.
    EXPECT_FALSE(w->exportSet());
    EXPECT_EQ(ctx.ui().panels.size(), 1u);
    QApplication::processEvents();

    w = open();
    ASSERT_NE(w, nullptr);
    click(*w, "cancelButton");
    // Still the one panel of the first half: the cancel button asked for none.
    EXPECT_EQ(ctx.ui().panels.size(), 1u);
}

} // namespace
