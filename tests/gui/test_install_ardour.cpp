// File > Export > Install for Ardour… through the real menus, offscreen.
#include "GuiShell.h"
#include "TestEnvironment.h"
#include "app/DocumentController.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>

using namespace ondrelle;
using namespace ondrelle::gui;

namespace {

// One run covers both states of the command, without and with a document, and then the
// installation itself. Ardour's folder is looked for under the temporary home.
TEST(InstallForArdourMenu, InstallsTheFrontDocumentIntoArdoursPatchFolder) {
    fakes::TempHome home;
    GuiShell::Options o;
    o.settingsFile = home.path() / ".config/Ondrelle/Ondrelle.plist";
    auto scripted = std::make_unique<fakes::ScriptedUserInterface>();
    auto* ui = scripted.get();
    o.ports.ui = std::move(scripted);
    o.hooks = {};
    auto shell = std::make_unique<GuiShell>(std::move(o));
    shell->context().settings().setOverride("OD_midiBackend", Value("virtual"));
    shell->start();

    auto* exportMenu = shell->window().fileMenu()->findChild<QMenu*>(QStringLiteral("exportMenu"));
    ASSERT_NE(exportMenu, nullptr);
    auto* install = exportMenu->findChild<QAction*>(QStringLiteral("installForArdourAction"));
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->text(), QStringLiteral("Install for Ardour…"));
    // The menu is never shown, so the signal that brings its items up to date is emitted by name.
    QMetaObject::invokeMethod(exportMenu, "aboutToShow");
    EXPECT_FALSE(install->isEnabled()); // no document yet

    ASSERT_NE(shell->documents().openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1.midnam"), nullptr);
    QMetaObject::invokeMethod(exportMenu, "aboutToShow");
    EXPECT_TRUE(install->isEnabled());
    // Only the configuration folder is made. The "patchfiles" folder inside it has to be created
    // by the installation.
    std::filesystem::create_directories(home.path() / ".config/ardour8");
    // Set before trigger(), because the question is asked and answered within that call.
    ui->chooseAnswers = {0};
    install->trigger();
    const auto written = home.path() / ".config/ardour8/patchfiles/Acme Tonewheel X1.midnam";
    EXPECT_TRUE(std::filesystem::exists(written));
    ASSERT_FALSE(ui->alerts.empty());
    EXPECT_EQ(ui->alerts.back().message, "Installed for Ardour");

    shell->terminate();
    shell.reset();
    // Deferred deletes wait for an event loop that is not running here, so they are sent by hand
    // while the temporary home still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

} // namespace
