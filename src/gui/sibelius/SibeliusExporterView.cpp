/*
 * Shows the header values of a sound set, starting from the defaults of ODSibeliusHeader, and
 * passes them to the presenter on Export. The controls hold the only copy of the values: header()
 * reads them afresh each time, so a field added to the header needs a line both in the constructor
 * and there. Every way of closing ends in closeEvent, which saves the window frame that the
 * constructor restores.
 */
#include "sibelius/SibeliusExporterView.h"

#include "app/FrameAutosave.h"
#include "ui_SibeliusExporterView.h"

#include "formats/sibelius/SibeliusExporterPresenter.h"

#include <QCloseEvent>

namespace ondrelle::gui {

SibeliusExporterView::SibeliusExporterView(std::unique_ptr<SibeliusExporterPresenter> presenter,
                                           Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui_(std::make_unique<Ui::SibeliusExporter>())
    , presenter_(std::move(presenter))
    , settings_(settings) {
    ui_->setupUi(this);
    // The controls start from the exporter's defaults.
    const ODSibeliusHeader defaults;
    ui_->countFrom0->setChecked(defaults.programsCountFrom0);
    // The two buttons mirror one flag, so header() needs to read only the first.
    ui_->countFrom1->setChecked(!defaults.programsCountFrom0);
    ui_->velCurve->setCurrentIndex(defaults.velocityCurve);
    ui_->pan->setValue(defaults.pan);
    ui_->reverb->setValue(defaults.reverb);
    ui_->sustOff->setValue(defaults.sustainOff);
    ui_->sustOn->setValue(defaults.sustainOn);
    ui_->sustPedal->setValue(defaults.sustainPedal);
    ui_->summary->setText(tr("%1 programs in %2 banks; the set is saved as \"%3\".")
                              .arg(presenter_->sibPrograms().size())
                              .arg(presenter_->sibGroups().size())
                              .arg(QString::fromStdString(presenter_->proposedFileName())));
    connect(ui_->exportButton, &QPushButton::clicked, this, [this] { exportSet(); });
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QWidget::close);
    // Comes after setupUi, which would otherwise replace the restored frame with the size from the
    // form.
    restoreFrame(*this, settings_, kFrameAutosaveName);
}

SibeliusExporterView::~SibeliusExporterView() = default;

ODSibeliusHeader SibeliusExporterView::header() const {
    ODSibeliusHeader h;
    h.programsCountFrom0 = ui_->countFrom0->isChecked();
    h.velocityCurve = ui_->velCurve->currentIndex();
    h.pan = ui_->pan->value();
    h.reverb = ui_->reverb->value();
    h.sustainOff = ui_->sustOff->value();
    h.sustainOn = ui_->sustOn->value();
    h.sustainPedal = ui_->sustPedal->value();
    return h;
}

bool SibeliusExporterView::exportSet() {
    const bool written = presenter_->exportSet(header());
    // Closes whether or not a file was written, so a cancelled or failed export also ends the
    // window. The result is kept in a local and nothing of the view is used after close().
    close();
    return written;
}

void SibeliusExporterView::closeEvent(QCloseEvent* event) {
    saveFrame(*this, settings_, kFrameAutosaveName);
    event->accept();
}

} // namespace ondrelle::gui
