#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <map>
#include <memory>
#include <string>

namespace Ui {
class PreferencesDialog;
}

namespace ondrelle {
class PreferencesPresenter;
}

namespace ondrelle::gui {

/// The preferences panel: a view of PreferencesPresenter, a tab per group.
class PreferencesDialog final : public QDialog {
    Q_OBJECT
public:
    PreferencesDialog(PreferencesPresenter& presenter, QWidget* parent = nullptr);
    ~PreferencesDialog() override;

    /// Centres the panel on its parent (or the screen) and brings it to the front.
    void showPrefs();
    [[nodiscard]] QCheckBox* checkBox(const std::string& key) const;
    [[nodiscard]] QTabWidget* groups() const { return tabs_; }
    [[nodiscard]] QComboBox* saveFormatChoice() const { return saveFormat_; }
    [[nodiscard]] QComboBox* midiBackendChoice() const { return backend_; }
    [[nodiscard]] QLineEdit* midiSetupToolField() const { return setupTool_; }
    [[nodiscard]] QLabel* presetNote() const { return presetNote_; }

private:
    std::unique_ptr<Ui::PreferencesDialog> ui_;
    PreferencesPresenter& presenter_;
    std::map<std::string, QCheckBox*> boxes_;
    QTabWidget* tabs_ = nullptr;
    QComboBox* saveFormat_ = nullptr;
    QComboBox* backend_ = nullptr;
    QLineEdit* setupTool_ = nullptr;
    QLabel* presetNote_ = nullptr;

    void refresh(const std::string& key);
    void refreshFolders();
    void refreshChoices();
};

} // namespace ondrelle::gui
