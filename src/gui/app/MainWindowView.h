#pragma once
#include <QMainWindow>

#include <functional>
#include <memory>

class QTabWidget;
class QPushButton;

class QDockWidget;

namespace Ui {
class MainWindowView;
}

namespace ondrelle {
class Context;
class ODSynth;
class Settings;
class MainWindowPresenter;
} // namespace ondrelle

namespace ondrelle::gui {

class BankTabView;
class DatabaseNoticeBar;
class DeviceTabView;
class MidiTabView;

/// A device's main window: the bank, device, MIDI and note list tabs, the control name list
/// area, the save-format preset buttons, the audition player and the preview. A view of
/// MainWindowPresenter; the document controller owns it and tears it down before the device goes.
class MainWindowView final : public QMainWindow {
    Q_OBJECT
public:
    MainWindowView(Context& context, ODSynth& synth, QWidget* parent = nullptr);
    ~MainWindowView() override;

    [[nodiscard]] MainWindowPresenter* presenter() const { return presenter_.get(); }
    [[nodiscard]] QTabWidget* tabView() const;
    [[nodiscard]] BankTabView* bankTab() const { return bankTab_; }
    [[nodiscard]] DeviceTabView* deviceTab() const { return deviceTab_; }
    [[nodiscard]] MidiTabView* midiTab() const { return midiTab_; }
    /// Where the note list editor and the control name list editor go.
    [[nodiscard]] QWidget* noteListArea() const;
    [[nodiscard]] QWidget* controllerArea() const;
    [[nodiscard]] QPushButton* filterButton() const;
    /// The notice that the device database does not know the device (hidden unless shown).
    [[nodiscard]] DatabaseNoticeBar* databaseNotice() const { return databaseNotice_; }
    void setDatabaseNoticeShown(bool shown);
    /// The control names pane, a dock under the tabs (View > Control Names); null after teardown.
    void setControlNamesShown(bool shown);
    [[nodiscard]] bool controlNamesShown() const;
    [[nodiscard]] QDockWidget* controlNamesDock() const;

    /// The document's name and edited state, shown in the title the Qt way ("[*]").
    void setDocumentTitle(const QString& name, bool edited);
    /// Called by the preferences button (the MIDNAM write options).
    void setShowPreferences(std::function<void()> fn) { showPreferences_ = std::move(fn); }
    /// The document closed: the views and presenters go now (the device goes next), the window
    /// itself later.
    void teardown();
    /// Brings a tab to the front (0 banks, 1 device, 2 MIDI, 3 note lists).
    void showTab(int index);
    /// A close asked for by the controller: no question any more.
    void closeWithoutAsking();

signals:
    /// The user asked to close the window; the controller decides.
    void closeRequested();
    void activated();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void presenterChanged();
    /// The window's layout of its docks (the pane's height and side) into the settings.
    void saveDockLayout();

    std::unique_ptr<Ui::MainWindowView> ui_;
    Settings& settings_;
    std::unique_ptr<MainWindowPresenter> presenter_;
    BankTabView* bankTab_ = nullptr;
    DeviceTabView* deviceTab_ = nullptr;
    MidiTabView* midiTab_ = nullptr;
    DatabaseNoticeBar* databaseNotice_ = nullptr;
    std::function<void()> showPreferences_;
    bool closing_ = false;
    bool syncing_ = false;
};

} // namespace ondrelle::gui
