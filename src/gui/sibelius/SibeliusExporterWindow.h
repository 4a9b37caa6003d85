#pragma once
#include <QWidget>

#include <memory>

namespace Ui {
class SibeliusExporter;
}

namespace ondrelle {
class ODSibeliusExporter;
struct ODSibeliusHeader;
class Settings;
} // namespace ondrelle

namespace ondrelle::gui {

/// The sound set exporter: the header values of the set and Export, which asks where to save it
/// (in the desktop folder, named after the device) and closes the window. A view of
/// ODSibeliusExporter, which it owns. The window keeps its frame ("ODSE").
class SibeliusExporterWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kFrameAutosaveName = "ODSE";

    SibeliusExporterWindow(std::unique_ptr<ODSibeliusExporter> presenter, Settings& settings,
                           QWidget* parent = nullptr);
    ~SibeliusExporterWindow() override;

    [[nodiscard]] ODSibeliusExporter& presenter() { return *presenter_; }
    /// The header as the controls show it now.
    [[nodiscard]] ODSibeliusHeader header() const;
    /// Export: writes the set through the save panel, then closes. True when a file was written.
    bool exportSet();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::SibeliusExporter> ui_;
    std::unique_ptr<ODSibeliusExporter> presenter_;
    Settings& settings_;
};

} // namespace ondrelle::gui
