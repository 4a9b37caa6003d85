#pragma once
#include <QWidget>

#include <memory>

namespace Ui {
class PreviewWindow;
}

namespace ondrelle {
class ODPreview;
}

namespace ondrelle::gui {

/// The application's one preview window: a view of ODPreview (the text of the file a device would
/// be saved as). Closing it closes no document.
class PreviewWindow final : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(ODPreview& preview, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    [[nodiscard]] QString text() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void changed();
    std::unique_ptr<Ui::PreviewWindow> ui_;
    ODPreview& preview_;
};

} // namespace ondrelle::gui
