#pragma once
#include "editors/EditorPorts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace ondrelle::gui {

/// A window that the tabs open (import browser, exporter, middev editor, duplicates), as the
/// core's window ports see it. It forgets the window once Qt has deleted it.
class QtTabWindow final : public TabWindowPort {
public:
    explicit QtTabWindow(QWidget* window)
        : window_(window) {}
    void setTitle(const std::string& title) override {
        if (window_) window_->setWindowTitle(QString::fromStdString(title));
    }
    void bringToFront() override {
        if (!window_) return;
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    [[nodiscard]] QWidget* window() const { return window_; }

private:
    QPointer<QWidget> window_;
};

} // namespace ondrelle::gui
