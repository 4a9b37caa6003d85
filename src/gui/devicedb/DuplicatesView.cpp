/*
 * Shows the duplicate records of the device database in a window and turns a selected row into a
 * call of the presenter. The table model reads its rows from the presenter, which in turn acts
 * through the Actions handed to the constructor, such as those of desktopActions(). The window's
 * geometry is read from the settings on construction and written back on close, both under
 * kFrameKey.
 */
#include "devicedb/DuplicatesView.h"

#include "ui_DuplicatesView.h"

#include "devicedb/DuplicatesTableModel.h"
#include "ui/Context.h"
#include "util/Log.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ondrelle::gui {

namespace {
const std::string kFrameKey = std::string("frame ") + DuplicatesPresenter::frameName();

// The desktop's text editor: the default application of plain text, started directly (no shell).
bool startTextEditor(const QString& path) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gtk-launch"));
    if (xdgMime.isEmpty() || launcher.isEmpty()) return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    // Blocks the caller for at most 3000 ms; a query that cannot start also ends here, since
    // waitForFinished() then returns false.
    if (!query.waitForFinished(3000) || query.exitCode() != 0) return false;
    QString app = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    // The answer names a desktop entry, with its line end trimmed off. An entry with this
    // program's own name in it, in upper or lower case, counts as no editor.
    if (app.isEmpty() || app.contains(QStringLiteral("ondrelle"), Qt::CaseInsensitive)) return false;
    return QProcess::startDetached(launcher, {app, path});
}
} // namespace

bool openInTextEditor(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (startTextEditor(file)) return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

DuplicatesPresenter::Actions DuplicatesView::desktopActions() {
    DuplicatesPresenter::Actions a;
    a.copyToPasteboard = [](const std::string& path) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(path));
    };
    a.openInTextEditor = [](const std::string& path) {
        if (!openInTextEditor(path)) ODLog("Could not open " + path + " in a text editor");
    };
    return a;
}

DuplicatesView::DuplicatesView(Context& context, DuplicatesPresenter::Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , context_(context)
    , ui_(std::make_unique<Ui::DuplicatesForm>())
    , presenter_(context.instance<ODDeviceDB>(), std::move(actions)) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("DuplicatesView"));
    setWindowTitle(QString::fromUtf8(DuplicatesPresenter::title()));
    model_ = new DuplicatesTableModel(presenter_, this);
    ui_->dupTable->setModel(model_);
    ui_->dupTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui_->dupTable->verticalHeader()->hide();
    // A row chosen by the user, not the current index a view sets when it takes the focus.
    connect(ui_->dupTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // Clearing the selection emits the signal too, with nothing newly selected, and
                // front() of an empty list would be undefined. When several cells are added at
                // once, the row of the first index counts.
                if (!selected.isEmpty())
                    presenter_.selectRow(static_cast<std::size_t>(selected.indexes().front().row()));
            });
    const std::string frame = context_.settings().stringForKey(kFrameKey);
    // restoreGeometry() returns false for bytes it cannot read, so an unusable stored frame ends
    // in the same 720 by 300 as a missing one.
    if (frame.empty() || !restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(frame))))
        resize(720, 300);
}

// Defined here because the unique_ptr needs the complete Ui::DuplicatesForm to delete it, and the
// header only declares that type.
DuplicatesView::~DuplicatesView() = default;

void DuplicatesView::closeEvent(QCloseEvent* event) {
    // saveGeometry() gives binary data; Base64 makes it text that fits a string setting, and the
    // constructor decodes it again.
    context_.settings().setString(kFrameKey, saveGeometry().toBase64().toStdString());
    event->accept();
}

} // namespace ondrelle::gui
