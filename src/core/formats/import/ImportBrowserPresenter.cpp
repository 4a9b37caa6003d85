#include "formats/import/ImportBrowserPresenter.h"

#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "midnam/MidnamElements.h"
#include "midnam/MidnamReader.h"
#include "midnam/XMLReader.h"
#include "model/ModelNotifications.h"
#include "model/ModelUndo.h"
#include "model/ODBank.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "ui/ODHelpers.h"
#include "util/Log.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace ondrelle {

using namespace midnam;

namespace {

const std::vector<std::string> kFields = {"type", "name", "count", "destination", "path"};

} // namespace

// What the listing and the import both follow in a file: the name lists that belong to the
// device's model, each either named ("P") or the unnamed list of a PatchBank ("B"). In an
// ExtendingDeviceNames block only the lists after a Model naming the device's model belong to it;
// each block is looked at so.
struct ImportBrowserPresenter::Scanner : XMLHandler {
    std::string model;
    std::string bankName; // the PatchBank being read ("" outside one)
    bool inBank = false;
    bool inBlock = false;    // inside an ExtendingDeviceNames block
    bool passedOver = false; // the lists here are another model's

    explicit Scanner(std::string m)
        : model(std::move(m)) {}

    void listen(XMLReader& r) {
        for (int el : {kExtendingDeviceNames, kModel, kPatchBank, kPatchNameList, kPatch})
            r.setHandlerForElement(*this, el);
    }

    virtual void listStarted(XMLElement&, XMLReader&) {}
    virtual void listEnded(XMLElement&, XMLReader&) {}
    virtual void patchStarted(XMLElement&) {}
    /// The elements a scanner registered for itself besides these.
    virtual void otherStarted(XMLElement&, XMLReader&) {}
    virtual void otherEnded(XMLElement&, XMLReader&) {}

    void startingElem(XMLElement& e, XMLReader& r) override {
        switch (e.index()) {
        case kExtendingDeviceNames:
            inBlock = true;
            passedOver = true;
            break;
        case kModel:
            break;
        case kPatchBank:
            if (passedOver) break;
            bankName = e.sField("Name").value_or(std::string());
            inBank = true;
            break;
        case kPatchNameList:
            if (!passedOver) listStarted(e, r);
            break;
        case kPatch:
            if (!passedOver) patchStarted(e);
            break;
        default:
            otherStarted(e, r);
            break;
        }
    }
    void endingElem(XMLElement& e, XMLReader& r) override {
        switch (e.index()) {
        case kExtendingDeviceNames:
            inBlock = false;
            passedOver = true;
            break;
        case kModel:
            if (inBlock && passedOver && e.text().value_or(std::string()) == model) passedOver = false;
            break;
        case kPatchBank:
            if (passedOver) break;
            // The name belongs to the lists inside this bank only.
            bankName.clear();
            inBank = false;
            break;
        case kPatchNameList:
            if (!passedOver) listEnded(e, r);
            break;
        case kPatch:
            break;
        default:
            otherEnded(e, r);
            break;
        }
    }
};

// Listing one file's name lists.
struct ImportBrowserPresenter::Lister : Scanner {
    ImportBrowserPresenter& b;
    std::string path;
    int patchCount = 0;
    int row = -1;

    Lister(ImportBrowserPresenter& browser, std::string p)
        : Scanner(browser.model_)
        , b(browser)
        , path(std::move(p)) {}

    void listStarted(XMLElement& e, XMLReader&) override {
        b.data_.addRow();
        row = b.data_.activeRow();
        b.data_.setObjectForCol(Value(path), kPath);
        patchCount = 0;
        std::string name;
        if (auto n = e.sField("Name")) {
            name = *n;
            b.data_.setObjectForCol(Value("P"), kType);
        } else {
            name = bankName;
            b.data_.setObjectForCol(Value("B"), kType);
        }
        b.data_.setObjectForCol(Value(name), kName);
        int destination = 0;
        for (std::size_t i = 1; i < b.destMenu_.size(); ++i)
            if (b.destMenu_[i] == name) {
                destination = int(i);
                b.importEnabled_ = true;
                break;
            }
        b.data_.setIntForCol(destination, kDestination);
        b.data_.setIntForCol(0, kCount);
    }
    void patchStarted(XMLElement&) override { ++patchCount; }
    void listEnded(XMLElement&, XMLReader&) override {
        if (row >= 0) {
            b.data_.activateRow(row);
            b.data_.setIntForCol(patchCount, kCount);
        }
        row = -1;
    }
};

// Importing from one file: the lists to take from it, in table order, each into its bank. A
// list is taken as it was listed: a "P" row by the list's own Name, a "B" row as the unnamed list
// of the PatchBank of that name (a bank's name says nothing about a named list after it).
struct ImportBrowserPresenter::Importer : Scanner {
    struct Wanted {
        bool inBank = false; // a "B" row
        std::string name;
    };
    ODSynth& synth;
    std::vector<Wanted> fromBanks;
    std::vector<ODBankPtr> toBanks;
    std::size_t importIndex = 0;
    ODBankPtr targetBank;
    ODPatchArray targetPatches;
    ODPatchPtr patch;
    bool active = false;
    std::vector<ODNoteListPtr>& noteLists;
    // Every note list of the file is read as a document's are; the browser keeps the used ones.
    NoteListReader notes;
    NoteListCounter& counter;

    Importer(ODSynth& s, std::vector<ODNoteListPtr>& lists, std::string m, NoteListCounter& c)
        : Scanner(std::move(m))
        , synth(s)
        , noteLists(lists)
        , counter(c) {}

    static constexpr int kPatchChildren[] = {kProgramChange, kControlChange, kUsesNoteNameList};

    void listen(XMLReader& r) {
        Scanner::listen(r);
        r.setHandlerForElement(*this, kNoteNameList);
    }

    void listStarted(XMLElement& e, XMLReader& r) override {
        if (importIndex >= fromBanks.size()) return;
        const Wanted& wanted = fromBanks[importIndex];
        const auto name = e.sField("Name");
        const bool matches =
            wanted.inBank ? (!name && inBank && bankName == wanted.name) : (name && *name == wanted.name);
        if (!matches) return;
        for (int el : kPatchChildren)
            r.setHandlerForElement(*this, el);
        targetBank = toBanks[importIndex];
        // The imported patches are the destination bank's alone: a list it shares with
        // other banks stays theirs, and the bank takes a new one of its own.
        if (targetBank->sharesPatchlist()) targetBank->setPatchList(nullptr);
        // The bank takes the list's name, made unique when another bank or list has it.
        targetBank->setName(synth.freeBankName(wanted.name, targetBank.get()));
        targetPatches.clear();
        active = true;
    }
    void patchStarted(XMLElement& e) override {
        if (!active) return;
        patch = patchFromElement(e);
        targetPatches.push_back(patch);
    }
    void listEnded(XMLElement&, XMLReader& r) override {
        if (!active) return;
        for (int el : kPatchChildren)
            r.removeHandlerForElement(el);
        targetBank->setPatches(targetPatches);
        targetBank.reset();
        targetPatches.clear();
        patch.reset();
        active = false;
        ++importIndex;
    }
    void otherStarted(XMLElement& e, XMLReader& r) override {
        switch (e.index()) {
        case kProgramChange:
        case kControlChange:
        case kUsesNoteNameList:
            if (active && patch) readPatchChild(e, *patch, synth);
            break;
        case kNoteNameList: {
            auto list = std::make_shared<ODNoteList>(e.sField("Name").value_or(std::string()));
            list->setIndex(counter.next());
            notes.begin(list, r);
            break;
        }
        default:
            break;
        }
    }
    void otherEnded(XMLElement& e, XMLReader& r) override {
        if (e.index() != kNoteNameList) return;
        if (auto list = notes.take()) noteLists.push_back(std::move(list));
        r.removeHandlerForElement(kNoteGroup);
        r.removeHandlerForElement(kNote);
    }
};

ImportBrowserPresenter::ImportBrowserPresenter(Context& context, ODSynth& synth, TableData params,
                                               std::function<void()> closeImporter)
    : context_(context)
    , synth_(synth)
    , params_(std::move(params))
    , closeImporter_(std::move(closeImporter))
    , data_(TableData::cols(kFields)) {
    params_.activateRow(0);
    manufacturer_ = params_.objectForField("manufacturer").toString();
    model_ = params_.objectForField("model").toString();
    updateBanks_ =
        context_.notifications().addObserver(notifications::updateBanks, [this](const Notification&) {
            makeDestPopup();
            changed();
        });
}

ImportBrowserPresenter::~ImportBrowserPresenter() = default;

void ImportBrowserPresenter::changed() {
    if (view_.changed) view_.changed();
}

void ImportBrowserPresenter::windowDidLoad() {
    context_.instance<GlobalPrefs>().setActiveSynth(&synth_);
    makeDestPopup();
    setMidnamTable();
}

void ImportBrowserPresenter::windowDidBecomeMain() {
    context_.instance<GlobalPrefs>().setActiveSynth(&synth_);
}

void ImportBrowserPresenter::cancel() {
    if (view_.close) view_.close();
    windowClosing();
}

void ImportBrowserPresenter::windowClosing() {
    if (closed_) return;
    closed_ = true;
    if (closeImporter_) closeImporter_();
}

void ImportBrowserPresenter::makeDestPopup() {
    destMenu_ = {kNoDestination};
    for (const auto& b : synth_.allBanks())
        destMenu_.push_back(b->name());
}

std::string ImportBrowserPresenter::folder() const {
    // The manufacturer comes from the document being edited: it names one folder, never a way
    // out of the patch folder.
    const bool usableMaker =
        !(manufacturer_.empty() || manufacturer_ == "." || manufacturer_ == ".." ||
          manufacturer_.find('/') != std::string::npos || manufacturer_.find('\0') != std::string::npos);
    if (browsed_) {
        // A folder chosen to browse: its manufacturer subfolder when it has one, else itself.
        std::error_code ec;
        if (usableMaker &&
            std::filesystem::is_directory(std::filesystem::path(*browsed_) / manufacturer_, ec))
            return *browsed_ + "/" + manufacturer_ + "/";
        return *browsed_ + "/";
    }
    if (!usableMaker) return {};
    const std::string patches = ODHelpers::fmtPath(context_.settings());
    if (patches.empty()) return {};
    return patches + "/" + manufacturer_ + "/";
}

std::string ImportBrowserPresenter::pathOf(const std::string& file) const {
    return folder() + file;
}

void ImportBrowserPresenter::setMidnamTable() {
    midnamFiles_.clear();
    selectedMidnamIndexes_.clear();
    data_.removeAll();
    importEnabled_ = false;
    filesRead_ = 0;

    std::vector<std::string> files;
    if (const std::string dir = folder(); !dir.empty()) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const auto& p = it->path();
            if (p.extension() == ".midnam") files.push_back(p.filename().string());
        }
        std::sort(files.begin(), files.end());
    }
    if (!files.empty()) {
        if (view_.progressVisible) view_.progressVisible(true);
        if (view_.progress) view_.progress(0, "");
        auto reader = XMLReader::initFromPlist("ODXMLRead");
        reader->setUserInterface(&context_.ui());
        std::string current;
        bool taken = false;
        reader->setCallbackCallerForElementOpenClose(
            [&](XMLElement& e, XMLReader*) {
                // A file naming the model in several Model elements is still one file.
                if (!taken && e.text().value_or(std::string()) == model_) {
                    midnamFiles_.push_back(current);
                    taken = true;
                }
            },
            nullptr, kModel, false, true);
        double percent = 0;
        for (const auto& f : files) {
            current = f;
            taken = false;
            percent += 100.0 / double(files.size());
            if (view_.progress) view_.progress(percent, f);
            ++filesRead_;
            if (!reader->readFile(pathOf(f))) ODLog("Could not read midnam: " + pathOf(f));
        }
        reader->finishedReading();
        if (view_.progressVisible) view_.progressVisible(false);
    }
    // Say what was looked for and where, so an empty list is never a riddle.
    const std::string dir = folder();
    std::error_code ec;
    if (dir.empty())
        status_ = "The device names no manufacturer, so there is no patch folder of its own to look in. "
                  "Choose Folder... to browse one.";
    else if (!std::filesystem::is_directory(dir, ec))
        status_ = "Looking for MIDNAM files of \"" + model_ + "\" in " + dir +
                  ", which does not exist. Choose Folder... to browse another folder.";
    else if (files.empty())
        status_ = "There are no MIDNAM files in " + dir + ". Choose Folder... to browse another folder.";
    else if (midnamFiles_.empty())
        status_ = "None of the " + std::to_string(files.size()) + " MIDNAM files in " + dir +
                  " describes the model \"" + model_ + "\".";
    else
        status_ = std::to_string(midnamFiles_.size()) + " of the MIDNAM files in " + dir +
                  " describe the model \"" + model_ + "\".";
    changed();
}

void ImportBrowserPresenter::setMidnamDirectory() {
    PanelOptions options;
    options.message =
        "Choose a folder of MIDNAM files to browse (it may hold a folder named \"" + manufacturer_ + "\").";
    options.prompt = "Browse";
    options.title = "Browse MIDNAM Folder";
    options.directory = browsed_.value_or(ODHelpers::fmtPath(context_.settings()));
    options.multiple = false;
    const auto result = context_.ui().folderPanel(options);
    if (!result || result->paths.empty()) return;
    std::string chosen = result->paths.front();
    while (chosen.size() > 1 && chosen.back() == '/')
        chosen.pop_back();
    browsed_ = chosen;
    setMidnamTable();
}

void ImportBrowserPresenter::addMidnams(const std::string& file) {
    const std::string path = pathOf(file);
    ODLog("Adding midnam: " + path);
    auto reader = XMLReader::initFromPlist("ODXMLRead");
    reader->setUserInterface(&context_.ui());
    Lister lister(*this, path);
    lister.listen(*reader);
    ++filesRead_;
    if (!reader->readFile(path)) ODLog("Could not read midnam: " + path);
    reader->finishedReading();
}

void ImportBrowserPresenter::removeMidnams(const std::string& file) {
    const std::string path = pathOf(file);
    ODLog("Removing midnam: " + path);
    for (int r = data_.rowCount() - 1; r >= 0; --r) {
        const auto& row = data_.colsForRow(r);
        if (std::size_t(kPath) < row.size() && row[kPath].toString() == path) data_.removeRowAtIndex(r);
    }
    updateImportEnabled();
}

void ImportBrowserPresenter::selectFiles(std::vector<int> rows) {
    std::erase_if(rows, [&](int r) { return r < 0 || r >= int(midnamFiles_.size()); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const std::set<int> before(selectedMidnamIndexes_.begin(), selectedMidnamIndexes_.end());
    const std::set<int> after(rows.begin(), rows.end());
    filesRead_ = 0;
    for (int r : before)
        if (!after.count(r)) removeMidnams(midnamFiles_[std::size_t(r)]);
    for (int r : after)
        if (!before.count(r)) addMidnams(midnamFiles_[std::size_t(r)]);
    selectedMidnamIndexes_ = std::move(rows);
    data_.activateRow(-1);
    changed();
}

std::vector<ImportBrowserPresenter::ListRow> ImportBrowserPresenter::listRows() const {
    std::vector<ListRow> out;
    for (int r = 0; r < data_.rowCount(); ++r) {
        const auto& c = data_.colsForRow(r);
        if (c.size() < kFields.size()) continue;
        out.push_back({c[kType].toString(), c[kName].toString(), int(c[kCount].toInt()),
                       int(c[kDestination].toInt()), c[kPath].toString()});
    }
    return out;
}

void ImportBrowserPresenter::selectListRow(int row) {
    if (row >= 0 && row < data_.rowCount()) {
        data_.activateRow(row);
    } else {
        importEnabled_ = false;
    }
    changed();
}

void ImportBrowserPresenter::updateImportEnabled() {
    importEnabled_ = false;
    for (const auto& r : listRows())
        if (r.destination >= 1) importEnabled_ = true;
}

void ImportBrowserPresenter::setDestination(int row, int position) {
    if (row < 0 || row >= data_.rowCount()) return;
    if (position < 0 || position >= int(destMenu_.size())) position = 0;
    data_.activateRow(row);
    data_.setIntForCol(position, kDestination);
    updateImportEnabled();
    changed();
}

void ImportBrowserPresenter::import() {
    // The files are read while the edit is recorded: what they bring is undone as one import.
    auto step = editStep(&synth_, "Import");
    const auto rows = listRows();
    const auto& banks = synth_.allBanks();
    // The files in table order, each with the lists to take from it; a file is read once
    // however many of its lists are imported, and a list is looked for only in its own file.
    std::vector<std::string> paths;
    std::vector<std::pair<std::vector<Importer::Wanted>, std::vector<ODBankPtr>>> work;
    for (const auto& r : rows) {
        if (r.destination < 1 || std::size_t(r.destination) > banks.size()) continue;
        auto it = std::find(paths.begin(), paths.end(), r.path);
        std::size_t i = std::size_t(it - paths.begin());
        if (it == paths.end()) {
            paths.push_back(r.path);
            work.emplace_back();
        }
        work[i].first.push_back({r.type == "B", r.name});
        work[i].second.push_back(banks[std::size_t(r.destination) - 1]);
    }
    std::size_t lists = 0;
    for (const auto& w : work)
        lists += w.first.size();
    step.setName(undo::countedName("Import", lists, "Patch List", "Patch Lists"));
    filesRead_ = 0;
    std::vector<ODNoteListPtr> noteLists;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto reader = XMLReader::initFromPlist("ODXMLRead");
        reader->setUserInterface(&context_.ui());
        Importer importer(synth_, noteLists, model_, context_.instance<NoteListCounter>());
        importer.fromBanks = work[i].first;
        importer.toBanks = work[i].second;
        importer.listen(*reader);
        ++filesRead_;
        if (!reader->readFile(paths[i])) ODLog("Could not read midnam: " + paths[i]);
        reader->finishedReading();
    }
    // A note list read comes into the device when an imported patch uses it (once per name).
    bool hasNoteLists = false;
    if (synth_.hasNoteReferences()) {
        for (const auto& l : noteLists) {
            if (synth_.noteReferences().allBforA(Value(l->name())).empty()) continue;
            hasNoteLists = true;
            if (!synth_.noteListExists(l->name())) synth_.addNoteList(l);
        }
        // Patches naming a list the device already had get it too, and no reference is left
        // over for a later read to bind.
        synth_.bindNoteLists(true);
    }
    if (hasNoteLists) ODLog("import: note lists bound");
    if (!synth_.startingUp()) synth_.prefs().setSynthDirty(true);
    synth_.updateAllBanks();
    makeDestPopup();
    changed();
}

} // namespace ondrelle
