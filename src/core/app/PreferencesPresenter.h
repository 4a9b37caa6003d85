#pragma once
#include "util/Settings.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class AppDelegate;
class Context;

/// The preferences panel: one check box per boolean setting, editing the setting directly, and the
/// three default patch folders with their choosers. The check boxes follow changes made elsewhere
/// (a save-format preset sets many at once).
class PreferencesPresenter {
public:
    struct Toggle {
        std::string key;
        std::string title;
    };

    PreferencesPresenter(Context& context, AppDelegate& app);
    ~PreferencesPresenter();
    PreferencesPresenter(const PreferencesPresenter&) = delete;
    PreferencesPresenter& operator=(const PreferencesPresenter&) = delete;

    /// The check boxes, in panel order.
    [[nodiscard]] static const std::vector<Toggle>& toggles();
    [[nodiscard]] bool isOn(std::string_view key) const;
    /// Stores the setting and writes the settings to disk.
    void setOn(std::string_view key, bool on);

    /// The folder fields: 0 Digital Performer, 1 Pro Tools, 2 Cubase.
    [[nodiscard]] std::string folder(int tag) const;
    [[nodiscard]] static std::string folderLabel(int tag);
    /// The folder chooser of that field.
    void chooseFolder(int tag);

    /// Called when a check box's setting changed (with its key), and with an empty key when the
    /// folder fields changed.
    void setChanged(std::function<void(const std::string& key)> fn) { changed_ = std::move(fn); }

private:
    Context& context_;
    AppDelegate& app_;
    std::vector<Settings::Observation> observations_;
    std::function<void(const std::string&)> changed_;
};

} // namespace ondrelle
