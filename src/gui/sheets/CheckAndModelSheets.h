#pragma once
#include <QDialog>

#include <memory>

namespace Ui {
class ODCheckSheetForm;
class ODMultiModelForm;
} // namespace Ui

namespace ondrelle {
class ODCheckSheet;
class ODMultiModelSheet;
} // namespace ondrelle

namespace ondrelle::gui {

/// The checker's report over the main window: stop and fix (the default, also Escape and
/// closing) or ignore the problems and go on.
class ODCheckSheetDialog final : public QDialog {
    Q_OBJECT
public:
    ODCheckSheetDialog(ODCheckSheet& sheet, QWidget* parent = nullptr);
    ~ODCheckSheetDialog() override;

private:
    std::unique_ptr<Ui::ODCheckSheetForm> ui_;
    ODCheckSheet& sheet_;
};

/// The choice of one model of a file that names several. OK reads that model; Cancel, Escape
/// and closing the window leave the file unopened.
class ODMultiModelDialog final : public QDialog {
    Q_OBJECT
public:
    ODMultiModelDialog(ODMultiModelSheet& sheet, QWidget* parent = nullptr);
    ~ODMultiModelDialog() override;

private:
    std::unique_ptr<Ui::ODMultiModelForm> ui_;
    ODMultiModelSheet& sheet_;
};

} // namespace ondrelle::gui
