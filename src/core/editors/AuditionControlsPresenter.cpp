/*
 * Keeps one window's audition controls in step with the values shared through GlobalPrefs. A
 * setter writes the shared value, updates its own copy, posts a notification with the owner as
 * object and then calls the changed callback. Other instances observe that notification and read
 * the value again from GlobalPrefs. Subscriptions start in the constructor, but the controls show
 * the current shared values only after load.
 */
#include "editors/AuditionControlsPresenter.h"

#include "midi/GlobalPrefs.h"
#include "midi/MIDIFilePlayer.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

#include <algorithm>
#include <cmath>

namespace ondrelle {

AuditionControlsPresenter::AuditionControlsPresenter(Context& context, const void* owner,
                                                     std::function<void()> changed)
    : context_(context)
    , owner_(owner)
    , changed_(std::move(changed)) {
    auto& nc = context_.notifications();
    subscriptions_.push_back(nc.addObserver(notifications::midiFileUpdate, [this](const Notification&) {
        buildMIDIFileNamePopUp();
        notify();
    }));
    subscriptions_.push_back(nc.addObserver(notifications::autoSwitchChanged, [this](const Notification& n) {
        // The owner's own post is skipped here, because setAuto has already updated the box and
        // reported the change.
        if (n.object == owner_) return;
        autoBox_ = context_.instance<GlobalPrefs>().auditionSwitch() != 0;
        notify();
    }));
    subscriptions_.push_back(nc.addObserver(notifications::tempoChanged, [this](const Notification& n) {
        if (n.object == owner_) return;
        showTempo();
        notify();
    }));
    subscriptions_.push_back(nc.addObserver(notifications::transposeChanged, [this](const Notification& n) {
        if (n.object == owner_) return;
        transposeSlider_ = context_.instance<GlobalPrefs>().transposition();
        notify();
    }));
    // Play and stop have no owner check, so this window's own posts also move its toggle, as when
    // a tempo change starts playback.
    subscriptions_.push_back(nc.addObserver(notifications::playMIDIFile, [this](const Notification&) {
        playOn_ = true;
        notify();
    }));
    subscriptions_.push_back(nc.addObserver(notifications::stopPlay, [this](const Notification&) {
        playOn_ = false;
        notify();
    }));
}

void AuditionControlsPresenter::load() {
    buildMIDIFileNamePopUp();
    auto& prefs = context_.instance<GlobalPrefs>();
    autoBox_ = prefs.auditionSwitch() != 0;
    showTempo();
    transposeSlider_ = prefs.transposition();
    playOn_ = context_.instance<MIDIFilePlayer>().isPlaying();
    notify();
}

void AuditionControlsPresenter::buildMIDIFileNamePopUp() {
    fileNames_ = context_.instance<MIDIFilePlayer>().midiFileNames();
    // The old index may point at another file in the new list, so the selection is found again by
    // name; it stays -1 when the setting is empty or names no listed file.
    selectedFile_ = -1;
    const std::string wanted = context_.settings().stringForKey(keys::auditionFile);
    if (wanted.empty()) return;
    for (std::size_t i = 0; i < fileNames_.size(); ++i)
        if (fileNames_[i] == wanted) {
            selectedFile_ = int(i);
            break;
        }
}

void AuditionControlsPresenter::showTempo() {
    const float tempo = context_.instance<GlobalPrefs>().tempo();
    // The slider holds the reciprocal of the tempo: tempo 2.0 shows as 0.5. A zero, negative or
    // non-finite tempo shows as 1.0, which avoids dividing by zero.
    tempoSlider_ = tempo > 0 && std::isfinite(tempo) ? 1.0 / double(tempo) : 1.0;
}

void AuditionControlsPresenter::selectMIDIFile(int index) {
    if (index < 0 || std::size_t(index) >= fileNames_.size()) return;
    // Stop is posted before the player switches to the new file.
    post(notifications::stopPlay);
    // A copy, so the name does not depend on the list, which a file update replaces.
    const std::string name = fileNames_[std::size_t(index)];
    selectedFile_ = index;
    context_.instance<MIDIFilePlayer>().activateFileNamed(name);
    notify();
}

void AuditionControlsPresenter::playMIDIFile(bool on) {
    if (!context_.settings().boolForKey(keys::midiOn)) {
        playOn_ = false;
        notify();
        return;
    }
    playOn_ = on;
    post(on ? "PlayMIDIFile" : "StopPlay");
    notify();
}

void AuditionControlsPresenter::setTempo(double v) {
    // Zero has no reciprocal, so it is dropped along with NaN and infinity, leaving the shared
    // tempo as it was.
    if (v == 0 || !std::isfinite(v)) return;
    context_.instance<GlobalPrefs>().setTempo(float(1.0 / v));
    tempoSlider_ = v;
    // Posted after the new tempo is stored, since observers read it from GlobalPrefs and not from
    // the notification.
    post(notifications::playMIDIFile);
    post(notifications::tempoChanged);
    notify();
}

void AuditionControlsPresenter::resetTempo() {
    context_.instance<GlobalPrefs>().setTempo(1.0f);
    tempoSlider_ = 1.0;
    post(notifications::playMIDIFile);
    post(notifications::tempoChanged);
    notify();
}

void AuditionControlsPresenter::setTranspose(double v) {
    // std::clamp would let NaN through, and converting NaN to int is undefined.
    if (!std::isfinite(v)) return;
    auto& prefs = context_.instance<GlobalPrefs>();
    // Clamping comes before the conversion so that a huge value cannot overflow int. The
    // conversion drops the fraction: 1.9 becomes 1 and -1.9 becomes -1.
    prefs.setTransposition(int(std::clamp(v, double(kTransposeMinimum), double(kTransposeMaximum))));
    transposeSlider_ = prefs.transposition();
    post(notifications::playMIDIFile);
    post(notifications::transposeChanged);
    notify();
}

void AuditionControlsPresenter::resetTranspose() {
    context_.instance<GlobalPrefs>().setTransposition(0);
    transposeSlider_ = 0;
    post(notifications::playMIDIFile);
    post(notifications::transposeChanged);
    notify();
}

void AuditionControlsPresenter::setAuto(bool on) {
    context_.instance<GlobalPrefs>().setAuditionSwitch(on ? 1 : 0);
    autoBox_ = on;
    // Playback is stopped whether the switch goes on or off.
    post(notifications::stopPlay);
    post(notifications::autoSwitchChanged);
    notify();
}

void AuditionControlsPresenter::post(std::string_view name) {
    context_.notifications().post(name, owner_);
}

void AuditionControlsPresenter::notify() {
    if (changed_) changed_();
}

} // namespace ondrelle
