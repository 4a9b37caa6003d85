#pragma once
#include <QCheckBox>
#include <QDialog>

#include <map>
#include <memory>
#include <string>

namespace Ui {
class PreferencesPanel;
}

namespace ondrelle {
class PreferencesPresenter;
}

namespace ondrelle::gui {

/// The preferences panel: a view of PreferencesPresenter.
class PreferencesPanel final : public QDialog {
    Q_OBJECT
public:
    PreferencesPanel(PreferencesPresenter& presenter, QWidget* parent = nullptr);
    ~PreferencesPanel() override;

    /// Centres the panel on its parent (or the screen) and brings it to the front.
    void showPrefs();
    [[nodiscard]] QCheckBox* checkBox(const std::string& key) const;

private:
    std::unique_ptr<Ui::PreferencesPanel> ui_;
    PreferencesPresenter& presenter_;
    std::map<std::string, QCheckBox*> boxes_;

    void refresh(const std::string& key);
    void refreshFolders();
};

} // namespace ondrelle::gui
