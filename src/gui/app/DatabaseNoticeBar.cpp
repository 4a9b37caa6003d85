/*
 * Builds a one-row bar of icon, message and three buttons and passes each click on as a signal of
 * its own, leaving it to the connected code to act on the answer and to show or hide the bar.
 */
#include "app/DatabaseNoticeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace ondrelle::gui {

DatabaseNoticeBar::DatabaseNoticeBar(QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("databaseNotice"));
    // The palette's highlight colours keep the bar readable on light and dark themes.
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::AlternateBase);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    auto* icon = new QLabel(this);
    // The size comes from the current style, so the icon matches the small icons used elsewhere on
    // the same desktop.
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
    row->addWidget(icon);
    text_ = new QLabel(tr("This device is not in the MIDI device database, so sequencers may not "
                          "find its patch names."),
                       this);
    text_->setObjectName(QStringLiteral("databaseNoticeText"));
    // Wrapping works together with the stretch factor of 1 given below: the text takes the spare
    // width, and in a narrow window it breaks into more lines.
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    add_ = new QPushButton(tr("Add It..."), this);
    add_->setObjectName(QStringLiteral("databaseNoticeAdd"));
    add_->setToolTip(tr("Locate the device's manufacturer and model in the device database, or "
                        "add them"));
    notNow_ = new QPushButton(tr("Not Now"), this);
    notNow_->setObjectName(QStringLiteral("databaseNoticeNotNow"));
    dontAsk_ = new QPushButton(tr("Don't Ask Again"), this);
    dontAsk_->setObjectName(QStringLiteral("databaseNoticeDontAsk"));
    dontAsk_->setToolTip(tr("No document asks any more (Preferences turn the question on again)"));
    for (QPushButton* b : {add_, notNow_, dontAsk_})
        row->addWidget(b);
    // Signal to signal: a click changes nothing in the bar itself, which stays visible until its
    // owner hides it.
    connect(add_, &QPushButton::clicked, this, &DatabaseNoticeBar::addRequested);
    connect(notNow_, &QPushButton::clicked, this, &DatabaseNoticeBar::notNowRequested);
    connect(dontAsk_, &QPushButton::clicked, this, &DatabaseNoticeBar::dontAskRequested);
}

} // namespace ondrelle::gui
