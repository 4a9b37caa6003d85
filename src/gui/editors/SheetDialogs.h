#pragma once
#include <QDialog>
#include <QValidator>

#include <functional>
#include <memory>
#include <string_view>

namespace Ui {
class BankSheet;
class BankSelectSheet;
class AddChSet;
class ReassignCS;
class CheckSheet;
} // namespace Ui

namespace ondrelle {
struct ODFormatterResult;
class ODNewBankSheet;
class ODMergeSheet;
class ODBankSelectSheet;
class ODCNSSheet;
class ODReassignCSSheet;
class ODCheckSheet;
class ODMultiModelSheet;
} // namespace ondrelle

namespace ondrelle::gui {

class QtUserInterface;

/// A field's formatter: each proposed text goes to the sheet presenter, which accepts or refuses
/// it (a refused keystroke leaves the field as it was; its message is shown).
class PresenterValidator final : public QValidator {
    Q_OBJECT
public:
    using Check = std::function<ODFormatterResult(std::string_view)>;
    PresenterValidator(Check check, std::function<void(const QString& error)> report, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    Check check_;
    std::function<void(const QString&)> report_;
};

/// The new bank and merge sheets (layout BankSheet).
class BankSheetDialog final : public QDialog {
    Q_OBJECT
public:
    /// `merge` is the merge sheet (with its replace choice) when given.
    BankSheetDialog(ODNewBankSheet& sheet, ODMergeSheet* merge, QWidget* parent);
    ~BankSheetDialog() override;

private:
    void refresh();
    std::unique_ptr<Ui::BankSheet> ui_;
    ODNewBankSheet& sheet_;
    ODMergeSheet* merge_;
};

class BankSelectSheetDialog final : public QDialog {
    Q_OBJECT
public:
    BankSelectSheetDialog(ODBankSelectSheet& sheet, QWidget* parent);
    ~BankSelectSheetDialog() override;

private:
    void refresh();
    std::unique_ptr<Ui::BankSelectSheet> ui_;
    ODBankSelectSheet& sheet_;
};

class CNSSheetDialog final : public QDialog {
    Q_OBJECT
public:
    CNSSheetDialog(ODCNSSheet& sheet, QWidget* parent);
    ~CNSSheetDialog() override;

private:
    void refresh();
    std::unique_ptr<Ui::AddChSet> ui_;
    ODCNSSheet& sheet_;
};

class ReassignSheetDialog final : public QDialog {
    Q_OBJECT
public:
    ReassignSheetDialog(ODReassignCSSheet& sheet, QWidget* parent);
    ~ReassignSheetDialog() override;

private:
    std::unique_ptr<Ui::ReassignCS> ui_;
    ODReassignCSSheet& sheet_;
};

/// The checker's report before a preview: stop and fix (the default) or go on.
class CheckSheetDialog final : public QDialog {
    Q_OBJECT
public:
    CheckSheetDialog(ODCheckSheet& sheet, QWidget* parent);
    ~CheckSheetDialog() override;

private:
    std::unique_ptr<Ui::CheckSheet> ui_;
    ODCheckSheet& sheet_;
};

/// Registers the views of these sheets: each runs window-modal over `parent`, or over what
/// `fallbackParent` answers when the port gives none.
void registerSheetViews(QtUserInterface& ui, std::function<QWidget*()> fallbackParent);

} // namespace ondrelle::gui
