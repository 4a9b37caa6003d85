/*
 * Checks a MIDNAM document and writes it into one or more Ardour patch folders. One pass of the
 * XML reader outlines the names a document defines and the names it refers to; the rules then run
 * on that outline, and other documents in the target folder are outlined the same way to find
 * shared models. Each folder is judged separately, so one can be refused while another gets its
 * file. Findings and written files gather in a single report, which the menu command shows once an
 * install has run.
 */
#include "app/ArdourInstall.h"

#include "app/OpenDevice.h"
#include "formats/SequencerMapping.h"
#include "midnam/XMLReader.h"
#include "model/ODSynth.h"
#include "ui/UserInterface.h"
#include "util/FileUtil.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace ondrelle {

namespace {

namespace fs = std::filesystem;

// The order must match kKeys, because index() is an element's position there: UsesPatchNameList is
// entry 9 in both.
enum Element : int {
    kMasterDeviceNames,
    kManufacturer,
    kModel,
    kCustomDeviceMode,
    kChannelNameSet,
    kChannelNameSetAssign,
    kPatchNameList,
    kNoteNameList,
    kControlNameList,
    kUsesPatchNameList,
    kUsesNoteNameList,
    kUsesControlNameList,
    kElementCount
};
// Sized by kElementCount: a surplus name does not compile, but a forgotten one would leave an
// empty key at the end.
constexpr std::array<std::string_view, kElementCount> kKeys = {
    "MasterDeviceNames",    "Manufacturer",       "Model",        "CustomDeviceMode", "ChannelNameSet",
    "ChannelNameSetAssign", "PatchNameList",      "NoteNameList", "ControlNameList",  "UsesPatchNameList",
    "UsesNoteNameList",     "UsesControlNameList"};

const XMLElementTable& ardourTable() {
    static const XMLElementTable table{"ArdourCheck", kKeys};
    return table;
}

// What a MIDNAM document defines and refers to, as far as loading it in Ardour goes.
struct Outline final : XMLHandler {
    int masters = 0;
    int modes = 0;
    std::vector<std::string> manufacturers;
    std::vector<std::string> models;
    // Kept per kind, because a patch name list and a note name list may share a name without one
    // standing in for the other.
    std::map<int, std::set<std::string>> defined;        // list element -> names
    // Collected instead of checked on the spot: a reference may come before the list it names, so
    // it can be judged only after the whole document is read.
    std::vector<std::pair<int, std::string>> references; // list element, name

    void startingElem(XMLElement& e, XMLReader&) override {
        // A missing Name attribute counts as an empty name, so a nameless reference is still
        // looked up in the check.
        const std::string name = e.raw("Name") ? *e.raw("Name") : std::string();
        switch (e.index()) {
        case kMasterDeviceNames:
            ++masters;
            break;
        case kCustomDeviceMode:
            ++modes;
            break;
        case kChannelNameSet:
        case kPatchNameList:
        case kNoteNameList:
        case kControlNameList:
            defined[e.index()].insert(name);
            break;
        case kChannelNameSetAssign:
            // Filed under the kind of list it points to, not under its own element, so that
            // checkForArdour can look it up in `defined` directly.
            references.emplace_back(kChannelNameSet, e.raw("NameSet") ? *e.raw("NameSet") : std::string());
            break;
        case kUsesPatchNameList:
            references.emplace_back(kPatchNameList, name);
            break;
        case kUsesNoteNameList:
            references.emplace_back(kNoteNameList, name);
            break;
        case kUsesControlNameList:
            references.emplace_back(kControlNameList, name);
            break;
        default:
            break;
        }
    }
    // An element's text is complete only at its end, so these two are taken here. One without text
    // adds an empty string, which the check does not count as a name.
    void endingElem(XMLElement& e, XMLReader&) override {
        if (e.index() == kManufacturer) manufacturers.push_back(e.text().value_or(""));
        if (e.index() == kModel) models.push_back(e.text().value_or(""));
    }
};

bool outline(std::string_view bytes, Outline& o, std::string& error) {
    return formats::readXml(bytes, ardourTable(), o, error);
}

const char* listKind(int element) {
    switch (element) {
    case kChannelNameSet:
        return "channel name set";
    case kPatchNameList:
        return "patch name list";
    case kNoteNameList:
        return "note name list";
    default:
        return "control name list";
    }
}

// "ardour8" -> 8; -1 for any other name.
int ardourVersion(const std::string& name) {
    // At least one character must follow the six of "ardour", so plain "ardour" gives -1;
    // "ardour8x" does too, because of the "x".
    if (name.size() <= 6 || name.rfind("ardour", 0) != 0) return -1;
    int v = 0;
    for (std::size_t i = 6; i < name.size(); ++i) {
        // Testing v before the multiplication bounds it: the largest result is 10000 * 10 + 9 =
        // 100009, far from overflowing an int.
        if (name[i] < '0' || name[i] > '9' || v > 10000) return -1;
        v = v * 10 + (name[i] - '0');
    }
    return v;
}

} // namespace

bool ArdourInstallReport::hasErrors() const {
    return std::any_of(findings.begin(), findings.end(), [](const ArdourFinding& f) { return f.error; });
}

// A report can hold errors for one folder and an "installed" line for another; the closing
// "nothing installed" depends on `written` alone.
std::string ArdourInstallReport::text() const {
    std::string s;
    for (const auto& f : findings)
        s += std::string(f.error ? "error: " : "warning: ") + f.text + "\n";
    for (const auto& p : written)
        s += "installed: " + p.string() + "\n";
    if (written.empty()) s += "nothing installed\n";
    return s;
}

std::vector<fs::path> ardourPatchFolders(const fs::path& configHome) {
    std::vector<std::pair<int, fs::path>> found;
    std::error_code ec;
    // With the error code, a config home that does not exist gives an empty range instead of an
    // exception, and so an empty result.
    for (const auto& entry : fs::directory_iterator(configHome, ec)) {
        const int v = ardourVersion(entry.path().filename().string());
        if (v >= 0 && entry.is_directory(ec)) found.emplace_back(v, entry.path() / "patchfiles");
    }
    // Versions are compared as numbers: ardour10 comes before ardour9, which a comparison of names
    // would reverse.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> out;
    for (auto& [v, p] : found)
        out.push_back(std::move(p));
    return out;
}

std::vector<ArdourFinding> checkForArdour(std::string_view midnam, const fs::path& folder,
                                          const std::string& fileName) {
    std::vector<ArdourFinding> findings;
    Outline doc;
    std::string error;
    // The other rules need a complete outline, so this finding stands alone.
    if (!outline(midnam, doc, error)) {
        findings.push_back({true, "the document is not well-formed XML (" + error + ")"});
        return findings;
    }
    if (doc.masters == 0)
        findings.push_back({true, "no MasterDeviceNames: Ardour loads only master device documents"});
    if (std::none_of(doc.manufacturers.begin(), doc.manufacturers.end(),
                     [](const auto& m) { return !m.empty(); }))
        findings.push_back({true, "no manufacturer"});
    // Empty names are dropped, so a blank Model in another file cannot count as a shared one
    // below.
    std::set<std::string> models;
    for (const auto& m : doc.models)
        if (!m.empty()) models.insert(m);
    if (models.empty()) findings.push_back({true, "no model name"});
    if (doc.modes == 0) findings.push_back({false, "no device mode: Ardour shows no patches without one"});
    // Remembers what was reported: a missing list that ten banks use gives one finding, not ten.
    std::set<std::pair<int, std::string>> reported;
    for (const auto& [kind, name] : doc.references)
        if (!doc.defined[kind].count(name) && reported.insert({kind, name}).second)
            findings.push_back({true, std::string("the ") + listKind(kind) + " \"" + name +
                                          "\" is used but not in the document"});

    // Ardour keeps one document per model: another file naming one of these models hides one of
    // the two.
    std::error_code ec;
    std::vector<fs::path> others;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".midnam" && entry.path().filename() != fileName)
            others.push_back(entry.path());
    // directory_iterator promises no order; sorting keeps the findings in the same order from run
    // to run.
    std::sort(others.begin(), others.end());
    for (const auto& other : others) {
        const auto bytes = readFileBytes(other);
        Outline o;
        std::string ignored;
        // A neighbour that cannot be read or parsed is passed over and does not block this
        // document.
        if (!bytes || !outline(*bytes, o, ignored)) continue;
        for (const auto& m : o.models)
            if (models.count(m))
                findings.push_back({true, "the model \"" + m + "\" is also named by " +
                                              other.filename().string() + " in " + folder.string() +
                                              "; Ardour would load only one of them"});
    }
    return findings;
}

ArdourInstallReport installMidnamForArdour(std::string_view midnam, const std::string& fileName,
                                           const std::optional<fs::path>& folder,
                                           const fs::path& configHome) {
    ArdourInstallReport report;
    std::vector<fs::path> targets;
    if (folder)
        targets.push_back(*folder);
    else
        targets = ardourPatchFolders(configHome);
    if (targets.empty()) {
        report.findings.push_back(
            {true, "no Ardour configuration folder (ardour6, ardour7, ardour8 ...) in " +
                       configHome.string() + "; choose a folder"});
        return report;
    }
    // The name is appended to the folder, so it must be a single component; "..", for example,
    // would lead out of it.
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos) {
        report.findings.push_back({true, "no file name for the device (it needs a model name)"});
        return report;
    }
    for (const auto& target : targets) {
        // A folder not made yet holds no other document; it is made only for a document that passes.
        auto findings = checkForArdour(midnam, target, fileName);
        const bool blocked =
            std::any_of(findings.begin(), findings.end(), [](const ArdourFinding& f) { return f.error; });
        // Findings about the document itself are the same for every folder: report them once.
        for (auto& f : findings)
            if (std::none_of(report.findings.begin(), report.findings.end(),
                             [&](const ArdourFinding& r) { return r.text == f.text; }))
                report.findings.push_back(std::move(f));
        // Only this folder is given up: a model clash in the ardour7 folder still lets ardour8
        // have the file.
        if (blocked) continue;
        std::error_code ec;
        fs::create_directories(target, ec);
        // What counts is whether a directory is there now, whether it was just made or existed
        // before.
        if (!fs::is_directory(target, ec)) {
            report.findings.push_back({true, "cannot make the folder " + target.string()});
            continue;
        }
        const fs::path path = target / fileName;
        if (writeFileAtomically(path, midnam))
            report.written.push_back(path);
        else
            report.findings.push_back({true, "could not write " + path.string()});
    }
    return report;
}

ArdourInstallReport installForArdour(ODSynth& synth, const std::optional<fs::path>& folder,
                                     const fs::path& configHome) {
    const std::string text = midnam::XMLdescription(synth, 0, midnamWriteOptions(synth));
    std::string name = formats::deviceTitle(synth);
    // A '/' would split the path and be refused by installMidnamForArdour, so the title "A/B"
    // gives the file "A:B.midnam".
    std::replace(name.begin(), name.end(), '/', ':');
    // An empty title stays empty instead of becoming ".midnam", so that the file name check can
    // report it.
    return installMidnamForArdour(text, name.empty() ? name : name + ".midnam", folder, configHome);
}

bool runInstallForArdour(ODSynth& synth, UserInterface& ui, const fs::path& configHome) {
    const auto folders = ardourPatchFolders(configHome);
    std::optional<fs::path> folder;
    // Returns true only when a path was chosen. On false, `folder` stays unset and the command
    // ends without a report.
    auto chooseFolder = [&](const std::string& message) {
        PanelOptions options;
        options.title = "Install for Ardour";
        options.message = message;
        options.prompt = "Install";
        options.directory = configHome.string();
        auto answer = ui.folderPanel(options);
        if (!answer || answer->paths.empty()) return false;
        folder = answer->paths.front();
        return true;
    };
    if (folders.empty()) {
        if (!chooseFolder("No Ardour configuration folder was found in " + configHome.string() +
                          ". Choose the folder for the MIDNAM document."))
            return false;
    } else {
        std::string list;
        for (const auto& f : folders)
            list += f.string() + "\n";
        const int answer =
            ui.choose("Install the device for Ardour?", "Its MIDNAM document goes into:\n" + list,
                      {"Install", "Choose Folder…", "Cancel"});
        // Answers are button positions, and a negative one counts as Cancel. Install (0) leaves
        // `folder` empty, which makes installForArdour use the folders found under configHome.
        if (answer == 2 || answer < 0) return false;
        if (answer == 1 && !chooseFolder("Choose the folder for the MIDNAM document.")) return false;
    }
    const auto report = installForArdour(synth, folder, configHome);
    ui.alert1(report.written.empty() ? "The device was not installed for Ardour" : "Installed for Ardour",
              report.text());
    // One written file is enough, even if the report lists errors for other folders.
    return !report.written.empty();
}

} // namespace ondrelle
