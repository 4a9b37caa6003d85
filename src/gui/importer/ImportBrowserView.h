#pragma once
#include <QWidget>

#include <memory>

class QProgressBar;
class QTableView;

namespace Ui {
class ImportBrowser;
}

namespace ondrelle {
class ImportBrowserPresenter;
}

namespace ondrelle::gui {

class PresenterTableModel;

/// The import browser: the MIDNAM files of the device's model in the patch folder, the patch
/// name lists of the selected files with their destination banks, the scan's progress bar, and
/// Import. A view of ImportBrowserPresenter, which it owns.
class ImportBrowserView final : public QWidget {
    Q_OBJECT
public:
    ImportBrowserView(std::unique_ptr<ImportBrowserPresenter> presenter, QWidget* parent = nullptr);
    ~ImportBrowserView() override;

    [[nodiscard]] ImportBrowserPresenter& presenter() { return *presenter_; }
    [[nodiscard]] QTableView* fileTable() const;
    [[nodiscard]] QTableView* listTable() const;
    [[nodiscard]] QProgressBar* progressBar() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();

    std::unique_ptr<Ui::ImportBrowser> ui_;
    std::unique_ptr<ImportBrowserPresenter> presenter_;
    PresenterTableModel* files_;
    PresenterTableModel* lists_;
    bool rendering_ = false;
};

} // namespace ondrelle::gui
