/*
 * A top-level window that shows the presenter's title and text in a fixed-width font. The
 * constructor restores the saved frame and registers changed() as the presenter's change callback,
 * which refills the window and brings it forward while the presenter is visible. Closing tells the
 * presenter first, then stores the frame.
 */
#include "app/PreviewView.h"

#include "app/FrameAutosave.h"
#include "editors/PreviewPresenter.h"
#include "ui_PreviewView.h"

#include <QCloseEvent>
#include <QFontDatabase>

namespace ondrelle::gui {

PreviewView::PreviewView(PreviewPresenter& preview, Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui_(std::make_unique<Ui::PreviewView>())
    , preview_(preview)
    , settings_(settings) {
    ui_->setupUi(this);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    ui_->previewText->setFont(font);
    ui_->previewText->setTabStopDistance(4 * ui_->previewText->fontMetrics().horizontalAdvance(QChar(' ')));
    restoreFrame(*this, settings_, PreviewPresenter::kFrameAutosaveName);
    preview_.setOnChange([this] { changed(); });
}

PreviewView::~PreviewView() {
    // The callback captures this, and the presenter is only held by reference, so it must let go
    // of the callback before the view is gone.
    preview_.setOnChange({});
}

QString PreviewView::text() const {
    return ui_->previewText->toPlainText();
}

void PreviewView::changed() {
    setWindowTitle(QString::fromStdString(preview_.title()));
    // Cubase and FreeMIDI texts end their lines in carriage returns.
    QString text = QString::fromStdString(preview_.text());
    // Pairs go first: with single returns replaced first, "a\r\nb" would become "a\n\nb" and gain
    // an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    ui_->previewText->clear();
    ui_->previewText->setPlainText(text);
    if (preview_.visible()) {
        show();
        raise();
        activateWindow();
    }
}

void PreviewView::closeEvent(QCloseEvent* event) {
    preview_.close();
    saveFrame(*this, settings_, PreviewPresenter::kFrameAutosaveName);
    event->accept();
}

} // namespace ondrelle::gui
