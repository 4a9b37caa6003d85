// Screenshots of the device database's windows and of the checker's sheets, over a small MIDI
// Devices folder written for them (one file with a repeated entry, for the duplicates window).
#include "Screenshots.h"

#include "devicedb/DuplicatesView.h"
#include "devicedb/MiddevEditorView.h"
#include "devicedb/SetupWizardDialog.h"
#include "sheets/CheckAndModelSheets.h"

#include "app/ODErrorChecker.h"
#include "devicedb/MultiModelSheetPresenter.h"
#include "devicedb/ODDeviceDB.h"
#include "devicedb/ODMiddevEntry.h"
#include "util/FileUtil.h"
#include "util/SettingsKeys.h"

#include <QPointer>

#include <filesystem>

namespace ondrelle::gui {
namespace {

// Builds the XML of one device entry by filling an ODMiddevEntry and letting it write itself, so
// the text follows that class's own format. Only the manufacturer, the model and the sampler flag
// vary. The rest is the same sample data for each record, which is why two calls with equal
// arguments give entries that count as repeats.
std::string recordText(const std::string& mfg, const std::string& model, bool sampler) {
    ODMiddevEntry e;
    e.midiDeviceType().manufacturer = mfg;
    e.midiDeviceType().model = model;
    e.midiDeviceType().set(ODMiddevEntry::MIDIDeviceType::isSampler, sampler);
    e.enquiryResponse() = {"41", "42 01", "00 03"};
    e.deviceID() = {"1", "16", "1", "0"};
    e.receives().maxChannels = "16";
    e.receives().flags = ODMiddevEntry::Receives::programChanges | ODMiddevEntry::Receives::MSB |
                         ODMiddevEntry::Receives::LSB | 4;
    e.transmits().maxChannels = "1";
    e.transmits().flags = ODMiddevEntry::Transmits::programChanges | 4;
    return e.xmlDescriptionWithBreak("\n");
}

// Returns the device database, and on the first call also writes the sample files and scans them.
// The shots that show device data call it first, so none of them depends on another having run.
ODDeviceDB& database(GuiShell& shell) {
    ODDeviceDB& db = shell.context().instance<ODDeviceDB>();
    // The flag belongs to the process and not to the shell, which fits a program that creates a
    // single shell per run.
    static bool written = false;
    if (!written) {
        written = true;
        const Value::Array folders = shell.context().settings().arrayForKey(keys::defaultMiddevFolders);
        const std::filesystem::path dir =
            expandTilde(folders.empty() ? std::string() : folders[0].toString());
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        // The head ends in a tab that indents the first record; a second record brings its own
        // blank line and tab.
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MIDIDeviceTypes>\n\n\t";
        (void)writeFileAtomically(dir / "Acme.middev", head + recordText("Acme", "Tonewheel X1", false) +
                                                           "\n\n\t" + recordText("Acme", "Sampler S2", true) +
                                                           "\n\n</MIDIDeviceTypes>");
        (void)writeFileAtomically(dir / "Bolt.middev", head + recordText("Bolt", "Drum One", false) +
                                                           "\n\n\t" + recordText("Bolt", "Drum One", false) +
                                                           "\n\n</MIDIDeviceTypes>");
        // The scan has to follow the writes, since it can only pick up files that are already on
        // disk.
        db.scanForMiddevFiles();
    }
    return db;
}

/// Keeps a sheet's presenter and its dialog for the program's run; the dialog goes first.
template <class Presenter, class Dialog> class Kept final : public QObject {
public:
    // Being a QObject child, the holder is deleted along with its owner, so callers need not keep
    // a pointer to it.
    Kept(QObject* owner, std::unique_ptr<Presenter> p)
        : QObject(owner)
        , presenter(std::move(p)) {}
    // The dialog refers to the presenter and must not outlive it. Reverse member order would give
    // the same result, but the explicit resets keep it right even if the fields are reordered.
    ~Kept() override {
        dialog.reset();
        presenter.reset();
    }
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<Dialog> dialog;
};

// Puts the presenter into a holder owned by the shell's window, then builds the dialog over it.
// Moving the unique_ptr does not move the presenter itself, so the reference given to the dialog
// stays valid. Callers name both template types because Dialog cannot be deduced from the
// arguments. The returned widget still belongs to the holder and must not be deleted by the
// caller.
template <class Presenter, class Dialog> QWidget* keep(GuiShell& shell, std::unique_ptr<Presenter> p) {
    auto* kept = new Kept<Presenter, Dialog>(&shell.window(), std::move(p));
    kept->dialog = std::make_unique<Dialog>(*kept->presenter);
    kept->dialog->show();
    return kept->dialog.get();
}

const ScreenshotRegistrar shotEditor{{"middev-editor", [](GuiShell& shell) -> QWidget* {
                                          database(shell);
                                          auto* w = new MiddevEditorView(shell.context(), "Acme",
                                                                         "Tonewheel X1", &shell.window());
                                          w->setWindowTitle(QStringLiteral("Acme.middev"));
                                          w->show();
                                          return w;
                                      }}};

const ScreenshotRegistrar shotDups{{"duplicates", [](GuiShell& shell) -> QWidget* {
                                        database(shell);
                                        auto* w = new DuplicatesView(shell.context(), {}, &shell.window());
                                        w->show();
                                        return w;
                                    }}};

const ScreenshotRegistrar shotNew{{"setup-assistant", [](GuiShell& shell) -> QWidget* {
                                       database(shell);
                                       return keep<SetupWizardPresenter, SetupWizardDialog>(
                                           shell, std::make_unique<SetupWizardPresenter>(shell.context()));
                                   }}};

const ScreenshotRegistrar shotSets{{"setup-assistant-channel-sets", [](GuiShell& shell) -> QWidget* {
                                        database(shell);
                                        auto p = std::make_unique<SetupWizardPresenter>(shell.context());
                                        p->setMfg("Acme");
                                        p->setModelText("Tonewheel X1");
                                        p->next(); // known names: straight to the channel name sets
                                        p->setChSetRadio(1);
                                        p->setNumChSets("3");
                                        p->next();
                                        auto* w = keep<SetupWizardPresenter, SetupWizardDialog>(shell,
                                                                                                std::move(p));
                                        static_cast<SetupWizardDialog*>(w)->refresh();
                                        return w;
                                    }}};

const ScreenshotRegistrar shotLocate{
    {"locate-device", [](GuiShell& shell) -> QWidget* {
         database(shell);
         return keep<SetupWizardPresenter, SetupWizardDialog>(
             shell, std::make_unique<SetupWizardPresenter>(shell.context(), SetupWizardPresenter::kCheckNames,
                                                           "ACME", "tonewheel x1"));
     }}};

const ScreenshotRegistrar shotAdd{{"add-device-to-database", [](GuiShell& shell) -> QWidget* {
                                       database(shell);
                                       return keep<SetupWizardPresenter, SetupWizardDialog>(
                                           shell,
                                           std::make_unique<SetupWizardPresenter>(
                                               shell.context(), SetupWizardPresenter::kAddEntry, "Acme", ""));
                                   }}};

const ScreenshotRegistrar shotCheck{
    {"check-sheet", [](GuiShell& shell) -> QWidget* {
         return keep<CheckSheetPresenter, CheckSheetDialog>(
             shell,
             std::make_unique<CheckSheetPresenter>(
                 "Orphaned patch lists (they will NOT be saved) \r\t Strings\r\r"
                 "The following banks duplicate the device sysex initialization\r(Move initialization to "
                 "the device mode level to avoid problems)\r\t Bank 1\r\t Bank 2\r\r"
                 "Mode: \"Multi\" has no channel set assignments\r\r"));
     }}};

const ScreenshotRegistrar shotModels{
    {"multi-model-sheet", [](GuiShell& shell) -> QWidget* {
         return keep<MultiModelSheetPresenter, MultiModelSheetDialog>(
             shell, std::make_unique<MultiModelSheetPresenter>(
                        std::vector<std::string>{"Tonewheel X1", "Tonewheel X1 Plus", "Tonewheel X2"}));
     }}};

} // namespace
} // namespace ondrelle::gui
