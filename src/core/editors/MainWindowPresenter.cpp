/*
 * Ties the bank, device and MIDI tabs of one device to its window and keeps the selected tab and
 * the filter button in step with the stored preferences. windowDidLoad makes the device tab the
 * device's gui and loads the tabs before it selects one; the destructor takes the gui away again.
 * The save format setting drives both the filter button and the choice of preview writer.
 */
#include "editors/MainWindowPresenter.h"

#include "app/SaveFormatPresets.h"
#include "editors/PreviewPresenter.h"
#include "midi/GlobalPrefs.h"
#include "midi/MIDIFilePlayer.h"
#include "midi/SynthPrefs.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Log.h"
#include "util/SettingsKeys.h"

namespace ondrelle {

MainWindowPresenter::MainWindowPresenter(Context& context, ODSynth& synth)
    : context_(context)
    , synth_(synth)
    , banksVC_(context, synth)
    , synthVC_(context, synth)
    , midiVC_(context) {
    // The presets follow every change of the save format.
    context_.instance<SaveFormatPresets>();
    saveFormatObserver_ = context_.settings().observe(
        keys::saveFormat, [this](const Value&, const Value& now) { saveFormatChanged(now); });
}

MainWindowPresenter::~MainWindowPresenter() {
    // Another presenter may have become the gui since windowDidLoad; that one has to stay
    // registered.
    if (synth_.gui() == &synthVC_) synth_.setGUI(nullptr);
}

void MainWindowPresenter::changed() {
    if (view_.changed) view_.changed();
}

void MainWindowPresenter::saveFormatChanged(const Value& value) {
    // Formats 0 and 1 are the MIDNAM ones in preview(), so they enable the button; 2 and 3 disable
    // it.
    filterBtnEnabled_ = value.toInt() < 2;
    changed();
}

void MainWindowPresenter::windowDidLoad() {
    synth_.setGUI(&synthVC_);
    banksVC_.layoutLoaded();
    synthVC_.layoutLoaded();
    midiVC_.viewDidLoad();
    int tab = synth_.prefs().lastTab();
    // A stored tab outside 0 to 3 falls back to the banks, so 4 opens tab 0.
    if (tab < 0 || tab >= kTabCount) tab = kBankTab;
    // A document of lists only has no banks: it opens where its lists are.
    if (synth_.extendsOtherDevices()) tab = kDeviceTab;
    jumpToTab(tab);
    filterBtnEnabled_ = context_.settings().integerForKey(keys::saveFormat) < 2;
    if (view_.bringToFront) view_.bringToFront();
    // Stays after the loading steps, so that a dirty flag they may have set does not make a newly
    // opened document look edited.
    synth_.prefs().setSynthDirty(false);
    changed();
}

void MainWindowPresenter::windowDidBecomeMain() {
    context_.instance<GlobalPrefs>().setActiveSynth(&synth_);
}

void MainWindowPresenter::tabViewDidSelectTab(int identifier) {
    if (identifier < 0 || identifier >= kTabCount) return;
    selectedTab_ = identifier;
    synth_.prefs().setLastTab(identifier);
    // Runs on each selection of the tab, even when it was selected already, and also when
    // windowDidLoad restores it.
    if (identifier == kNoteListTab && noteListEntering_) noteListEntering_();
    changed();
}

void MainWindowPresenter::jumpToTab(int index) {
    tabViewDidSelectTab(index);
}

void MainWindowPresenter::applyPreset(SaveFormat format, const char* name) {
    Settings& s = context_.settings();
    // Choosing the format applies its preset; when it is chosen already, the preset is applied again.
    if (s.hasUserValue(keys::saveFormat) && s.integerForKey(keys::saveFormat) == static_cast<int>(format))
        applySaveFormatPreset(s, static_cast<int>(format));
    else
        s.setInteger(keys::saveFormat, static_cast<int>(format));
    presetMessage_ = std::string("Saving as MIDNAM with the ") + name + " write options.";
    changed();
}

void MainWindowPresenter::setPTDefaults() {
    applyPreset(SaveFormat::ProTools, "Pro Tools");
}

void MainWindowPresenter::setDPDefaults() {
    applyPreset(SaveFormat::DigitalPerformer, "Digital Performer");
}

void MainWindowPresenter::audition() {
    context_.instance<MIDIFilePlayer>().activateWindow();
}

void MainWindowPresenter::preview() {
    if (synth_.containsProblems()) return;
    const auto& writers = context_.instance<PreviewPresenter>().writers();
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
    // Tests the function, not the pointer: the pointer is set in every case that gets here, but
    // the function it points to can be empty.
    if (!*writer) {
        ODLog("preview: no writer for save format " + std::to_string(format));
        context_.ui().alert1("The preview is not available", "This save format has no writer in this build.");
        return;
    }
    context_.instance<PreviewPresenter>().setTitleContents(title, (*writer)(synth_));
}

} // namespace ondrelle
