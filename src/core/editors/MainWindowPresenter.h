#pragma once
#include "editors/BankTabPresenter.h"
#include "editors/DeviceTabPresenter.h"
#include "midi/MidiTabPresenter.h"
#include "util/NotificationCenter.h"
#include "util/Settings.h"
#include "util/SettingsKeys.h"

#include <functional>
#include <memory>
#include <string>

namespace ondrelle {

class Context;
class ODSynth;

/// The presenter of a device's main window: the four tabs (banks, device, MIDI routing, note
/// lists), the save-format preset buttons, the audition player and the preview. It owns the
/// presenters of the bank, device and MIDI tabs; the note list tab is told when the user enters it.
class MainWindowPresenter {
public:
    /// Tab identifiers, which are also their indexes.
    enum Tab : int { kBankTab = 0, kDeviceTab = 1, kMidiTab = 2, kNoteListTab = 3 };
    static constexpr int kTabCount = 4;
    static constexpr const char* kFrameAutosaveName = "ODMW";

    struct View {
        std::function<void()> changed;      ///< selected tab or filter button changed
        std::function<void()> bringToFront; ///< make the window key and bring it to the front
    };

    /// `synth` is the document's device; it outlives the window.
    MainWindowPresenter(Context& context, ODSynth& synth);
    ~MainWindowPresenter();
    MainWindowPresenter(const MainWindowPresenter&) = delete;
    MainWindowPresenter& operator=(const MainWindowPresenter&) = delete;

    void setView(View view) { view_ = std::move(view); }
    /// The note list tab's `userEntering`.
    void setNoteListEntering(std::function<void()> fn) { noteListEntering_ = std::move(fn); }

    /// The device tab becomes the device's gui, the stored tab is selected, the filter button set,
    /// the window brought to the front and the document marked clean.
    void windowDidLoad();

    [[nodiscard]] ODSynth& synth() const { return synth_; }
    [[nodiscard]] BankTabPresenter& banksVC() { return banksVC_; }
    [[nodiscard]] DeviceTabPresenter& synthVC() { return synthVC_; }
    [[nodiscard]] MidiTabPresenter& midiVC() { return midiVC_; }

    [[nodiscard]] int selectedTab() const { return selectedTab_; }
    [[nodiscard]] bool filterBtnEnabled() const { return filterBtnEnabled_; }

    /// The window became main: its device becomes the active device.
    void windowDidBecomeMain();
    /// Closing the main window closes the document (which asks about unsaved changes).
    [[nodiscard]] bool windowShouldClose() const { return true; }
    /// The user selected a tab (identifiers outside 0-3 are ignored).
    void tabViewDidSelectTab(int identifier);
    void jumpToTab(int index);

    /// The preset buttons: the save format with its write options, applied again when the format
    /// is chosen already; the window says what was done.
    void setPTDefaults();
    void setDPDefaults();
    /// What the last preset button did, for the window's status line.
    [[nodiscard]] const std::string& presetMessage() const { return presetMessage_; }
    void audition();
    /// Checks the device, then shows the text of the current save format in the preview window.
    void preview();

private:
    void changed();
    void applyPreset(SaveFormat format, const char* name);
    void saveFormatChanged(const Value& value);

    Context& context_;
    ODSynth& synth_;
    BankTabPresenter banksVC_;
    DeviceTabPresenter synthVC_;
    MidiTabPresenter midiVC_;
    View view_;
    std::function<void()> noteListEntering_;
    int selectedTab_ = kBankTab;
    std::string presetMessage_;
    std::string title_;
    bool filterBtnEnabled_ = true;
    Settings::Observation saveFormatObserver_;
};

} // namespace ondrelle
