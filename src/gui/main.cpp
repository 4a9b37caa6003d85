#include "GuiShell.h"
#include "QuitOnSignals.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ondrelle"));
    QApplication::setApplicationVersion(QStringLiteral(OD_VERSION));
    // Matches desktop/ondrelle.desktop, so the launcher's icon and name show for the windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("ondrelle"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("ondrelle")));
    // Qt has taken its own options out of the arguments; what is left are files to open.
    ondrelle::gui::GuiShell::Options options;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i)
        options.files.push_back(args[i].toStdString());
    ondrelle::gui::GuiShell shell(std::move(options));
    ondrelle::gui::quitOnSignals(&app);
    shell.start();
    return app.exec();
}
