/*
 * Starts the program in one of three ways. A request for help or version is answered with a
 * QCoreApplication alone. Otherwise the files are offered to an instance already running, and if
 * it takes them this process ends. If not, the shell is built, begins to listen for later launches
 * unless --new-instance was given, and runs the event loop.
 */
#include "GuiShell.h"
#include "QuitOnSignals.h"
#include "SingleInstance.h"

#include "util/Log.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>
#include <cstring>

namespace {

// Shared by both parsers in main, so the help text and the real parsing know the same options.
struct Options {
    QCommandLineOption verbose{QStringLiteral("verbose"),
                               QStringLiteral("Write diagnostic lines to standard error (also when the "
                                              "environment variable ONDRELLE_VERBOSE is set).")};
    QCommandLineOption newInstance{QStringLiteral("new-instance"),
                                   QStringLiteral("Start a program of its own instead of handing the files "
                                                  "to the one already running.")};
};

void describe(QCommandLineParser& parser, const Options& o) {
    parser.setApplicationDescription(QStringLiteral("Ondrelle edits the patch names of MIDI instruments."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(o.verbose);
    parser.addOption(o.newInstance);
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Device documents to open."),
                                 QStringLiteral("[files...]"));
}

// Compares the raw arguments, because this has to be known before any Qt application object
// exists. Only exact matches count.
bool asksForHelpOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        for (const char* o : {"-h", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], o) == 0) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const Options options;
    // --help and --version answer on the terminal without needing a display.
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("ondrelle"));
        QCoreApplication::setApplicationVersion(QStringLiteral(OD_VERSION));
        QCommandLineParser parser;
        describe(parser, options);
        // process() prints the answer and ends the program itself for help, version or an unknown
        // option; the return below serves the case where it comes back.
        parser.process(core);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ondrelle"));
    QApplication::setApplicationVersion(QStringLiteral(OD_VERSION));
    // Matches desktop/ondrelle.desktop, so the launcher's icon and name show for the windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("ondrelle"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("ondrelle")));

    // Qt has taken its own options out of the arguments.
    QCommandLineParser parser;
    describe(parser, options);
    // parse() only reports failure, unlike process(), so the message and the exit code 2 are
    // chosen here.
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "ondrelle: %s (see ondrelle --help)\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(options.verbose)) ondrelle::setLogVerbose(true);
    QStringList files;
    // Made absolute before the hand-over, since the running instance may have another working
    // directory: a.txt given in /tmp is sent as /tmp/a.txt.
    for (const QString& f : parser.positionalArguments())
        files << QFileInfo(f).absoluteFilePath();

    ondrelle::gui::SingleInstance instance(ondrelle::gui::SingleInstance::defaultServerName());
    const bool alone = parser.isSet(options.newInstance);
    // With --new-instance the hand-over is not even tried, because && stops at the first false.
    if (!alone && instance.handOver(files)) return 0;

    ondrelle::gui::GuiShell::Options shellOptions;
    for (const QString& f : files)
        shellOptions.files.push_back(f.toStdString());
    ondrelle::gui::GuiShell shell(std::move(shellOptions));
    ondrelle::gui::quitOnSignals(&app);
    // Listening starts only now because the handler uses the shell, which must already exist.
    if (!alone)
        instance.listen([&shell](const QStringList& received) {
            std::vector<std::string> paths;
            for (const QString& f : received)
                paths.push_back(f.toStdString());
            shell.openFromAnotherLaunch(paths);
        });
    shell.start();
    return app.exec();
}
