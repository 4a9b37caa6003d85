#pragma once
#include <QWidget>

#include <memory>

class QProgressBar;
class QTableView;

namespace Ui {
class ImportBrowser;
}

namespace ondrelle {
class ODImportBrowser;
}

namespace ondrelle::gui {

class PresenterTableModel;

/// The import browser: the MIDNAM files of the device's model in the patch folder, the patch
/// name lists of the selected files with their destination banks, the scan's progress bar, and
/// Import. A view of ODImportBrowser, which it owns.
class ImportBrowserWindow final : public QWidget {
    Q_OBJECT
public:
    ImportBrowserWindow(std::unique_ptr<ODImportBrowser> presenter, QWidget* parent = nullptr);
    ~ImportBrowserWindow() override;

    [[nodiscard]] ODImportBrowser& presenter() { return *presenter_; }
    [[nodiscard]] QTableView* fileTable() const;
    [[nodiscard]] QTableView* listTable() const;
    [[nodiscard]] QProgressBar* progressBar() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();

    std::unique_ptr<Ui::ImportBrowser> ui_;
    std::unique_ptr<ODImportBrowser> presenter_;
    PresenterTableModel* files_;
    PresenterTableModel* lists_;
    bool rendering_ = false;
};

} // namespace ondrelle::gui
