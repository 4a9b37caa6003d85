/*
 * Keeps one device description in memory together with the file it came from: picks a reader by
 * extension or content, fills an ODSynth, and writes it back as text in one of four formats.
 * Opening runs from initWithContentsOfFileOfType through readFromFileOfType, after which
 * makeWindowControllers chooses between the main window and the setup assistant. Both save
 * commands end in saveTheDocument, which takes its format from state shared by the whole context,
 * so that format has to be set first. The edited flag follows the synth's undo history. The synth
 * is absent before a new device is set up and after close() or takeSynth().
 */
#include "app/ODDeviceDocument.h"

#include "app/DocumentsSaveState.h"
#include "app/OpenDevice.h"
#include "devicedb/ODDeviceDB.h"
#include "devicedb/SetupWizardPresenter.h"
#include "formats/ReaderEntries.h"
#include "formats/SequencerFormats.h"
#include "formats/cubase/ODCubaseModule.h"
#include "formats/freemidi/FreeMIDI.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "midnam/MidnamReader.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "ui/UserInterface.h"
#include "ui/WindowPorts.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/Settings.h"
#include "util/SettingsKeys.h"
#include "util/StringExtensions.h"
#include "util/Unicode.h"

#include <utf8proc.h>

#include <algorithm>

namespace ondrelle {

namespace {

// The CRLF pairs belong to the mark: the same line between bare LF ends does not match, and
// readerForContent then falls through to FreeMIDI.
constexpr std::string_view kGigaMark = "\r\n============\r\n";

std::string lowerCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The loop has no step of its own; nextCodepoint moves pos past the code point it returns.
    for (std::size_t pos = 0; pos < text.size();)
        appendUtf8(out, char32_t(utf8proc_tolower(utf8proc_int32_t(nextCodepoint(text, pos)))));
    return out;
}

// The save format a file read by this reader is written back in; MIDNAM keeps the MIDNAM flavour
// of the current setting.
std::optional<int> saveFormatOfReader(const Settings& settings, std::string_view reader) {
    if (reader == ODDeviceDocument::kMidnam) {
        const auto current = settings.integerForKey(keys::saveFormat);
        // Any setting other than Pro Tools, Cubase and FreeMIDI included, gives the Digital
        // Performer flavour, so a MIDNAM file keeps a MIDNAM format.
        return current == int(SaveFormat::ProTools) ? int(SaveFormat::ProTools)
                                                    : int(SaveFormat::DigitalPerformer);
    }
    if (reader == ODDeviceDocument::kCubase) return int(SaveFormat::Cubase);
    if (reader == ODDeviceDocument::kFreeMIDI) return int(SaveFormat::FreeMIDI);
    // Files from readers such as OMS and Giga have no format to be written back in. The document's
    // fileFormat_ then stays empty, and saveDocument turns to Save As instead of overwriting the
    // original with another format.
    return std::nullopt;
}

// The position in this list is the format number: the save panel hands back a row, and saveNameOf
// and textOf switch on it. Row 2, "Cubase", leads to case 2 in both, so the order here and the
// case numbers must change together.
const std::vector<std::string>& saveFormatNames() {
    static const std::vector<std::string> names = {"MIDNAM (Digital Performer)", "MIDNAM (Pro Tools)",
                                                   "Cubase", "FreeMIDI"};
    return names;
}

} // namespace

// --- creation and reading --------------------------------------------------------------------

ODDeviceDocument::ODDeviceDocument(Context& context)
    : ODDeviceDocument(context, Options{}) {}

// Without readingFile the assistant is used whatever useWizard says, and no synth is made: it
// comes later, when setNewSynthData receives the answers. When reading, the synth has to exist
// first because the readers fill it.
ODDeviceDocument::ODDeviceDocument(Context& context, Options options)
    : context_(context)
    , readingFile_(options.readingFile)
    , useWizard_(options.useWizard || !options.readingFile) {
    if (readingFile_) makeDevice();
}

// Returned by reference, so a format stored by setSaveFormat is seen at once through the reference
// saveDocumentAs holds.
DocumentsSaveState& ODDeviceDocument::saveState() const {
    return context_.instance<DocumentsSaveState>();
}

ODDeviceDocument::~ODDeviceDocument() {
    // The back pointer is cleared before the synth is destroyed with the members, so its teardown
    // finds no document to call.
    if (synth_ && synth_->document() == this) synth_->setDocument(nullptr);
}

// Ties an empty device to this document and connects its undo history to the edited flag and the
// undo limit setting. It also runs for a document that already has a synth, which is then
// replaced.
void ODDeviceDocument::makeDevice() {
    doingSave_ = false;
    synth_ = std::make_unique<ODSynth>(&context_);
    synth_->setDocument(this);
    readingXML_ = false;
    // The edited state follows the history: undoing back to the saved point leaves the document
    // unedited.
    auto& history = synth_->undoHistory();
    auto& settings = context_.settings();
    // Looks synth_ up on each call instead of keeping a reference to the history, because close()
    // and takeSynth() can remove the synth while the setting is still observed. The limit is
    // raised to at least 1 before the cast: 0 or -5 becomes 1, where a negative number would turn
    // into a huge unsigned one.
    const auto applyLimit = [this](std::int64_t limit) {
        if (synth_)
            synth_->undoHistory().setLimit(static_cast<std::size_t>(std::max<std::int64_t>(1, limit)));
    };
    applyLimit(settings.integerForKey(keys::undoLimit));
    undoLimit_ = settings.observe(keys::undoLimit,
                                  [applyLimit](const Value&, const Value& now) { applyLimit(now.toInt()); });
    history.setChangedHandler([this] { setEdited(!synth_->undoHistory().atSavedPoint()); });
}

void ODDeviceDocument::synthDirtyChanged(bool dirty) {
    // Inside an edit, the command it becomes decides (an edit that changed nothing is none).
    if (dirty && synth_ && synth_->undoHistory().busy()) return;
    // A device declared clean (saved, or just opened and repaired) is clean at this point of its
    // history. A change outside any edit (the repair after reading, a new device) cannot be
    // undone: no point of the history is the saved file any more.
    if (synth_) {
        if (dirty)
            synth_->undoHistory().forgetSavedPoint();
        else
            synth_->undoHistory().markSaved();
    }
    // Set directly as well, since without a synth there is no history to report the state.
    setEdited(dirty);
}

// Hands back a document even when reading failed. Callers learn of the failure from the reader's
// state, and recovered_ makes saveDocument ask before it replaces the original.
std::unique_ptr<ODDeviceDocument>
ODDeviceDocument::initWithContentsOfFileOfType(Context& context, const std::filesystem::path& path,
                                               const std::string& type,
                                               std::optional<std::string> preferredModel) {
    ODLog("initWithContentsOfFile: " + path.string() + " type: " + type);
    auto doc = std::make_unique<ODDeviceDocument>(context, Options{.readingFile = true, .useWizard = false});
    doc->preferredModel_ = std::move(preferredModel);
    doc->readFromFileOfType(path, type);
    doc->fileName_ = path.string();
    // Has to follow the read, which is what sets readerUsed_ and readerOk_.
    doc->fileFormat_ = saveFormatOfReader(context.settings(), doc->readerUsed_);
    doc->recovered_ = !doc->readerOk_;
    doc->synth_->postProcessFile(doc->readingXML_);
    return doc;
}

// The order of the tests matters: FreeMIDI has no mark of its own and takes whatever is left. An
// empty but readable file therefore goes to FreeMIDI, while a file that could not be read at all
// goes to OMS.
const char* ODDeviceDocument::readerForContent(std::string_view bytes, bool readable) {
    // Binary data (OMS documents hold NUL bytes) cannot be read as text; text in any encoding is
    // sniffed by its ASCII marks.
    if (!readable || bytes.find('\0') != std::string_view::npos ||
        bytes.find("omNP") != std::string_view::npos)
        return kOMS;
    if (bytes.find("[cubase parse file]") != std::string_view::npos) return kCubase;
    if (bytes.find(kGigaMark) != std::string_view::npos) return kGiga;
    return kFreeMIDI;
}

// The type is only logged; the extension and the content choose the reader. The result is true on
// every path, so success has to be read from readerOk_ and the reason for a failure from
// readerError_.
bool ODDeviceDocument::readFromFileOfType(const std::filesystem::path& path, const std::string& type) {
    ODLog("Opening file: " + path.string() + " ofType:" + type);
    readingXML_ = false;
    readerError_.clear();
    if (!synth_) makeDevice();
    ODSynth& synth = *synth_;
    if (path.extension() == ".midnam") {
        readingXML_ = true;
        readerUsed_ = kMidnam;
        // The model choice of a file naming several models goes through the multi-model sheet.
        MidnamReader::Options options = midnamReadOptions(context_, preferredModel_, &modelChoiceCancelled_);
        // As parseMidnamFile, keeping the reader's message for callers that report it.
        synth.setReading(true);
        MidnamReader reader(synth, options);
        readerOk_ = reader.readFile(path);
        if (readerOk_) {
            // Reading mode ends before the SysEx ID and the preferences are derived from the
            // finished device.
            synth.setReading(false);
            synth.readSysexID();
            synth.prefs().readPrefsFor(&synth);
        } else {
            // The fallback text keeps readerError_ from being empty after a failure.
            readerError_ =
                reader.lastError().empty() ? std::string("cannot read the file") : reader.lastError();
        }
        return true;
    }
    // The bytes are read once and serve both the sequencer formats and the content test. A
    // sequencer format that claims the file wins, so readerForContent sees only what none of them
    // recognised.
    const auto bytes = readFileBytes(path);
    if (bytes)
        if (const auto* format = formats::sequencerFormatForFile(path, *bytes)) {
            readSequencerFormat(*format, *bytes, path);
            return true;
        }
    readerUsed_ = readerForContent(bytes ? std::string_view(*bytes) : std::string_view(), bytes.has_value());
    if (readerUsed_ == kOMS)
        readerOk_ = formats::parseOMS(synth, path);
    else if (readerUsed_ == kCubase)
        readerOk_ = formats::parseCubase(synth, path);
    else if (readerUsed_ == kGiga)
        readerOk_ = formats::parseGiga(synth, path);
    else
        readerOk_ = formats::parseFreeMIDI(synth, path);
    // Missing bytes mean the file itself could not be read; otherwise the chosen reader rejected
    // its content, and the message names that reader.
    if (!readerOk_)
        readerError_ = bytes ? "the file could not be read as " + readerUsed_ : "cannot read the file";
    return true;
}

void ODDeviceDocument::readSequencerFormat(const formats::SequencerFormat& format, std::string_view bytes,
                                           const std::filesystem::path& path) {
    readerUsed_ = format.id;
    ODSynth& synth = *synth_;
    // A file of several instruments asks which one, as a MIDNAM file of several models does.
    std::string instrument;
    // A format need not be able to list its instruments; the list is then empty and the reader
    // gets an empty instrument name.
    const auto instruments = format.instruments ? format.instruments(bytes) : std::vector<std::string>();
    if (instruments.size() > 1) {
        // With instruments "Piano" and "Strings", a preferred "Strings" is taken without asking. A
        // preferred "Organ" is not in the list, so chooseModel decides, and an answer that is not
        // in the list either falls back to the first, "Piano".
        const bool given = preferredModel_ && std::find(instruments.begin(), instruments.end(),
                                                        *preferredModel_) != instruments.end();
        const auto options = midnamReadOptions(context_, preferredModel_);
        instrument = given ? *preferredModel_ : options.chooseModel(instruments);
        if (std::find(instruments.begin(), instruments.end(), instrument) == instruments.end())
            instrument = instruments.front();
    } else if (preferredModel_ && instruments.size() == 1) {
        // With a single instrument there is nothing to choose: its name is used even when the
        // preferred model is a different one.
        instrument = instruments.front();
    }
    // Every instrument's name is kept in `models`, in file order, as for a MIDNAM file.
    if (instruments.size() > 1) {
        for (const auto& name : instruments)
            synth.setModel(name);
        synth.setMultiModel(true);
    }
    synth.setReading(true);
    // The reader can put its own message into readerError_; the general one below is used only
    // when it left none.
    readerOk_ = format.read(synth, bytes, instrument, readerError_);
    synth.setReading(false);
    if (!readerOk_ && readerError_.empty()) readerError_ = "the file could not be read as " + readerUsed_;
    // A format without device names names the device after its file.
    if (synth.model().empty()) synth.setModel(path.stem().string());
    // Runs after a failed read too, so whatever was recovered is finished in the same way.
    formats::finishRead(synth);
}

// The observer hears only real changes, and the flag is stored first, so an observer that asks the
// document sees the new value.
void ODDeviceDocument::setEdited(bool edited) {
    const bool changed = edited != edited_;
    edited_ = edited;
    if (changed && editedObserver_) editedObserver_(edited);
}

std::unique_ptr<ODSynth> ODDeviceDocument::takeSynth() {
    if (synth_ && synth_->document() == this) synth_->setDocument(nullptr);
    // The handler captures this document, which the synth may now outlive, so it must be removed
    // before ownership passes to the caller.
    if (synth_) synth_->undoHistory().setChangedHandler(nullptr);
    return std::move(synth_);
}

// --- windows ---------------------------------------------------------------------------------

void ODDeviceDocument::makeWindowControllers() {
    auto* windows = context_.windowPorts();
    // A new document has no synth yet; it continues in setNewSynthData once the assistant delivers
    // its answers.
    if (useWizard_) {
        if (windows) windows->showSetupAssistant(*this, "New Device Setup Assistant");
        return;
    }
    if (!synth_) return;
    // The lookup key is maker and model joined without a separator: "Acme" and "X1" give "AcmeX1".
    // The two other lookups in this class build it the same way and must stay in step.
    if (context_.instance<ODDeviceDB>().deviceExists(synth_->manufacturer() + synth_->model())) {
        if (windows) windows->showMainWindow(*this);
        readingFile_ = false;
        useWizard_ = false;
        synth_->setStartingUp(false);
    } else if (synth_->midnamFlavor() == 2) {
        // The document opens regardless; the question waits in its window.
        databaseNotice_ = context_.settings().boolForKey(keys::askDeviceDatabase);
        if (windows) windows->showMainWindow(*this);
        readingFile_ = false;
        useWizard_ = false;
        synth_->setStartingUp(false);
    } else {
        // Without answers the synth just read is kept as it is, but the document opens marked as
        // changed.
        setNewSynthData(nullptr);
    }
}

// Finishes the setup in one of four ways. Answers with useExisting set to "true" switch to an
// existing file and stop there. Other answers rename the device just read, or build a new one when
// no file is being read. Null answers keep the present synth. All but the first then show the main
// window and mark the device dirty.
void ODDeviceDocument::setNewSynthData(const Value* answers) {
    auto* windows = context_.windowPorts();
    // A missing key reads as an empty string, so answers without useExisting count as a no.
    const auto text = [answers](std::string_view key) {
        const Value* v = answers ? answers->find(key) : nullptr;
        return v ? v->toString() : std::string();
    };
    if (answers && text("useExisting") == "true") {
        useWizard_ = false;
        std::string path = text("path");
        // Without a path in the answers, the document's own file is opened again.
        if (path.empty()) path = fileName_;
        if (windows) windows->closeMainWindow();
        if (windows) windows->revertWithFileName(*this, path);
        return;
    }
    if (answers) {
        if (readingFile_ && synth_) {
            synth_->setNewSynthData(*answers);
        } else {
            makeDevice();
            synth_->initNewWithData(*answers);
        }
    }
    if (!synth_) return;
    if (windows) windows->showMainWindow(*this);
    readingFile_ = false;
    useWizard_ = false;
    synth_->prefs().setSynthDirty(true);
    synth_->setStartingUp(false);
}

// The file name comes first, so a document that has a file keeps its title after close() has
// dropped the synth.
std::string ODDeviceDocument::displayName() const {
    if (!fileName_.empty()) return std::filesystem::path(fileName_).filename().string();
    if (synth_ && !synth_->model().empty()) return synth_->model();
    return "Untitled";
}

void ODDeviceDocument::changed() {
    if (changeObserver_) changeObserver_();
}

void ODDeviceDocument::showDatabaseNotice(bool shown) {
    // An unchanged state is not reported, so repeated calls do not refresh the windows.
    if (databaseNotice_ == shown) return;
    databaseNotice_ = shown;
    changed();
}

namespace {
/// Takes the names the assistant settled on; the document stays open with its edits.
class LocateCaller final : public SetupWizardCaller {
public:
    explicit LocateCaller(ODSynth& synth)
        : synth_(synth) {}
    // A missing or non-string name counts as unchanged. For a device "Acme" "X1", an answer of
    // model "X1" alone leaves the synth untouched, while "X2" passes the whole result on.
    void setNewSynthData(const Value& result) override {
        const Value* mfg = result.find("mfg");
        const Value* model = result.find("model");
        const bool renamed = (mfg && mfg->isString() && mfg->toString() != synth_.manufacturer()) ||
                             (model && model->isString() && model->toString() != synth_.model());
        if (renamed) synth_.setNewSynthData(result);
    }

private:
    ODSynth& synth_;
};
} // namespace

void ODDeviceDocument::locateInDeviceDatabase() {
    if (!synth_) return;
    Context& context = context_;
    SetupWizardPresenter wizard(context, SetupWizardPresenter::kCheckNames, synth_->manufacturer(),
                                synth_->model());
    LocateCaller caller(*synth_);
    wizard.setCaller(&caller);
    (void)context.ui().runSheet(wizard);
    // The caller is declared after the wizard and so is destroyed before it; the wizard must not
    // keep the pointer.
    wizard.setCaller(nullptr);
    // The sheet's own result is ignored. The database is asked again with the names the synth has
    // now, which the caller may just have changed, and synth_ is tested again because it may have
    // gone while the sheet ran.
    if (synth_ && context_.instance<ODDeviceDB>().deviceExists(synth_->manufacturer() + synth_->model()))
        showDatabaseNotice(false);
}

// This only takes the notice away; a device that disappears from the database does not raise it.
void ODDeviceDocument::deviceDatabaseChanged() {
    if (databaseNotice_ && synth_ &&
        context_.instance<ODDeviceDB>().deviceExists(synth_->manufacturer() + synth_->model()))
        showDatabaseNotice(false);
}

void ODDeviceDocument::dismissDatabaseNotice(bool neverAgain) {
    // makeWindowControllers reads this setting, so documents opened later start without the notice
    // too.
    if (neverAgain) context_.settings().setBool(keys::askDeviceDatabase, false);
    showDatabaseNotice(false);
}

// --- saving ----------------------------------------------------------------------------------

std::optional<std::string> ODDeviceDocument::saveName(int format) {
    if (!synth_) return std::nullopt;
    // -1 stands for the format in the settings.
    if (format == -1) format = static_cast<int>(context_.settings().integerForKey(keys::saveFormat));
    return saveNameOf(*synth_, format);
}

// For maker "Acme" and model "X1/R" the formats 0 to 3 give "X1:R.midnam", "Acme X1:R.midnam",
// "acme x1:r.txt" and "X1:R". An unknown format gives no name, which the save panel receives as an
// empty one.
std::optional<std::string> ODDeviceDocument::saveNameOf(const ODSynth& synth, int format) {
    // A slash in a name taken from a file would make the name a path.
    std::string model = synth.model();
    std::string maker = synth.manufacturer();
    replaceCharWithChar(model, '/', ':');
    replaceCharWithChar(maker, '/', ':');
    std::optional<std::string> name;
    switch (format) {
    case 0:
        name = model + ".midnam";
        break;
    case 1:
        name = maker + " " + model + ".midnam";
        break;
    case 2:
        name = lowerCase(maker + " " + model + ".txt");
        break;
    case 3:
        name = model;
        break;
    default:
        break;
    }
    ODLog("Setting Save Name to: " + name.value_or("(null)"));
    return name;
}

// A document without a file gives no path, while a file name without a folder gives an empty one;
// saveDocumentAs passes both to the panel as an empty directory.
std::optional<std::string> ODDeviceDocument::savePath() const {
    std::optional<std::string> path;
    if (!fileName_.empty()) path = std::filesystem::path(fileName_).parent_path().string();
    ODLog("Intial save path: " + path.value_or("(null)"));
    return path;
}

std::optional<std::string> ODDeviceDocument::textForFormat(int format) {
    if (!synth_) return std::nullopt;
    return textOf(*synth_, format);
}

std::optional<std::string> ODDeviceDocument::textOf(ODSynth& synth, int format) {
    std::string text;
    switch (format) {
    case 0:
    case 1:
        // Formats 0 and 1 share one writer, which gets the format number to tell them apart.
        text = midnam::XMLdescription(synth, format, midnamWriteOptions(synth));
        ODLog("Save Format: XML");
        break;
    case 2:
        text = ODCubaseModule::cubaseFileString(synth);
        ODLog("Save Format: Cubase");
        break;
    case 3:
        text = formats::freemidi::freeMIDIdescription(synth);
        ODLog("Save Format: FreeMIDI");
        break;
    default:
        // An unknown format looks the same to the caller as a writer that produced nothing;
        // saveTheDocument answers both with the same alert.
        return std::nullopt;
    }
    // An empty text means the writer produced nothing (the user stopped to fix problems).
    if (text.empty()) return std::nullopt;
    return text;
}

bool ODDeviceDocument::saveDocument() {
    ODLog("Starting Save");
    // Saving in place needs both a file and a format that can be written back.
    if (fileName_.empty() || !fileFormat_) return saveDocumentAs();
    if (recovered_) {
        const int answer = context_.ui().choose(
            "\"" + displayName() +
                "\" was read with errors. Replace the original file with what "
                "could be recovered?",
            "Parts of the original file that could not be read would be lost. Save As keeps the "
            "original and writes a new file.",
            {"Save As...", "Replace", "Cancel"});
        if (answer == 0) return saveDocumentAs();
        // Answers are button positions: 0 is Save As, 1 is Replace, and anything else cancels.
        if (answer != 1) return false;
    }
    // The shared state may still hold the format of another document's save, so it is set again
    // just before writing.
    saveState().saveFormat = *fileFormat_;
    if (!saveTheDocument(fileName_)) return false;
    // Cleared only after a successful write; after a failed one the next save asks again.
    recovered_ = false;
    changed();
    return true;
}

bool ODDeviceDocument::saveDocumentAs() {
    ODLog("Starting Save As...");
    auto& p = saveState();
    p.saveFormat = static_cast<int>(context_.settings().integerForKey(keys::saveFormat));
    // The format of the document's own file takes precedence over the setting.
    if (fileFormat_) p.saveFormat = *fileFormat_;
    ODLog("Putting up Save Sheet");
    PanelOptions options;
    options.title = "Save \"" + displayName() + "\" As";
    options.prompt = "Save";
    options.directory = savePath().value_or(std::string());
    // The file's own name when it is in the format proposed, else the name the format makes.
    options.fileName = setSaveFormat(p.saveFormat).value_or(std::string());
    options.choices = saveFormatNames();
    options.choice = p.saveFormat;
    // The proposed name follows the format chosen; the shortcuts go to the default patch folders.
    options.choiceChanged = [this](int row) { return setSaveFormat(row).value_or(std::string()); };
    // The shortcuts reuse the format names, so row n stands for the default patch folder of format
    // n.
    options.shortcuts = options.choices;
    options.shortcutChosen = [this](int row) { return setShortcut(row); };
    auto result = context_.ui().savePanel(options);
    if (!result || result->paths.empty()) {
        ODLog("Save Cancelled");
        return false;
    }
    // The panel's final choice decides, even if the last change was not passed to choiceChanged;
    // the shared format must match it before the text is made.
    if (result->choice != p.saveFormat) (void)setSaveFormat(result->choice);
    ODLog("Save button pushed");
    const std::string path = result->paths.front();
    // A failed write returns before the lines below, so the document stays attached to its earlier
    // file and format.
    if (!saveTheDocument(path)) return false;
    // From now on the document is the file written: title, recent files and questions follow it.
    fileName_ = path;
    fileFormat_ = p.saveFormat;
    recovered_ = false;
    changed();
    return true;
}

std::optional<std::string> ODDeviceDocument::setSaveFormat(int row) {
    saveState().saveFormat = row;
    // Back in the file's own format, the file's own name.
    if (!fileName_.empty() && fileFormat_ == row) return std::filesystem::path(fileName_).filename().string();
    return saveName(row);
}

// Gives the folder a shortcut leads to, making it if needed. A row outside the list or an empty
// entry gives an empty string.
std::string ODDeviceDocument::setShortcut(int row) {
    const Value::Array folders = context_.settings().arrayForKey(keys::defaultPatchFolders);
    std::string folder;
    if (row >= 0 && std::size_t(row) < folders.size())
        folder = expandTilde(folders[std::size_t(row)].toString());
    if (folder.empty()) return folder;
    // With an error code these calls report failure without throwing; a folder that could not be
    // made is still returned by name.
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) std::filesystem::create_directories(folder, ec);
    if (synth_ && !synth_->manufacturer().empty()) {
        std::string maker = synth_->manufacturer();
        replaceCharWithChar(maker, '/', ':');
        const auto sub = std::filesystem::path(folder) / maker;
        // The maker's subfolder is used only if it already exists. A maker named "." or ".." would
        // lead to the folder itself or its parent, so both are left out.
        if (maker != "." && maker != ".." && std::filesystem::is_directory(sub, ec)) return sub.string();
    }
    return folder;
}

bool ODDeviceDocument::saveTheDocument(const std::filesystem::path& path) {
    // The text is made in full before the file is touched, so a writer that fails leaves the
    // existing file as it was.
    const auto text = textForFormat(saveState().saveFormat);
    if (!text) {
        context_.ui().alert1("Could not generate the file", "Check the patchfile data");
        ODLog("Could not generate the file");
        return false;
    }
    // The text is UTF-8 already.
    ODLogf("The data looks valid - contains: %d bytes", static_cast<int>(text->size()));
    ODLog("SavingToPath = " + path.string());
    const bool written = writeFileAtomically(path, *text);
    if (written) {
        if (synth_) synth_->prefs().setSynthDirty(false);
        setEdited(false);
        ODLog("No error during save");
    } else {
        context_.ui().alert1("Could not write the file", "Check your permissions");
    }
    // The device's own settings are saved with it.
    if (synth_) synth_->prefs().save();
    return written;
}

// --- closing ---------------------------------------------------------------------------------

bool ODDeviceDocument::canCloseDocument() {
    // Despite asking a question by name, this method also closes the document whenever it returns
    // true; an unedited one closes without a dialog.
    if (!edited_) {
        close();
        return true;
    }
    const int answer = context_.ui().choose(
        "Do you want to save the changes you made in \"" + displayName() + "\"?",
        "Your changes will be lost if you don't save them.", {"Save", "Don't Save", "Cancel"});
    ODLogf("result:%d", answer);
    switch (answer) {
    case 0:
        // Only a save that wrote the file lets the document close; otherwise the edits stay.
        if (!saveDocument()) return false;
        close();
        return true;
    case 1:
        close();
        return true;
    default:
        return false;
    }
}

void ODDeviceDocument::close() {
    if (closed_) return;
    // Set before the windows are told, so a close() that comes back from documentClosed returns at
    // once. The windows go first because they may still show the synth destroyed below.
    closed_ = true;
    if (auto* windows = context_.windowPorts()) windows->documentClosed(*this);
    if (synth_ && synth_->document() == this) synth_->setDocument(nullptr);
    synth_.reset();
}

// The window ports carry out the revert, and without them nothing happens. The result is false
// either way, so it says nothing about success.
bool ODDeviceDocument::revertToSavedFromFileOfType(const std::string& path, const std::string&) {
    if (auto* windows = context_.windowPorts()) windows->revertWithFileName(*this, path);
    return false;
}

// Offers no data for any type; the text of a document comes from textForFormat.
std::optional<std::string> ODDeviceDocument::dataRepresentationOfType(const std::string& type) const {
    ODLog("dataRepresentationOfType: " + type);
    return std::nullopt;
}

} // namespace ondrelle
