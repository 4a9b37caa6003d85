#pragma once
#include "util/Settings.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class AppDelegate;
class Context;

/// The preferences panel, in groups: Saving (the save format, whose choice applies its preset of
/// write options, and the write options), Folders (the default patch folders and the device
/// files), MIDI (output, backend, the connection tool) and Editing. The check boxes edit their
/// setting directly and follow changes made elsewhere (a preset sets many at once).
class PreferencesPresenter {
public:
    enum class Group { Saving, Folders, Midi, Editing };
    struct Toggle {
        std::string key;
        std::string title;
        Group group;
    };

    PreferencesPresenter(Context& context, AppDelegate& app);
    ~PreferencesPresenter();
    PreferencesPresenter(const PreferencesPresenter&) = delete;
    PreferencesPresenter& operator=(const PreferencesPresenter&) = delete;

    /// The groups' titles, in panel order.
    [[nodiscard]] static std::string groupTitle(Group group);
    /// The check boxes, in panel order.
    [[nodiscard]] static const std::vector<Toggle>& toggles();
    [[nodiscard]] bool isOn(std::string_view key) const;
    /// Stores the setting and writes the settings to disk.
    void setOn(std::string_view key, bool on);

    // Saving.
    /// The save formats, in the order of their numbers ("MIDNAM (Digital Performer)", ...).
    [[nodiscard]] static const std::vector<std::string>& saveFormats();
    [[nodiscard]] int saveFormat() const;
    /// Chooses the save format; a MIDNAM format applies its preset of write options, also when
    /// it was chosen already (the preset is applied again).
    void setSaveFormat(int format);
    /// What the preset of the save format does, for the line under the choice.
    [[nodiscard]] std::string presetNote() const;

    // Folders.
    /// The folder fields: 0 Digital Performer, 1 Pro Tools, 2 Cubase.
    [[nodiscard]] std::string folder(int tag) const;
    [[nodiscard]] static std::string folderLabel(int tag);
    /// The folder chooser of that field.
    void chooseFolder(int tag);

    // MIDI.
    /// The backends to choose from, as stored ("auto", "alsa", "jack", "virtual"), and their titles.
    [[nodiscard]] static const std::vector<std::pair<std::string, std::string>>& midiBackends();
    [[nodiscard]] std::string midiBackend() const;
    /// Takes effect at the next start (the MIDI service is connected once).
    void setMidiBackend(const std::string& backend);
    /// The program the MIDI Setup buttons start; empty for none.
    [[nodiscard]] std::string midiSetupTool() const;
    void setMidiSetupTool(const std::string& program);

    /// Called when a setting shown changed (with its key), and with an empty key when the folder
    /// fields changed.
    void setChanged(std::function<void(const std::string& key)> fn) { changed_ = std::move(fn); }

private:
    Context& context_;
    AppDelegate& app_;
    std::vector<Settings::Observation> observations_;
    std::function<void(const std::string&)> changed_;
};

} // namespace ondrelle
