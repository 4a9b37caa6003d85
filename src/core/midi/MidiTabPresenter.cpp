/*
 * Keeps two pop-up menus in step with the endpoints `RMIDI` lists and connects the selected ones
 * to one output and one input port. A user's pick selects the menu item, swaps the port's
 * connection, stores the endpoint and then calls the view's callback. A setup notification
 * restores the stored endpoints first and then rebuilds both menus from them. Passing a null
 * sender reconnects without storing, which is how a rebuild leaves a saved choice untouched.
 */
#include "midi/MidiTabPresenter.h"

#include "midi/GlobalPrefs.h"
#include "midi/MIDIFilePlayer.h"
#include "midi/MidiDevice.h"
#include "midi/RMIDI.h"
#include "midi/SynthPrefs.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

namespace ondrelle {

namespace {
constexpr const char* kSynthPort = "synth";
constexpr const char* kKeyboardPort = "kbd";
constexpr const char* kNone = "None";

/// Leaves every endpoint attached to the port but `keep` (one synth, one keyboard at a time:
/// on JACK a port carries its MIDI to everything it is connected to).
void detachOthers(RMIDIPort& port, const RMIDIEndpoint* keep) {
    // Gathered before any `disconnect()`, so a disconnect that alters the port's collection cannot
    // upset the loop over it. With a null `keep` every connected endpoint is gathered, which is
    // how "None" empties the port.
    std::vector<RMIDIEndpoint*> others;
    for (const auto& [name, ep] : port.connectedEndpoints())
        if (ep != keep) others.push_back(ep);
    for (RMIDIEndpoint* ep : others)
        ep->disconnect();
}
} // namespace

void MidiPopUp::removeAllItems() {
    items_.clear();
    selected_ = -1;
}

void MidiPopUp::addItem(std::string title, std::shared_ptr<RMIDIEndpoint> endpoint) {
    items_.push_back({std::move(title), std::move(endpoint)});
    // The first item added becomes the selection, so a menu with items always has a valid index;
    // -1 occurs only while it is empty.
    if (selected_ < 0) selected_ = 0;
}

void MidiPopUp::selectItemAtIndex(int index) {
    // An index out of range leaves the selection as it was.
    if (index >= 0 && index < static_cast<int>(items_.size())) selected_ = index;
}

bool MidiPopUp::selectItemWithTitle(const std::string& title) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].title == title) {
            selected_ = static_cast<int>(i);
            return true;
        }
    return false;
}

// The pointer refers into `items_`, so adding or removing items may invalidate it.
const MidiPopUp::Item* MidiPopUp::selectedItem() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(items_.size())) return nullptr;
    return &items_[static_cast<std::size_t>(selected_)];
}

std::vector<std::string> MidiPopUp::titles() const {
    std::vector<std::string> t;
    for (const auto& i : items_)
        t.push_back(i.title);
    return t;
}

MidiTabPresenter::MidiTabPresenter(Context& context)
    : context_(context) {
    // The callback captures `this`; the subscription is the last member declared and so the first
    // destroyed, before the menus and `onChange_` that the callback uses.
    setupChanged_ = context_.notifications().addObserver(notifications::rmidiSetupChanged,
                                                         [this](const Notification&) { midiSetupChanged(); });
}

MidiTabPresenter::~MidiTabPresenter() = default;

std::string MidiTabPresenter::serviceNote() const {
    RMIDI& midi = context_.instance<RMIDI>();
    // One endpoint in either direction is enough for no note.
    if (!midi.destinations().empty() || !midi.sources().empty()) return {};
    const std::string_view kind = midi.clientRef();
    if (kind == "alsa")
        return "The ALSA sequencer shows no MIDI ports. Connect your instrument, or start a software "
               "synthesizer; the lists follow.";
    if (kind == "jack")
        return "The JACK server shows no MIDI ports. Connect your instrument, or start a software "
               "synthesizer; the lists follow.";
    return "No MIDI service is running, so there are no ports to choose. Start a JACK server (for "
           "example with qjackctl) or load the ALSA sequencer (modprobe snd-seq), then start Ondrelle "
           "again. Preferences > MIDI chooses the service.";
}

void MidiTabPresenter::buildPopUps() {
    RMIDI& midi = context_.instance<RMIDI>();
    GlobalPrefs& global = context_.instance<GlobalPrefs>();
    SynthPrefs* prefs = global.synthPrefs();
    const std::string model = global.activeSynth() ? global.activeSynth()->deviceModelName() : std::string();

    synthPopUp_.removeAllItems();
    keyboardPopUp_.removeAllItems();
    int namedLikeModel = -1;
    for (const auto& d : midi.destinations()) {
        // An empty model name must not match a destination that has no name. The index is taken
        // before the item is added: with two items present, `size()` is 2, the place the new item
        // gets. If several names match, the last one counts.
        if (!model.empty() && d->name() == model)
            namedLikeModel = static_cast<int>(synthPopUp_.items().size());
        synthPopUp_.addItem(d->name(), d);
    }
    synthPopUp_.addItem(kNone, nullptr);
    for (const auto& s : midi.sources())
        keyboardPopUp_.addItem(s->name(), s);
    keyboardPopUp_.addItem(kNone, nullptr);

    const std::shared_ptr<RMIDIEndpoint> port = prefs ? prefs->synthPort() : nullptr;
    // A stored port counts only if it is not stale and its name is in the new menu.
    if (port && !port->isStale() && synthPopUp_.selectItemWithTitle(port->name())) {
        selectSynth(nullptr);
    } else if (namedLikeModel >= 0 && prefs) {
        synthPopUp_.selectItemAtIndex(namedLikeModel);
        // The non-null sender makes the match by model name the stored port, so the next rebuild
        // can take the branch above.
        selectSynth(&synthPopUp_);
    } else {
        synthPopUp_.selectItemWithTitle(kNone);
    }

    const auto& kbd = global.keyboardPort();
    // Unlike the synth, the keyboard has no match by model name.
    if (kbd && !kbd->isStale() && keyboardPopUp_.selectItemWithTitle(kbd->name()))
        selectKeyboard(nullptr);
    else
        keyboardPopUp_.selectItemWithTitle(kNone);
    changed();
}

void MidiTabPresenter::selectSynth(const MidiPopUp* sender) {
    RMIDI& midi = context_.instance<RMIDI>();
    const MidiPopUp::Item* item = synthPopUp_.selectedItem();
    std::shared_ptr<RMIDIEndpoint> ep = item ? item->endpoint : nullptr;
    RMIDISendPort& port = midi.portOut(kSynthPort);
    // An endpoint that is already connected is spared here, so choosing it again does not
    // interrupt it.
    detachOthers(port, ep.get());
    if (ep) ep->useOutPort(kSynthPort);
    // The sender is only tested for null; the item comes from the member menu. "None" stores a
    // null endpoint.
    if (sender)
        if (SynthPrefs* prefs = context_.instance<GlobalPrefs>().synthPrefs()) prefs->setSynthPort(ep);
}

void MidiTabPresenter::selectKeyboard(const MidiPopUp* sender) {
    RMIDI& midi = context_.instance<RMIDI>();
    const MidiPopUp::Item* item = keyboardPopUp_.selectedItem();
    std::shared_ptr<RMIDIEndpoint> ep = item ? item->endpoint : nullptr;
    RMIDIReceivePort& port = midi.portIn(kKeyboardPort);
    detachOthers(port, ep.get());
    if (ep) ep->useInPort(kKeyboardPort);
    if (sender) context_.instance<GlobalPrefs>().setKeyboardPort(ep);
}

void MidiTabPresenter::chooseSynthAtIndex(int index) {
    synthPopUp_.selectItemAtIndex(index);
    selectSynth(&synthPopUp_);
    changed();
}

void MidiTabPresenter::chooseKeyboardAtIndex(int index) {
    keyboardPopUp_.selectItemAtIndex(index);
    selectKeyboard(&keyboardPopUp_);
    changed();
}

void MidiTabPresenter::midiSwitch(bool on) {
    context_.settings().setBool(keys::midiOn, on);
    // The setting is written first, so it is already off when `stopPlay` goes out.
    if (!on) context_.notifications().post(notifications::stopPlay, this);
}

bool MidiTabPresenter::midiOn() const {
    return context_.settings().boolForKey(keys::midiOn);
}

void MidiTabPresenter::midiSetupChanged() {
    GlobalPrefs& global = context_.instance<GlobalPrefs>();
    // Both restores must precede `buildPopUps()`, which reads the stored endpoints and passes over
    // stale ones.
    global.restoreEndpoints();
    if (SynthPrefs* prefs = global.synthPrefs()) prefs->restoreEndpoints();
    buildPopUps();
}

void MidiTabPresenter::changed() {
    // Calling an empty `std::function` would throw, and no callback need be set.
    if (onChange_) onChange_();
}

} // namespace ondrelle
