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
} // namespace Ui

namespace ondrelle {
struct FormatterResult;
class NewBankSheetPresenter;
class MergeSheetPresenter;
class BankSelectSheetPresenter;
class CNSSheetPresenter;
class ReassignCSSheetPresenter;
} // namespace ondrelle

namespace ondrelle::gui {

class QtUserInterface;

/// A field's formatter: each proposed text goes to the sheet presenter, which accepts or refuses
/// it (a refused keystroke leaves the field as it was; its message is shown).
class PresenterValidator final : public QValidator {
    Q_OBJECT
public:
    using Check = std::function<FormatterResult(std::string_view)>;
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
    BankSheetDialog(NewBankSheetPresenter& sheet, MergeSheetPresenter* merge, QWidget* parent);
    ~BankSheetDialog() override;

private:
    void refresh();
    std::unique_ptr<Ui::BankSheet> ui_;
    NewBankSheetPresenter& sheet_;
    MergeSheetPresenter* merge_;
};

class BankSelectSheetDialog final : public QDialog {
    Q_OBJECT
public:
    BankSelectSheetDialog(BankSelectSheetPresenter& sheet, QWidget* parent);
    ~BankSelectSheetDialog() override;

private:
    void refresh();
    std::unique_ptr<Ui::BankSelectSheet> ui_;
    BankSelectSheetPresenter& sheet_;
};

class CNSSheetDialog final : public QDialog {
    Q_OBJECT
public:
    CNSSheetDialog(CNSSheetPresenter& sheet, QWidget* parent);
    ~CNSSheetDialog() override;

private:
    void refresh();
    std::unique_ptr<Ui::AddChSet> ui_;
    CNSSheetPresenter& sheet_;
};

class ReassignCSSheetDialog final : public QDialog {
    Q_OBJECT
public:
    ReassignCSSheetDialog(ReassignCSSheetPresenter& sheet, QWidget* parent);
    ~ReassignCSSheetDialog() override;

private:
    std::unique_ptr<Ui::ReassignCS> ui_;
    ReassignCSSheetPresenter& sheet_;
};

/// Registers the views of these sheets: each runs window-modal over `parent`, or over what
/// `fallbackParent` answers when the port gives none.
void registerSheetViews(QtUserInterface& ui, std::function<QWidget*()> fallbackParent);

} // namespace ondrelle::gui
