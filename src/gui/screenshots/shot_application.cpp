#include "QtUserInterface.h"
#include "Screenshots.h"
#include "app/DocumentController.h"
#include "app/DocumentsPresenter.h"
#include "app/MainWindowView.h"

#include <QFileDialog>
#include <QTabWidget>

namespace ondrelle::gui {
namespace {

// The start window as a returning user sees it: New, Open and the files of earlier sessions.
const ScreenshotRegistrar shotWindow{
    {"start-window", [](GuiShell& shell) -> QWidget* {
         const QString examples = QStringLiteral(OD_SOURCE_DIR "/examples/");
         shell.window().setRecentFiles({examples + "Acme Tonewheel X1.midnam",
                                        examples + "acme tonewheel x1.txt", examples + "Acme Tonewheel X1"});
         return &shell.window();
     }}};

const ScreenshotRegistrar shotPrefs{
    {"preferences", [](GuiShell& shell) -> QWidget* { return &shell.showPrefs(); }}};
const ScreenshotRegistrar shotPrefsMidi{{"preferences-midi", [](GuiShell& shell) -> QWidget* {
                                             PreferencesDialog& p = shell.showPrefs();
                                             p.groups()->setCurrentIndex(2);
                                             return &p;
                                         }}};

// The open panel with its filter per format, drawn without running it.
const ScreenshotRegistrar shotOpen{{"open-dialog", [](GuiShell& shell) -> QWidget* {
                                        // The static pointer keeps the parentless dialog alive
                                        // after the lambda returns, so it can still be grabbed. A
                                        // further run deletes the previous dialog first; on the
                                        // first run the pointer is null and the delete does
                                        // nothing.
                                        static QFileDialog* dialog = nullptr;
                                        const PanelOptions o =
                                            shell.documents().presenter().openPanelOptions(nullptr);
                                        delete dialog;
                                        dialog = new QFileDialog(nullptr, QString::fromStdString(o.title));
                                        // A native file panel is not drawn by Qt and could not be
                                        // grabbed as a widget.
                                        dialog->setOption(QFileDialog::DontUseNativeDialog);
                                        dialog->setFileMode(QFileDialog::ExistingFiles);
                                        dialog->setNameFilters(panelNameFilters(o));
                                        dialog->setDirectory(QStringLiteral(OD_SOURCE_DIR "/examples"));
                                        dialog->resize(760, 480);
                                        dialog->show();
                                        return dialog;
                                    }}};

// A device the device database does not know: the notice at the top of its window.
const ScreenshotRegistrar shotNotice{
    {"main-window-database-notice", [](GuiShell& shell) -> QWidget* {
         auto* doc = shell.documents().openFile(OD_SOURCE_DIR "/examples/acme tonewheel x1.txt");
         // If the file does not open, the null result makes the program count the shot as failed.
         MainWindowView* w = doc ? shell.documents().windowOf(*doc) : nullptr;
         if (w) w->resize(860, 640);
         return w;
     }}};

} // namespace
} // namespace ondrelle::gui
