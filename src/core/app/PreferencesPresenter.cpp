#include "app/PreferencesPresenter.h"

#include "app/AppDelegate.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

namespace ondrelle {

const std::vector<PreferencesPresenter::Toggle>& PreferencesPresenter::toggles() {
    using namespace keys;
    // OD_firstRun is boolean too but only records the first launch; it is no preference.
    static const std::vector<Toggle> list = {
        {std::string(midiOn), "MIDI output on"},
        {std::string(usesPatchlist), "Write patch name lists as shared lists"},
        {std::string(emptyBanks), "Write banks and lists without patches"},
        {std::string(patchLimit128), "Split banks of more than 128 patches"},
        {std::string(writePatchMidi), "Write collection banks and lists"},
        {std::string(writeModeName), "Write mode names"},
        {std::string(writeModeSx), "Write mode initialization messages"},
        {std::string(writeBankSx), "Write bank initialization messages"},
        {std::string(singleModeAllChSets), "Write only the first device mode"},
        {std::string(writeNotelist), "Write note name lists"},
        {std::string(writeControllers), "Write control name lists"},
        {std::string(includeMfgInFilename), "Include the manufacturer in file names"},
        {std::string(middevMfgFolders), "Put new middev files in a folder per manufacturer"},
        {std::string(ptDefaults), "Pro Tools defaults in force"},
        {std::string(dpDefaults), "Digital Performer defaults in force"},
        {std::string(useTextEditForExport), "Open exported patch text in the text editor"},
    };
    return list;
}

PreferencesPresenter::PreferencesPresenter(Context& context, AppDelegate& app)
    : context_(context)
    , app_(app) {
    for (const auto& t : toggles()) {
        observations_.push_back(
            context_.settings().observe(t.key, [this, key = t.key](const Value&, const Value&) {
                if (changed_) changed_(key);
            }));
    }
    app_.setPathsChanged([this] {
        if (changed_) changed_(std::string());
    });
    app_.setPathsFromDefaults();
}

PreferencesPresenter::~PreferencesPresenter() {
    app_.setPathsChanged({});
}

bool PreferencesPresenter::isOn(std::string_view key) const {
    return context_.settings().boolForKey(key);
}

void PreferencesPresenter::setOn(std::string_view key, bool on) {
    Settings& s = context_.settings();
    if (s.boolForKey(key) == on && s.hasUserValue(key)) return;
    s.setBool(key, on);
    s.synchronize();
}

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
