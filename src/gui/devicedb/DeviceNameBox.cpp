#include "devicedb/DeviceNameBox.h"

#include "devicedb/ODComboCell.h"

#include <QComboBox>
#include <QLineEdit>

namespace ondrelle::gui {

ComboCompletion::ComboCompletion(QComboBox* combo)
    : QObject(combo)
    , combo_(combo) {
    // Our completion stands in for the box's own.
    combo_->setCompleter(nullptr);
    if (QLineEdit* edit = combo_->lineEdit())
        connect(edit, &QLineEdit::textEdited, this, &ComboCompletion::textEdited);
}

void ComboCompletion::textEdited(const QString& text) {
    QLineEdit* edit = combo_->lineEdit();
    // Deleting (the text shrank, or only lost its completed tail) completes nothing.
    const bool deleting = text.size() <= previous_.size() && previous_.startsWith(text);
    previous_ = text;
    if (deleting || text.isEmpty() || edit->cursorPosition() != text.size()) return;
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(combo_->count()));
    for (int i = 0; i < combo_->count(); ++i)
        items.push_back(combo_->itemText(i).toStdString());
    const auto completion = ODComboCell::completedString(text.toStdString(), &items);
    if (!completion || completion->empty()) return;
    const QString full = QString::fromStdString(*completion);
    if (full.size() <= text.size()) return;
    // The item's own spelling is shown (names must match exactly); the completed tail is
    // selected. Listeners connected after this one read the box's text and see the completion.
    edit->setText(full);
    edit->setSelection(static_cast<int>(text.size()), static_cast<int>(full.size() - text.size()));
}

NameFormatterValidator::NameFormatterValidator(std::function<void(const QString&)> report, QObject* parent)
    : QValidator(parent)
    , report_(std::move(report)) {}

QValidator::State NameFormatterValidator::validate(QString& input, int&) const {
    const auto refusal = formatter_.isPartialStringValid(input.toStdString());
    if (report_) report_(refusal ? QString::fromStdString(*refusal) : QString());
    return refusal ? Invalid : Acceptable;
}

} // namespace ondrelle::gui
