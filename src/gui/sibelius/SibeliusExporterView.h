#pragma once
#include <QWidget>

#include <memory>

namespace Ui {
class SibeliusExporter;
}

namespace ondrelle {
class SibeliusExporterPresenter;
struct ODSibeliusHeader;
class Settings;
} // namespace ondrelle

namespace ondrelle::gui {

/// The sound set exporter: the header values of the set and Export, which asks where to save it
/// (in the desktop folder, named after the device) and closes the window. A view of
/// SibeliusExporterPresenter, which it owns. The window keeps its frame ("ODSE").
class SibeliusExporterView final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kFrameAutosaveName = "ODSE";

    SibeliusExporterView(std::unique_ptr<SibeliusExporterPresenter> presenter, Settings& settings,
                         QWidget* parent = nullptr);
    ~SibeliusExporterView() override;

    [[nodiscard]] SibeliusExporterPresenter& presenter() { return *presenter_; }
    /// The header as the controls show it now.
    [[nodiscard]] ODSibeliusHeader header() const;
    /// Export: writes the set through the save panel, then closes. True when a file was written.
    bool exportSet();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::SibeliusExporter> ui_;
    std::unique_ptr<SibeliusExporterPresenter> presenter_;
    Settings& settings_;
};

} // namespace ondrelle::gui
