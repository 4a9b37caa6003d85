#pragma once
#include <QWidget>

#include <memory>

namespace Ui {
class PreviewWindow;
}

namespace ondrelle {
class ODPreview;
class Settings;
} // namespace ondrelle

namespace ondrelle::gui {

/// The application's one preview window: a view of ODPreview (the text of the file a device would
/// be saved as). Closing it closes no document.
class PreviewWindow final : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(ODPreview& preview, Settings& settings, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    [[nodiscard]] QString text() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void changed();
    std::unique_ptr<Ui::PreviewWindow> ui_;
    ODPreview& preview_;
    Settings& settings_;
};

} // namespace ondrelle::gui
