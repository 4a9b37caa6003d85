#pragma once
#include "devicedb/ODSetupFormatter.h"

#include <QObject>
#include <QValidator>

#include <functional>

class QComboBox;

namespace ondrelle::gui {

/// Completes what is typed into an editable combo box from its own items, the way the
/// application's combo boxes complete (ODComboCell): the rest of the first item that begins with
/// the typed text is added and selected, so typing on replaces it.
class ComboCompletion final : public QObject {
    Q_OBJECT
public:
    explicit ComboCompletion(QComboBox* combo);

private:
    void textEdited(const QString& text);
    QComboBox* combo_;
    QString previous_;
};

/// The name formatter on a text field: each proposed text is checked by ODSetupFormatter; a
/// refused one leaves the field as it was and its message goes to `report` (an empty message
/// when the text is accepted).
class NameFormatterValidator final : public QValidator {
    Q_OBJECT
public:
    NameFormatterValidator(std::function<void(const QString&)> report, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    ODSetupFormatter formatter_;
    std::function<void(const QString&)> report_;
};

} // namespace ondrelle::gui
