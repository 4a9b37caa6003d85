// ondrelle-screenshots OUTDIR: starts the application in a throwaway home and saves the
// registered screenshots as PNG files.
#include "Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace ondrelle::gui {
namespace {
std::vector<Screenshot>& shots() {
    // A function-local static is built on first use, so registrars in other source files can add
    // to it during static initialisation, in whatever order those files are initialised.
    static std::vector<Screenshot> list;
    return list;
}
} // namespace

ScreenshotRegistrar::ScreenshotRegistrar(Screenshot shot) {
    shots().push_back(std::move(shot));
}

} // namespace ondrelle::gui

int main(int argc, char** argv) {
    using namespace ondrelle::gui;
    if (argc != 2) {
        std::fprintf(stderr, "usage: ondrelle-screenshots OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    // Never the user's settings: a fresh home below the output folder.
    const std::filesystem::path home = out / ".home";
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    std::filesystem::create_directories(home, ec);
    ::setenv("HOME", home.c_str(), 1);
    // When set, these variables take precedence over HOME and would lead lookups out of the fresh
    // home. The environment is settled before QApplication and the shell are created, so both
    // start with it.
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
        ::unsetenv(var);

    QApplication app(argc, argv);
    GuiShell::Options options;
    options.settingsFile = home / ".config/Ondrelle/Ondrelle.plist";
    GuiShell shell(std::move(options));
    shell.start();
    int failures = 0;
    // The shots share one shell, so state left by one is still there for the next.
    for (const auto& shot : shots()) {
        QWidget* w = shot.prepare(shell);
        // Pending layout and show events are handled before the grab.
        QApplication::processEvents();
        const QString file =
            QDir(QString::fromStdString(out.string())).filePath(QString::fromStdString(shot.name) + ".png");
        // A null widget counts as a failure, but the remaining shots are still taken.
        if (!w || !w->grab().save(file)) {
            std::fprintf(stderr, "ondrelle-screenshots: could not save %s\n", file.toLocal8Bit().constData());
            ++failures;
        } else {
            std::printf("%s\n", file.toLocal8Bit().constData());
        }
    }
    shell.terminate();
    std::filesystem::remove_all(home, ec);
    return failures ? 1 : 0;
}
