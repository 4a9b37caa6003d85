/*
 * Backs the preferences panel with the application's settings and the folder paths kept by
 * AppDelegate. Static tables supply the choices and their titles, getters read the current value
 * on each call, and setters write straight through, so the presenter holds no copy of a setting.
 * Changes come back by observation: the constructor subscribes to the check box keys, the save
 * format and the delegate's paths, and each notice is passed on to the one changed_ callback. The
 * backend and the setup tool are not observed.
 */
#include "app/PreferencesPresenter.h"

#include "app/AppDelegate.h"
#include "app/MidiSetupTool.h"
#include "app/SaveFormatPresets.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

#include <algorithm>

namespace ondrelle {

std::string PreferencesPresenter::groupTitle(Group group) {
    switch (group) {
    case Group::Saving:
        return "Saving";
    case Group::Folders:
        return "Folders";
    case Group::Midi:
        return "MIDI";
    case Group::Editing:
        return "Editing";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new group lacks a title.
    return {};
}

// The constructor observes every key in this table, so a row added here is also followed for
// changes. The list is built once, on the first call, and the returned reference stays valid until
// the program ends.
const std::vector<PreferencesPresenter::Toggle>& PreferencesPresenter::toggles() {
    using namespace keys;
    using G = Group;
    // OD_firstRun only records the first launch, and OD_ptDefaults and OD_dpDefaults record which
    // preset is in force: the save format choice shows that. None is a check box.
    static const std::vector<Toggle> list = {
        {std::string(usesPatchlist), "Write patch name lists as shared lists", G::Saving},
        {std::string(emptyBanks), "Write banks and lists without patches", G::Saving},
        {std::string(patchLimit128), "Split banks of more than 128 patches", G::Saving},
        {std::string(writePatchMidi), "Write collection banks and lists", G::Saving},
        {std::string(writeModeName), "Write mode names", G::Saving},
        {std::string(writeModeSx), "Write mode initialization messages", G::Saving},
        {std::string(writeBankSx), "Write bank initialization messages", G::Saving},
        {std::string(singleModeAllChSets), "Write only the first device mode", G::Saving},
        {std::string(writeNotelist), "Write note name lists", G::Saving},
        {std::string(writeControllers), "Write control name lists", G::Saving},
        {std::string(includeMfgInFilename), "Include the manufacturer in file names", G::Saving},
        {std::string(middevMfgFolders), "Put new device files in a folder per manufacturer", G::Folders},
        {std::string(midiOn), "MIDI output on", G::Midi},
        {std::string(askDeviceDatabase), "Offer to add devices the device database does not know",
         G::Editing},
        {std::string(useTextEditForExport), "Open exported patch text in the text editor", G::Editing},
        {std::string(verboseLog), "Write diagnostic lines to standard error", G::Editing},
    };
    return list;
}

// The position in this list is the number stored under the save format key, and
// applySaveFormatPreset and presetNote test the same numbers. Reordering the entries would change
// the meaning of settings already stored; a new format belongs at the end.
const std::vector<std::string>& PreferencesPresenter::saveFormats() {
    static const std::vector<std::string> list = {"MIDNAM (Digital Performer)", "MIDNAM (Pro Tools)",
                                                  "Cubase", "FreeMIDI"};
    return list;
}

// The stored number is returned without a range check, so a caller that uses it as an index into
// saveFormats() has to check it first.
int PreferencesPresenter::saveFormat() const {
    return static_cast<int>(context_.settings().integerForKey(keys::saveFormat));
}

void PreferencesPresenter::setSaveFormat(int format) {
    // Negative numbers are ruled out before the cast to an unsigned type. With four formats, 0 to
    // 3 pass, while -1 and 4 leave the settings untouched.
    if (format < 0 || std::size_t(format) >= saveFormats().size()) return;
    // The preset is applied directly only if the user has stored this same number before. When the
    // number merely equals the default, setInteger still runs, so that the choice is stored as the
    // user's own.
    Settings& s = context_.settings();
    // A change applies the preset through its observer; the same choice applies it again.
    if (saveFormat() == format && s.hasUserValue(keys::saveFormat))
        applySaveFormatPreset(s, format);
    else
        s.setInteger(keys::saveFormat, format);
}

// Only 0 and 1 have a preset, matching the branches of applySaveFormatPreset; the default also
// covers stored numbers outside the list.
std::string PreferencesPresenter::presetNote() const {
    switch (saveFormat()) {
    case 0:
        return "Choosing it sets the write options Digital Performer reads best.";
    case 1:
        return "Choosing it sets the write options Pro Tools reads best.";
    default:
        return "This format has no preset: the write options stay as they are.";
    }
}

// The first of each pair is what gets stored and compared, the second is only shown. Titles can be
// reworded freely, but a changed first string would no longer match stored settings.
const std::vector<std::pair<std::string, std::string>>& PreferencesPresenter::midiBackends() {
    static const std::vector<std::pair<std::string, std::string>> list = {
        {"auto", "Automatic (the ALSA sequencer when there is one, else JACK)"},
        {"alsa", "ALSA sequencer"},
        {"jack", "JACK"},
        {"virtual", "None (no MIDI service)"}};
    return list;
}

std::string PreferencesPresenter::midiBackend() const {
    const std::string b = context_.settings().stringForKey(keys::midiBackend);
    // An empty setting reads as "auto", so the panel has an entry to select before anything was
    // chosen.
    return b.empty() ? std::string("auto") : b;
}

void PreferencesPresenter::setMidiBackend(const std::string& backend) {
    const auto& list = midiBackends();
    // Only the stored names are accepted, not the titles: "jack" passes, "JACK" is ignored and
    // nothing is written.
    if (std::none_of(list.begin(), list.end(), [&](const auto& e) { return e.first == backend; })) return;
    context_.settings().setString(keys::midiBackend, backend);
    context_.settings().synchronize();
}

std::string PreferencesPresenter::midiSetupTool() const {
    return context_.settings().stringForKey(MidiSetupTool::kSettingKey);
}

void PreferencesPresenter::setMidiSetupTool(const std::string& program) {
    const auto first = program.find_first_not_of(" \t");
    const auto last = program.find_last_not_of(" \t");
    // Cuts spaces and tabs at both ends and keeps those inside. For a space, a tab, "setup" and a
    // space, first is 2 and last is 6, so 5 characters are kept. Blank input has no first position
    // and is stored as the empty string, which means no program.
    const std::string trimmed =
        first == std::string::npos ? std::string() : program.substr(first, last - first + 1);
    context_.settings().setString(MidiSetupTool::kSettingKey, trimmed);
    context_.settings().synchronize();
}

// Subscribes to the settings and to the delegate's paths. The callbacks capture this, so they must
// not outlive the presenter.
PreferencesPresenter::PreferencesPresenter(Context& context, AppDelegate& app)
    : context_(context)
    , app_(app) {
    std::vector<std::string> shown;
    for (const auto& t : toggles())
        shown.push_back(t.key);
    shown.emplace_back(keys::saveFormat);
    for (const auto& key : shown) {
        // The key is captured by value because shown is gone when the constructor returns. The old
        // and new values are ignored: the listener gets the key and reads the current value
        // itself.
        observations_.push_back(context_.settings().observe(key, [this, key](const Value&, const Value&) {
            if (changed_) changed_(key);
        }));
    }
    app_.setPathsChanged([this] {
        if (changed_) changed_(std::string());
    });
    // Runs after the callback is set, but changed_ is still empty during construction, so a path
    // notice arriving now reaches no listener.
    app_.setPathsFromDefaults();
}

PreferencesPresenter::~PreferencesPresenter() {
    // The delegate's callback captures this; left in place, the next path change would call into a
    // destroyed presenter.
    app_.setPathsChanged({});
}

bool PreferencesPresenter::isOn(std::string_view key) const {
    return context_.settings().boolForKey(key);
}

void PreferencesPresenter::setOn(std::string_view key, bool on) {
    Settings& s = context_.settings();
    // Writing is skipped only if the user already has this value stored. Turning on a box that is
    // on merely by default still stores true, so a later change of the default does not alter it.
    if (s.boolForKey(key) == on && s.hasUserValue(key)) return;
    s.setBool(key, on);
    s.synchronize();
}

// The tags must agree with folderLabel and with what setShortcut expects, since chooseFolder
// passes its tag on unchanged.
std::string PreferencesPresenter::folder(int tag) const {
    switch (tag) {
    case 0:
        return app_.dpPath();
    case 1:
        return app_.ptPath();
    case 2:
        return app_.cubasePath();
    default:
        return {};
    }
}

std::string PreferencesPresenter::folderLabel(int tag) {
    switch (tag) {
    case 0:
        return "Digital Performer";
    case 1:
        return "Pro Tools";
    case 2:
        return "Cubase";
    default:
        return {};
    }
}

void PreferencesPresenter::chooseFolder(int tag) {
    app_.setShortcut(tag);
}

} // namespace ondrelle
