// File > Export and the open panel's filters, through the real menu, offscreen.
#include "GuiShell.h"
#include "TestEnvironment.h"
#include "app/DocumentController.h"
#include "app/ODDeviceDocument.h"
#include "app/SequencerExport.h"
#include "formats/SequencerFormats.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <algorithm>

#include <gtest/gtest.h>

using namespace ondrelle;
using namespace ondrelle::gui;

namespace {

// Runs a whole GuiShell inside a temporary home for the length of one test. The destructor body
// takes the shell down before the members go, so the home outlives everything that was started in
// it.
struct ExportApp {
    fakes::TempHome home;
    // Not owned: the scripted interface moves into the shell's options, so the pointer has to be
    // taken before the move and is good only while the shell lives.
    fakes::ScriptedUserInterface* ui = nullptr;
    std::unique_ptr<GuiShell> shell;

    ExportApp() {
        GuiShell::Options o;
        o.settingsFile = home.path() / ".config/Ondrelle/Ondrelle.plist";
        auto scripted = std::make_unique<fakes::ScriptedUserInterface>();
        ui = scripted.get();
        o.ports.ui = std::move(scripted);
        o.hooks = {};
        shell = std::make_unique<GuiShell>(std::move(o));
        // Set before start(), so that start-up already finds the virtual MIDI backend.
        shell->context().settings().setOverride("OD_midiBackend", Value("virtual"));
        shell->start();
    }
    ~ExportApp() {
        shell->terminate();
        shell.reset();
        // processEvents() does not deliver deferred deletes outside a running event loop, so they
        // are sent by hand. A window left over here could be found by the next test's
        // exportMenu().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
};

// Takes the first match among all top-level widgets, which is the right menu only while a single
// shell is alive.
QMenu* exportMenu() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = w->findChild<QMenu*>(QStringLiteral("exportMenu"))) return m;
    return nullptr;
}

TEST(ExportMenuTest, OneCommandPerFormatWritesTheFrontDocument) {
    ExportApp app;
    QMenu* menu = exportMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* a : menu->actions())
        if (a->objectName().startsWith(QStringLiteral("export-"))) titles << a->text();
    ASSERT_EQ(titles.size(), qsizetype(formats::sequencerFormats().size()));
    EXPECT_TRUE(titles.contains("Cakewalk instrument definitions..."));
    EXPECT_TRUE(titles.contains("REAPER bank/program files..."));

    ODDeviceDocument* d = app.shell->documents().openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1.midnam");
    ASSERT_NE(d, nullptr);
    const auto target = app.home.path() / "out.ins";
    // The answer must be queued before trigger(), which runs the whole export before it returns.
    app.ui->panelAnswers.push_back(PanelResult{{target.string()}, 0});
    menu->findChild<QAction*>(QStringLiteral("export-ins"))->trigger();
    ASSERT_EQ(app.ui->panels.size(), 1u);
    EXPECT_EQ(app.ui->panels[0].fileName, "Acme Tonewheel X1.ins");
    // The example has two channel name sets: the one warning says so before writing.
    ASSERT_EQ(app.ui->alerts.size(), 1u);
    // rfind() with position 0 looks only at the start of the text, so the result 0 means that the
    // message begins with the format's title.
    EXPECT_EQ(app.ui->alerts[0].message.rfind("Cakewalk instrument definitions: ", 0), 0u);
    const auto written = readFileBytes(target);
    ASSERT_TRUE(written);
    // The file is read back by the same format's own reader, which shows that it is more than just
    // present.
    EXPECT_EQ(formats::sequencerFormatById("ins")->instruments(*written),
              std::vector<std::string>{"Tonewheel X1"});
}

TEST(ExportMenuTest, OpenPanelOffersTheFormatsAfterAllFiles) {
    ExportApp app;
    // No answer is queued, because only what the panel was asked to offer matters.
    app.shell->documents().openDocument();
    ASSERT_EQ(app.ui->panels.size(), 1u);
    const auto& filters = app.ui->panels[0].filters;
    for (const auto& format : formats::sequencerFormats()) {
        const auto it = std::find_if(filters.begin(), filters.end(),
                                     [&](const FileFilter& f) { return f.name == format.title; });
        ASSERT_NE(it, filters.end()) << format.title;
        EXPECT_EQ(it->patterns, std::vector<std::string>{std::string("*") + format.extension});
    }
}

} // namespace
