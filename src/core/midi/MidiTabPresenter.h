#pragma once
#include "util/NotificationCenter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

class Context;
class RMIDIEndpoint;

/// A pop-up menu's state: its items (a title and the endpoint it stands for; "None" has none)
/// and the selected one.
class MidiPopUp {
public:
    struct Item {
        std::string title;
        std::shared_ptr<RMIDIEndpoint> endpoint;
    };

    void removeAllItems();
    void addItem(std::string title, std::shared_ptr<RMIDIEndpoint> endpoint);
    void selectItemAtIndex(int index);
    /// Selects the first item with that title; false (selection unchanged) when none has it.
    bool selectItemWithTitle(const std::string& title);
    [[nodiscard]] const std::vector<Item>& items() const { return items_; }
    [[nodiscard]] int indexOfSelectedItem() const { return selected_; }
    [[nodiscard]] const Item* selectedItem() const;
    [[nodiscard]] std::vector<std::string> titles() const;

private:
    std::vector<Item> items_;
    int selected_ = -1;
};

/// The presenter of the MIDI routing tab: the synth and keyboard pop-ups and the MIDI switch.
class MidiTabPresenter {
public:
    explicit MidiTabPresenter(Context& context);
    ~MidiTabPresenter();
    MidiTabPresenter(const MidiTabPresenter&) = delete;
    MidiTabPresenter& operator=(const MidiTabPresenter&) = delete;

    /// The view was loaded: builds the menus.
    void viewDidLoad() { buildPopUps(); }

    [[nodiscard]] const MidiPopUp& synthPopUp() const { return synthPopUp_; }
    [[nodiscard]] const MidiPopUp& keyboardPopUp() const { return keyboardPopUp_; }

    /// Fills both menus from the current endpoints and selects (and attaches) the active
    /// device's synth port, else the destination named like its model (which becomes its synth
    /// port), else "None"; likewise the keyboard.
    void buildPopUps();
    /// Attaches the selected synth menu item to the output port "synth" ("None" detaches); with a
    /// sender (a user's choice) the choice is also stored in the active device's settings.
    void selectSynth(const MidiPopUp* sender);
    /// The same for the keyboard, the input port "kbd" and `GlobalPrefs`.
    void selectKeyboard(const MidiPopUp* sender);
    /// What the view calls when the user picks an item.
    void chooseSynthAtIndex(int index);
    void chooseKeyboardAtIndex(int index);

    /// The MIDI on/off control: its value is `OD_midiOn`; turning it off stops playback.
    void midiSwitch(bool on);
    [[nodiscard]] bool midiOn() const;
    /// Why the menus hold no ports and what to start; empty when there are ports.
    [[nodiscard]] std::string serviceNote() const;

    /// On "RMIDISetupChanged": finds the chosen endpoints again and rebuilds the menus.
    void midiSetupChanged();

    /// Called after the menus changed, so the view redraws.
    void setOnChange(std::function<void()> fn) { onChange_ = std::move(fn); }

private:
    void changed();
    Context& context_;
    MidiPopUp synthPopUp_;
    MidiPopUp keyboardPopUp_;
    std::function<void()> onChange_;
    NotificationCenter::Subscription setupChanged_;
};

} // namespace ondrelle
