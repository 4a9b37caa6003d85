#pragma once
#include <QDialog>

#include <memory>

namespace Ui {
class CheckSheetForm;
class MultiModelSheetForm;
} // namespace Ui

namespace ondrelle {
class CheckSheetPresenter;
class MultiModelSheetPresenter;
} // namespace ondrelle

namespace ondrelle::gui {

/// The checker's report over the main window: stop and fix (the default, also Escape and
/// closing) or ignore the problems and go on.
class CheckSheetDialog final : public QDialog {
    Q_OBJECT
public:
    CheckSheetDialog(CheckSheetPresenter& sheet, QWidget* parent = nullptr);
    ~CheckSheetDialog() override;

private:
    std::unique_ptr<Ui::CheckSheetForm> ui_;
    CheckSheetPresenter& sheet_;
};

/// The choice of one model of a file that names several. OK reads that model; Cancel, Escape
/// and closing the window leave the file unopened.
class MultiModelSheetDialog final : public QDialog {
    Q_OBJECT
public:
    MultiModelSheetDialog(MultiModelSheetPresenter& sheet, QWidget* parent = nullptr);
    ~MultiModelSheetDialog() override;

private:
    std::unique_ptr<Ui::MultiModelSheetForm> ui_;
    MultiModelSheetPresenter& sheet_;
};

} // namespace ondrelle::gui
