/*
 * Two dialogs that pass the user's decision on to a presenter they refer to but do not own, so the
 * presenter must outlive the dialog. The buttons end in accept() or reject(), and the resulting
 * QDialog signals call the presenter, which lets Escape and closing take the same path as Cancel.
 * Ignoring a report is the exception: its button calls the presenter itself.
 */
#include "sheets/CheckAndModelSheets.h"

#include "ui_CheckSheetDialog.h"
#include "ui_MultiModelSheetDialog.h"

#include "app/ODErrorChecker.h"
#include "devicedb/MultiModelSheetPresenter.h"

#include <QSignalBlocker>

namespace ondrelle::gui {

CheckSheetDialog::CheckSheetDialog(CheckSheetPresenter& sheet, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::CheckSheetForm>())
    , sheet_(sheet) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("CheckSheetDialog"));
    // The report ends its lines with carriage returns.
    QString text = QString::fromStdString(sheet_.errMsg());
    // Pairs go first: replacing single returns first would turn "a\r\nb" into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    ui_->errText->setPlainText(text.trimmed());
    connect(ui_->ignoreButton, &QPushButton::clicked, this, [this] {
        // accept() does not emit rejected, so cancel() is not called after ignore().
        sheet_.ignore();
        accept();
    });
    connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(this, &QDialog::rejected, this, [this] { sheet_.cancel(); });
}

CheckSheetDialog::~CheckSheetDialog() = default;

MultiModelSheetDialog::MultiModelSheetDialog(MultiModelSheetPresenter& sheet, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::MultiModelSheetForm>())
    , sheet_(sheet) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("ODMultiModel"));
    {
        const QSignalBlocker block(ui_->modelPopup);
        for (const auto& m : sheet_.modelPopup())
            ui_->modelPopup->addItem(QString::fromStdString(m));
        // An index of -1 means no selection, for a list without models.
        ui_->modelPopup->setCurrentIndex(sheet_.modelPopup().empty() ? -1 : sheet_.selectedIndex());
    }
    // Connected after the filling, because adding the first item to an empty combo box moves its
    // index to 0, which would reach the sheet as a choice.
    connect(ui_->modelPopup, &QComboBox::currentIndexChanged, this,
            [this](int i) { sheet_.selectItemAtIndex(i); });
    connect(ui_->okButton, &QPushButton::clicked, this, [this] { accept(); });
    // Cancel, Escape and closing: the file is not opened.
    connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(this, &QDialog::accepted, this, [this] { sheet_.ok(); });
    connect(this, &QDialog::rejected, this, [this] { sheet_.cancel(); });
}

MultiModelSheetDialog::~MultiModelSheetDialog() = default;

} // namespace ondrelle::gui
