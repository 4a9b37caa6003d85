#pragma once
#include <QFrame>

class QLabel;
class QPushButton;

namespace ondrelle::gui {

/// The notice at the top of a main window whose device the MIDI device database does not know.
/// It asks nothing before the document opens; its buttons run the assistant, hide the notice, or
/// turn the question off.
class DatabaseNoticeBar final : public QFrame {
    Q_OBJECT
public:
    explicit DatabaseNoticeBar(QWidget* parent = nullptr);

    [[nodiscard]] QPushButton* addButton() const { return add_; }
    [[nodiscard]] QPushButton* notNowButton() const { return notNow_; }
    [[nodiscard]] QPushButton* dontAskButton() const { return dontAsk_; }

signals:
    void addRequested();
    void notNowRequested();
    void dontAskRequested();

private:
    QLabel* text_;
    QPushButton* add_;
    QPushButton* notNow_;
    QPushButton* dontAsk_;
};

} // namespace ondrelle::gui
