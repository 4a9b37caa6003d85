/*
 * Runs a device's main window: it keeps the selected tab, the window title and the filter button's
 * state, and calls the view's callback when an event changes one of them. Loading hands the device
 * tab's presenter to the device and wakes the tab presenters before a tab is chosen. The save
 * format lives in the settings: the preset buttons write it there, and an observer brings the new
 * value back to the filter button. The preview picks its writer from the same setting.
 */
#include "editors/ODMainWindow.h"

#include "app/SaveFormatPresets.h"
#include "app/SettingsKeys.h"
#include "editors/ODPreview.h"
#include "midi/GlobalPrefs.h"
#include "midi/MIDIFilePlayer.h"
#include "midi/SynthPrefs.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Log.h"

namespace ondrelle {

ODMainWindow::ODMainWindow(Context& context, ODSynth& synth)
    : context_(context)
    , synth_(synth)
    , banksVC_(context, synth)
    , synthVC_(context, synth)
    , midiVC_(context) {
    title_ = synth_.model();
    // The presets follow every change of the save format.
    context_.instance<SaveFormatPresets>();
    titleObserver_ = context_.notifications().addObserver("NewWindowTitle", [this](const Notification& n) {
        // A notification without an object is taken as meant for this window too; one that names
        // another device is ignored.
        if (n.object && n.object != &synth_) return;
        if (!n.payload.isString()) return;
        title_ = n.payload.toString();
        changed();
    });
    saveFormatObserver_ = context_.settings().observe(
        keys::saveFormat, [this](const Value&, const Value& now) { saveFormatChanged(now); });
}

ODMainWindow::~ODMainWindow() {
    // The device may have been given another gui since the window loaded, so it is cleared only
    // while it is still this window's presenter.
    if (synth_.gui() == &synthVC_) synth_.setGUI(nullptr);
}

void ODMainWindow::changed() {
    if (view_.changed) view_.changed();
}

void ODMainWindow::saveFormatChanged(const Value& value) {
    // Formats 0 and 1 enable the filter button, 2 and above disable it; windowDidLoad applies the
    // same test.
    filterBtnEnabled_ = value.toInt() < 2;
    changed();
}

void ODMainWindow::windowDidLoad() {
    synth_.setGUI(&synthVC_);
    banksVC_.awakeFromNib();
    synthVC_.awakeFromNib();
    midiVC_.viewDidLoad();
    int tab = synth_.prefs().lastTab();
    if (tab < 0 || tab >= kTabCount) tab = kMidiTab;
    // A document of lists only has no banks: it opens where its lists are.
    if (synth_.extendsOtherDevices()) tab = kDeviceTab;
    jumpToTab(tab);
    filterBtnEnabled_ = context_.settings().integerForKey(keys::saveFormat) < 2;
    if (view_.bringToFront) view_.bringToFront();
    // This comes after the tab is selected and stored, so an edit mark set by the loading steps
    // does not survive.
    synth_.prefs().setSynthDirty(false);
    changed();
}

void ODMainWindow::windowDidBecomeMain() {
    GlobalPrefs::sharedInstance().setActiveSynth(&synth_);
}

void ODMainWindow::tabViewDidSelectTab(int identifier) {
    if (identifier < 0 || identifier >= kTabCount) return;
    selectedTab_ = identifier;
    synth_.prefs().setLastTab(identifier);
    if (identifier == kNoteListTab && noteListEntering_) noteListEntering_();
    changed();
}

void ODMainWindow::jumpToTab(int index) {
    tabViewDidSelectTab(index);
}

void ODMainWindow::setPTDefaults() {
    context_.settings().setInteger(keys::saveFormat, static_cast<int>(SaveFormat::ProTools));
}

void ODMainWindow::setDPDefaults() {
    context_.settings().setInteger(keys::saveFormat, static_cast<int>(SaveFormat::DigitalPerformer));
}

void ODMainWindow::audition() {
    MIDIFilePlayer::sharedInstance().activateWindow();
}

void ODMainWindow::preview() {
    if (synth_.containsProblems()) return;
    const auto& writers = ODPreview::sharedInstance().writers();
    const std::int64_t format = context_.settings().integerForKey(keys::saveFormat);
    std::string title;
    const std::function<std::string(ODSynth&)>* writer = nullptr;
    switch (format) {
    case 0:
    case 1:
        // Both MIDNAM formats preview the Digital Performer form.
        title = synth_.model() + ".midnam Preview";
        writer = &writers.midnam;
        break;
    case 2:
        title = synth_.model() + " Cubase Preview";
        writer = &writers.cubase;
        break;
    case 3:
        title = synth_.model() + " FreeMIDI Preview";
        writer = &writers.freeMIDI;
        break;
    default:
        return;
    }
    // A writer is a std::function that may be empty, and calling an empty one throws
    // std::bad_function_call.
    if (!*writer) {
        ODLog("preview: no writer for save format " + std::to_string(format));
        context_.ui().alert1("The preview is not available", "This save format has no writer in this build.");
        return;
    }
    ODPreview::sharedInstance().setTitleContents(title, (*writer)(synth_));
}

} // namespace ondrelle
