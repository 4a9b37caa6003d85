/*
 * Looks for the user guide in a fixed order of places and shows its Markdown in a text browser
 * filling the window; the constructor takes the path as given and does no lookup itself.
 */
#include "app/HelpView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace ondrelle::gui {

QStringList HelpView::guideCandidates() {
    const QString bin = QCoreApplication::applicationDirPath();
    // cleanPath folds the ".." as text: a program in /opt/x/bin looks under
    // /opt/x/share/doc/ondrelle.
    return {QDir::cleanPath(bin + QStringLiteral("/../share/doc/ondrelle/user-guide.md")),
            QStringLiteral(OD_INSTALLED_DOC_DIR "/user-guide.md"),
            QStringLiteral(OD_SOURCE_DOC_DIR "/user-guide.md")};
}

QString HelpView::guidePath() {
    for (const QString& c : guideCandidates())
        if (QFileInfo::exists(c)) return c;
    return {};
}

HelpView::HelpView(const QString& guide, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("HelpView"));
    setWindowTitle(tr("Ondrelle Help"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("guide"));
    // Web links go to the desktop's browser; otherwise the view would try to load them itself.
    browser_->setOpenExternalLinks(true);
    // The pictures are found beside the guide.
    browser_->setSearchPaths({QFileInfo(guide).absolutePath()});
    browser_->setSource(QUrl::fromLocalFile(guide), QTextDocument::MarkdownResource);
    setCentralWidget(browser_);
    resize(760, 640);
}

} // namespace ondrelle::gui
