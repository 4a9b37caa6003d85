#pragma once
#include <QMainWindow>
#include <QString>

class QTextBrowser;

namespace ondrelle::gui {

/// The user guide (Markdown with its pictures), read in a window of its own.
class HelpView final : public QMainWindow {
    Q_OBJECT
public:
    /// Where the guide is looked for: installed beside the program, else in the source tree.
    [[nodiscard]] static QStringList guideCandidates();
    /// The first candidate that exists; empty when none does.
    [[nodiscard]] static QString guidePath();

    explicit HelpView(const QString& guide, QWidget* parent = nullptr);
    [[nodiscard]] QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

} // namespace ondrelle::gui
