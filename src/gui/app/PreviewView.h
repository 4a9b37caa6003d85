#pragma once
#include <QWidget>

#include <memory>

namespace Ui {
class PreviewView;
}

namespace ondrelle {
class PreviewPresenter;
class Settings;
} // namespace ondrelle

namespace ondrelle::gui {

/// The application's one preview window: a view of PreviewPresenter (the text of the file a device would
/// be saved as). Closing it closes no document.
class PreviewView final : public QWidget {
    Q_OBJECT
public:
    PreviewView(PreviewPresenter& preview, Settings& settings, QWidget* parent = nullptr);
    ~PreviewView() override;

    [[nodiscard]] QString text() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void changed();
    std::unique_ptr<Ui::PreviewView> ui_;
    PreviewPresenter& preview_;
    Settings& settings_;
};

} // namespace ondrelle::gui
