/*
 * Keeps the open device documents and carries out the commands on them, from opening and saving to
 * the list of recent files. A document enters `entries_` first and then makes its windows;
 * showMainWindow marks its entry as shown, which tells the opening code that a window really
 * appeared. A closed document stays in `entries_`, so references held by running commands remain
 * good, and is destroyed when the outermost CommandScope ends. Commands that may close a document
 * therefore open such a scope first.
 */
#include "app/DocumentsPresenter.h"

#include "app/DocumentsSaveState.h"
#include "app/ODDeviceDocument.h"
#include "devicedb/SetupWizardPresenter.h"
#include "formats/SequencerFormats.h"
#include "midi/GlobalPrefs.h"
#include "midnam/XMLReader.h"
#include "model/ODSynth.h"
#include "ui/AlertCollector.h"
#include "ui/Context.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/Settings.h"
#include "util/SettingsKeys.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace ondrelle {

namespace {

namespace fs = std::filesystem;

// Two names of one file are the same document.
std::string canonical(const std::string& path) {
    std::error_code ec;
    // Links and ".." parts are resolved, so "a/../b.midnam" and "b.midnam" compare equal when `a`
    // is a plain folder. On an error the name is used as given.
    auto c = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : c.string();
}

bool readable(const std::string& path) {
    std::error_code ec;
    // On some platforms a directory can be opened as a stream, so the file type is checked first;
    // opening then tests the permission to read.
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    return bool(in);
}

// Alert texts use the old line breaks ("\r") and sometimes start with one.
std::string plain(std::string text) {
    // Only the ends are trimmed: "\rBad name\r" becomes "Bad name", while line feeds inside stay.
    // A text of nothing but blanks gives an empty string.
    std::replace(text.begin(), text.end(), '\r', ' ');
    const auto first = text.find_first_not_of(" \n");
    const auto last = text.find_last_not_of(" \n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Passes the assistant's result on to the document and remembers that one came, so that
// showSetupAssistant can tell an answer from an assistant that never appeared.
class WizardCaller final : public SetupWizardCaller {
public:
    explicit WizardCaller(ODDeviceDocument& d)
        : document_(d) {}
    void setNewSynthData(const Value& result) override {
        answered = true;
        document_.setNewSynthData(&result);
    }
    bool answered = false;

private:
    ODDeviceDocument& document_;
};

} // namespace

std::optional<ReadingReport> readingReport(const std::string& fileName, bool readOk,
                                           const std::string& readerError,
                                           const std::vector<std::pair<std::string, std::string>>& alerts) {
    // The reader's own alert says less than its error (no line and column): it is left out.
    const std::string syntaxAlert = xmlalerts::syntaxErrorMessage(fileName);
    std::vector<std::string> repairs;
    for (const auto& [message, info] : alerts) {
        if (message == syntaxAlert) continue;
        std::string line = plain(message);
        if (const std::string more = plain(info); !more.empty()) line += ": " + more;
        // The same repair may be announced many times for one file; each text is kept once, in the
        // order first met.
        if (std::find(repairs.begin(), repairs.end(), line) == repairs.end()) repairs.push_back(line);
    }
    // A complete read without repairs needs no report. A failed one gets a report even when
    // nothing was repaired.
    if (readOk && repairs.empty()) return std::nullopt;
    ReadingReport r;
    if (!readOk) {
        r.message = "\"" + fileName + "\" could not be read completely.";
        std::string error = readerError.empty() ? std::string("cannot read the file") : readerError;
        // The cast matters: toupper is undefined for a negative char, which a non-ASCII first byte
        // can be.
        if (!error.empty()) error[0] = char(std::toupper(static_cast<unsigned char>(error[0])));
        r.info = error + ".\n\nWhat could be read is open as a recovered document. Saving it asks "
                         "before the original file is replaced.";
    } else {
        r.message = "\"" + fileName + "\" was repaired while it was read.";
        r.info = "Save the document to keep the repairs.";
    }
    if (!repairs.empty()) {
        r.info += "\n\nRepaired:";
        for (const auto& line : repairs)
            r.info += "\n- " + line;
    }
    return r;
}

/// Closed documents are dropped once no command of theirs is running any more.
class DocumentsPresenter::CommandScope {
public:
    explicit CommandScope(DocumentsPresenter& p)
        : p_(p) {
        // Commands nest: openFiles raises the depth to 1 and its openFile calls to 2, and only the
        // return to 0 drops documents. A return value is worked out before the destructor runs, so
        // a closed() test in a return statement still sees a live document.
        ++p_.depth_;
    }
    ~CommandScope() {
        if (--p_.depth_ == 0) p_.reap();
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    DocumentsPresenter& p_;
};

DocumentsPresenter::DocumentsPresenter(Context& context, DocumentsViewPort& view)
    : context_(context)
    , view_(view) {}

DocumentsPresenter::~DocumentsPresenter() = default;

DocumentsPresenter::Entry* DocumentsPresenter::entryOf(const ODDeviceDocument& document) {
    for (auto& e : entries_)
        if (e.document.get() == &document) return &e;
    return nullptr;
}

std::vector<ODDeviceDocument*> DocumentsPresenter::documents() const {
    std::vector<ODDeviceDocument*> out;
    // Closed documents may still be waiting for reap(), so they are left out here.
    for (const auto& e : entries_)
        if (!e.document->closed()) out.push_back(e.document.get());
    return out;
}

std::string DocumentsPresenter::titleOf(const ODDeviceDocument& document) {
    std::string title = document.displayName();
    if (document.isRecovered()) title += " (recovered)";
    return title;
}

void DocumentsPresenter::reap() {
    std::erase_if(entries_, [](const Entry& e) { return e.document->closed(); });
}

// --- opening ---------------------------------------------------------------------------------

ODDeviceDocument* DocumentsPresenter::newDocument() {
    CommandScope scope(*this);
    // A new document, not a file being read: the setup assistant comes first.
    entries_.push_back({std::make_unique<ODDeviceDocument>(context_), false});
    // Refers to the document, which the entry owns by pointer, so it holds even if entries are
    // added while the windows are made.
    ODDeviceDocument& document = *entries_.back().document;
    document.makeWindowControllers();
    // The assistant ended without a device: the new document has nothing to show.
    if (!document.synth() && !document.closed()) document.close();
    return document.closed() ? nullptr : &document;
}

PanelOptions DocumentsPresenter::openPanelOptions(const ODDeviceDocument* front) const {
    PanelOptions options;
    options.title = "Open";
    options.prompt = "Open";
    options.multiple = true;
    const auto folders = context_.settings().arrayForKey(keys::defaultPatchFolders);
    const auto format = context_.settings().integerForKey(keys::saveFormat);
    // The save format doubles as an index into the folders: with three folders, 1 takes the second
    // and 3 takes none. The front document's folder, if it has one, replaces this choice.
    if (format >= 0 && std::size_t(format) < folders.size())
        options.directory = expandTilde(folders[std::size_t(format)].toString());
    if (front && !front->fileName().empty())
        options.directory = fs::path(front->fileName()).parent_path().string();
    // FreeMIDI and OMS files carry no extension, so "all supported" takes every file.
    std::vector<FileFilter> formats = {
        {"MIDNAM files", {"*.midnam"}},           {"Cubase scripts", {"*.txt"}},
        {"Gigastudio patch lists", {"*.txt"}},    {"FreeMIDI and OMS device files", {"*"}},
        {"MIDI device type files", {"*.middev"}},
    };
    for (const auto& f : formats::sequencerFormats())
        formats.push_back({f.title, {std::string("*") + f.extension}});
    options.filters.push_back({"All supported files", {"*"}});
    options.filters.insert(options.filters.end(), formats.begin(), formats.end());
    return options;
}

std::vector<ODDeviceDocument*> DocumentsPresenter::openDocument(const ODDeviceDocument* front) {
    auto result = context_.ui().openPanel(openPanelOptions(front));
    if (!result) return {};
    return openFiles(result->paths);
}

std::vector<ODDeviceDocument*> DocumentsPresenter::openFiles(const std::vector<std::string>& paths) {
    CommandScope scope(*this);
    std::vector<ODDeviceDocument*> opened;
    for (const auto& p : paths)
        if (auto* d = openFile(p)) opened.push_back(d);
    return opened;
}

ODDeviceDocument* DocumentsPresenter::openFile(const std::string& path) {
    CommandScope scope(*this);
    // Device type files make no document here. They go to the handler, if one is set, and null is
    // returned although nothing failed.
    if (fs::path(path).extension() == ".middev") {
        if (openMiddev_) openMiddev_(path);
        return nullptr;
    }
    const std::string key = canonical(path);
    // A file already open is brought forward, not read again, which would give two documents over
    // one file. Documents without a file name cannot match.
    for (auto& e : entries_)
        if (!e.document->closed() && !e.document->fileName().empty() &&
            canonical(e.document->fileName()) == key) {
            view_.showDocumentWindow(*e.document);
            return e.document.get();
        }
    if (!readable(path)) {
        context_.ui().alert1("The document \"" + fs::path(path).filename().string() +
                                 "\" could not be opened.",
                             "The file " + path + " does not exist or cannot be read.");
        return nullptr;
    }
    std::unique_ptr<ODDeviceDocument> read;
    std::vector<std::pair<std::string, std::string>> alerts;
    {
        // What reading finds is told once, after the window shows, not alert by alert.
        AlertCollector collector(context_);
        // The alerts are copied out because the collector ends with this block, before the windows
        // are made.
        read = ODDeviceDocument::initWithContentsOfFileOfType(context_, path, "");
        collector.finish();
        for (const auto& a : collector.alerts())
            alerts.emplace_back(a.message, a.info);
    }
    // Tested before the document enters `entries_`, so a cancelled one is destroyed with `read`
    // and leaves neither an entry nor a recent file.
    if (read->openCancelled()) {
        ODLog("Opening " + path + " cancelled in the model choice");
        return nullptr;
    }
    entries_.push_back({std::move(read), false});
    ODDeviceDocument& document = *entries_.back().document;
    // A partial read is logged but does not stop the opening; the report at the end tells the
    // user.
    if (!document.readerSucceeded())
        ODLog("Read " + path + " as " + document.readerUsed() + " only in part: " + document.readerError());
    addRecentDocument(key);
    document.makeWindowControllers();
    if (document.closed()) return nullptr;
    // Still false when no window appeared; the document is then closed, not left open out of
    // sight. The entry is sure to exist, because reap() cannot run inside this scope.
    if (!entryOf(document)->shown) {
        document.close();
        return nullptr;
    }
    if (auto report = readingReport(fs::path(path).filename().string(), document.readerSucceeded(),
                                    document.readerError(), alerts))
        context_.ui().alert1(report->message, report->info);
    return &document;
}

void DocumentsPresenter::showSetupAssistant(ODDeviceDocument& document, const std::string& title) {
    ODLog("Showing " + title);
    SetupWizardPresenter wizard(context_);
    WizardCaller caller(document);
    wizard.setCaller(&caller);
    (void)context_.ui().runSheet(wizard);
    // `caller` is declared after `wizard` and so destroyed first; clearing the pointer keeps the
    // wizard from holding a dead one.
    wizard.setCaller(nullptr);
    if (caller.answered || wizard.closed()) return;
    // No view showed the assistant (the front end has none registered).
    context_.ui().alert1("The New Device Setup Assistant is not available",
                         "Open an existing device file instead, or convert one with ondrelle-cli.");
}

void DocumentsPresenter::showMainWindow(ODDeviceDocument& document) {
    Entry* e = entryOf(document);
    if (!e || !document.synth()) return;
    // Observers are set at the first showing only. They hold a raw pointer to the document, and
    // documentClosed removes them.
    if (!e->shown) {
        ODDeviceDocument* doc = &document;
        document.setEditedObserver([this, doc](bool) { view_.documentChanged(*doc); });
        document.setChangeObserver([this, doc] { view_.documentChanged(*doc); });
    }
    e->shown = true;
    view_.showDocumentWindow(document);
    context_.instance<GlobalPrefs>().setActiveSynth(document.synth());
}

void DocumentsPresenter::documentClosed(ODDeviceDocument& document) {
    Entry* e = entryOf(document);
    if (!e) return;
    // Observers go first, so that closing the windows cannot report changes of a document on its
    // way out. The entry stays until reap(), since a command may still be using the document.
    document.setEditedObserver({});
    document.setChangeObserver({});
    if (e->shown) view_.closeDocumentWindows(document);
    e->shown = false;
}

// --- closing, saving, reverting --------------------------------------------------------------

bool DocumentsPresenter::closeDocument(ODDeviceDocument& document) {
    CommandScope scope(*this);
    if (document.closed()) return true;
    // The question is about this window's document: it comes to the front first.
    if (document.isDocumentEdited() && entryOf(document) && entryOf(document)->shown)
        view_.showDocumentWindow(document);
    const std::string before = document.fileName();
    const bool closed = document.canCloseDocument();
    // A save on the way out may have written another file.
    if (document.fileName() != before && !document.fileName().empty())
        addRecentDocument(canonical(document.fileName()));
    return closed;
}

bool DocumentsPresenter::saveDocument(ODDeviceDocument& document) {
    CommandScope scope(*this);
    if (!document.synth()) return false;
    const bool saved = document.saveDocument();
    if (saved) addRecentDocument(canonical(document.fileName()));
    // The view is told whether or not the save succeeded.
    view_.documentChanged(document);
    return saved;
}

bool DocumentsPresenter::saveDocumentAs(ODDeviceDocument& document) {
    CommandScope scope(*this);
    if (!document.synth()) return false;
    const bool saved = document.saveDocumentAs();
    if (saved) addRecentDocument(canonical(document.fileName()));
    view_.documentChanged(document);
    return saved;
}

void DocumentsPresenter::revertDocument(ODDeviceDocument& document) {
    CommandScope scope(*this);
    const std::string path = document.fileName();
    if (path.empty() || !readable(path)) {
        context_.ui().alert1("The document cannot be reverted", "It has not been saved to a file yet.");
        return;
    }
    // An unedited document is reverted without a question. choose() gives the button's position,
    // so only 0, "Revert", goes on.
    if (document.isDocumentEdited() &&
        context_.ui().choose("Do you want to revert to the most recently saved version of \"" +
                                 fs::path(path).filename().string() + "\"?",
                             "Your current changes will be lost.", {"Revert", "Cancel"}) != 0)
        return;
    (void)document.revertToSavedFromFileOfType(path, "");
}

void DocumentsPresenter::revertWithFileName(ODDeviceDocument& document, const std::string& path) {
    CommandScope scope(*this);
    // Closing comes first because openFile passes over closed documents; otherwise it could find
    // this file open and just show the old window.
    document.close();
    openFile(path);
}

bool DocumentsPresenter::closeAll(const ODDeviceDocument* front) {
    CommandScope scope(*this);
    // Front to back, the way the user sees them.
    std::vector<ODDeviceDocument*> order = documents();
    // Moves the front document to the start and keeps the order of the rest: A, B, C with C in
    // front becomes C, A, B. A null or unknown `front` changes nothing.
    if (auto it = std::find(order.begin(), order.end(), front); it != order.end())
        std::rotate(order.begin(), it, it + 1);
    // The first refusal ends the loop, and documents closed before it stay closed. The outer scope
    // keeps the pointers in `order` valid meanwhile.
    for (ODDeviceDocument* d : order)
        if (!closeDocument(*d)) return false;
    return true;
}

// --- recent documents ------------------------------------------------------------------------

std::vector<std::string> DocumentsPresenter::recentDocuments() const {
    std::vector<std::string> out;
    for (const Value& v : context_.settings().arrayForKey(kRecentDocumentsKey))
        if (v.isString()) out.push_back(v.toString());
    return out;
}

// Rebuilds the list with `path` at the front: adding B to A, B, C gives B, A, C. Names are
// compared as text, so callers pass a canonical path; otherwise one file could appear twice. The
// new entry counts toward the limit, so a full list loses its oldest.
void DocumentsPresenter::addRecentDocument(const std::string& path) {
    Value::Array list;
    list.emplace_back(path);
    for (const Value& v : context_.settings().arrayForKey(kRecentDocumentsKey))
        if (v.isString() && v.toString() != path && list.size() < std::size_t(kMaxRecentDocuments))
            list.push_back(v);
    context_.settings().setObject(kRecentDocumentsKey, Value(std::move(list)));
    (void)context_.settings().synchronize();
    // Comes after the list is stored, so a view that calls recentDocuments() in response gets the
    // new one.
    view_.recentDocumentsChanged();
}

void DocumentsPresenter::clearRecentDocuments() {
    context_.settings().setObject(kRecentDocumentsKey, Value(Value::Array{}));
    (void)context_.settings().synchronize();
    view_.recentDocumentsChanged();
}

} // namespace ondrelle
