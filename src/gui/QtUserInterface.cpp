#include "QtUserInterface.h"

#include "QtStrings.h"
#include "util/Log.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <filesystem>

namespace ondrelle::gui {
namespace {

// A window that was just closed (and waits to be deleted) may still count as active: it is no
// parent for a dialog.
QWidget* parentWindow() {
    // The modal widget comes first: a dialog opened from within another one has to sit over that
    // one, not over the window it blocks.
    if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) return w;
    if (QWidget* w = QApplication::activeWindow(); w && w->isVisible()) return w;
    return nullptr;
}

// Message and informative text are shown literally, never as rich text.
void prepare(QMessageBox& box, const std::string& message, const std::string& info) {
    box.setWindowTitle(QStringLiteral("Ondrelle"));
    box.setTextFormat(Qt::PlainText);
    box.setText(q(message));
    box.setInformativeText(q(info));
    // setTextFormat on the box is for the main text, so the informative label is set by itself,
    // found by the name Qt gives it. Qt creates it only for a nonempty text, so this search must
    // follow setInformativeText.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

// The panel's message sits under the file view (the dialog has no place of its own for it).
void addRow(QFileDialog& dialog, QWidget* widget) {
    // rowCount() is one past the last row: a grid of 4 rows and 3 columns gets the widget in row
    // 4, across columns 0 to 2. A second call lands below the first.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(widget, grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

// The named filters first, then one for the extensions allowed; an empty extension (a file
// without one) adds no pattern of its own.
QStringList panelNameFilters(const PanelOptions& o) {
    QStringList out;
    for (const auto& f : o.filters) {
        QStringList patterns;
        for (const auto& p : f.patterns)
            patterns << q(p);
        out << q(f.name) + QStringLiteral(" (") + patterns.join(' ') + ')';
    }
    // Repeated extensions are listed once: "mid", "" and "mid" give "Supported files (*.mid)".
    QStringList patterns;
    for (const auto& t : o.fileTypes)
        if (!t.empty() && !patterns.contains(QStringLiteral("*.") + q(t)))
            patterns << QStringLiteral("*.") + q(t);
    if (!patterns.isEmpty()) out << QObject::tr("Supported files (%1)").arg(patterns.join(' '));
    // "All files" only joins other filters. With neither filters nor extensions the list stays
    // empty, and the callers then leave the dialog's own filter in place.
    if (!out.isEmpty()) out << QObject::tr("All files (*)");
    return out;
}

namespace {

// A default folder may not exist yet (a first start): open in the nearest folder above it.
QString nearestFolder(const std::string& path) {
    std::filesystem::path p(path);
    std::error_code ec;
    // If only /home/u exists, /home/u/a/b is shortened twice and gives /home/u. The root is its
    // own parent, which ends the loop, and a relative path may run down to an empty one. The error
    // code keeps an unreadable folder from throwing; it counts as missing.
    while (!p.empty() && !std::filesystem::is_directory(p, ec)) {
        const auto parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    return q(p.string());
}

std::optional<PanelResult> runDialog(QFileDialog& dialog, const PanelOptions& o, QComboBox* choices,
                                     QWidget* accessory = nullptr) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(o.title.empty() ? QStringLiteral("Ondrelle") : q(o.title));
    if (!o.directory.empty()) dialog.setDirectory(nearestFolder(o.directory));
    if (!o.prompt.empty()) dialog.setLabelText(QFileDialog::Accept, q(o.prompt));
    if (!o.message.empty()) {
        auto* label = new QLabel(q(o.message), &dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        addRow(dialog, label);
    }
    if (accessory)
        addRow(dialog, accessory);
    else if (choices)
        addRow(dialog, choices);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Room for the file list and the accessory's choices.
    centreOverParent(dialog, QSize(760, 480));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    PanelResult r;
    for (const QString& f : dialog.selectedFiles())
        r.paths.push_back(f.toStdString());
    if (r.paths.empty()) return std::nullopt;
    if (choices) r.choice = choices->currentIndex();
    return r;
}

} // namespace

void QtUserInterface::alert1(const std::string& message, const std::string& info) {
    QMessageBox box(parentWindow());
    prepare(box, message, info);
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
    centreOverParent(box);
    box.exec();
}

bool QtUserInterface::alert(const std::string& message, const std::string& info) {
    QMessageBox box(parentWindow());
    prepare(box, message, info);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    centreOverParent(box);
    return box.exec() == QMessageBox::Ok;
}

int QtUserInterface::choose(const std::string& message, const std::string& info,
                            const std::vector<std::string>& buttons) {
    QMessageBox box(parentWindow());
    prepare(box, message, info);
    box.setIcon(QMessageBox::Question);
    std::vector<QPushButton*> added;
    // Cancel is the answer of Escape and of closing the box.
    for (const auto& b : buttons)
        added.push_back(
            box.addButton(q(b), b == "Cancel" ? QMessageBox::RejectRole : QMessageBox::ActionRole));
    if (added.empty()) added.push_back(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(added.front());
    for (QPushButton* b : added)
        if (b->text() == QStringLiteral("Cancel")) box.setEscapeButton(b);
    centreOverParent(box);
    box.exec();
    for (std::size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i]) return static_cast<int>(i);
    return 0;
}

std::optional<PanelResult> QtUserInterface::openPanel(const PanelOptions& o) {
    QFileDialog dialog(parentWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(o.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (const QStringList filters = panelNameFilters(o); !filters.isEmpty()) dialog.setNameFilters(filters);
    return runDialog(dialog, o, nullptr);
}

std::optional<PanelResult> QtUserInterface::savePanel(const PanelOptions& o) {
    QFileDialog dialog(parentWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!o.fileName.empty()) dialog.selectFile(q(o.fileName));
    if (const QStringList filters = panelNameFilters(o); !filters.isEmpty()) dialog.setNameFilters(filters);
    QComboBox* choices = nullptr;
    QWidget* accessory = nullptr;
    if (!o.choices.empty() || !o.shortcuts.empty()) {
        accessory = new QWidget(&dialog);
        accessory->setObjectName(QStringLiteral("savePanelAccessory"));
        auto* row = new QHBoxLayout(accessory);
        row->setContentsMargins(0, 0, 0, 0);
        if (!o.choices.empty()) {
            choices = new QComboBox(accessory);
            choices->setObjectName(QStringLiteral("formatChoice"));
            for (const auto& c : o.choices)
                choices->addItem(q(c));
            // An index out of range falls back to the first format: with 3 choices, both -1 and 3
            // select 0. This runs before the handler is connected, so the preselection does not
            // call choiceChanged.
            choices->setCurrentIndex(o.choice >= 0 && o.choice < choices->count() ? o.choice : 0);
            auto* label = new QLabel(QObject::tr("Format:"), accessory);
            label->setBuddy(choices);
            row->addWidget(label);
            row->addWidget(choices, 1);
            if (o.choiceChanged)
                QObject::connect(choices, &QComboBox::currentIndexChanged, &dialog,
                                 [&dialog, fn = o.choiceChanged](int index) {
                                     if (index < 0) return;
                                     // The callback may answer with a new file name to suit the
                                     // format; an empty answer keeps the name as it is.
                                     const std::string name = fn(index);
                                     if (!name.empty()) dialog.selectFile(q(name));
                                 });
        }
        if (!o.shortcuts.empty()) {
            auto* folders = new QComboBox(accessory);
            folders->setObjectName(QStringLiteral("folderShortcut"));
            for (const auto& c : o.shortcuts)
                folders->addItem(q(c));
            folders->setPlaceholderText(QObject::tr("Default folder..."));
            // Adding items selects the first one, so the selection is cleared to show the
            // placeholder. The handler uses `activated`, which lets the user go to the same folder
            // again.
            folders->setCurrentIndex(-1);
            auto* label = new QLabel(QObject::tr("Go to:"), accessory);
            label->setBuddy(folders);
            row->addWidget(label);
            row->addWidget(folders, 1);
            if (o.shortcutChosen)
                QObject::connect(folders, &QComboBox::activated, &dialog,
                                 [&dialog, fn = o.shortcutChosen](int index) {
                                     if (index < 0) return;
                                     // The name typed so far stays when the folder changes.
                                     const QStringList typed = dialog.selectedFiles();
                                     // The typed name is read before this call and put back after
                                     // setDirectory, as a bare file name, because the full path
                                     // would lead back to the old folder.
                                     const std::string folder = fn(index);
                                     if (folder.empty()) return;
                                     dialog.setDirectory(q(folder));
                                     if (!typed.isEmpty())
                                         dialog.selectFile(QFileInfo(typed.front()).fileName());
                                 });
        }
    }
    return runDialog(dialog, o, choices, accessory);
}

std::optional<PanelResult> QtUserInterface::folderPanel(const PanelOptions& o) {
    QFileDialog dialog(parentWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    // No name filters are set here, as the panel lists folders only.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return runDialog(dialog, o, nullptr);
}

bool QtUserInterface::runSheet(SheetPresenter& sheet) {
    const auto it = sheetViews_.find(std::type_index(typeid(sheet)));
    if (it == sheetViews_.end()) {
        ODLog("No view for sheet " + sheet.sheetKind());
        return false;
    }
    return it->second(sheet, parentWindow());
}

void centreOverParent(QDialog& dialog, QSize atLeast) {
    // Qt leaves the place of a dialog over its parent to the window manager, and some (openbox
    // among them) put it in the screen's corner instead; a parent shown but not yet mapped (a file
    // opened at start-up, as the start window appears) reads as the corner too. So the dialog is
    // moved to the centre of the place its window was given, or of the screen.
    dialog.adjustSize();
    if (atLeast.isValid()) dialog.resize(dialog.size().expandedTo(atLeast));
    const QWidget* parent = dialog.parentWidget();
    const QWidget* window = parent ? parent->window() : nullptr;
    QRect over = window && window->isVisible() ? window->geometry() : QRect();
    if (over.isEmpty())
        if (const QScreen* screen = QGuiApplication::primaryScreen()) over = screen->availableGeometry();
    if (!over.isEmpty()) dialog.move(over.center() - dialog.rect().center());
}

bool execSheet(QDialog& dialog) {
    QWidget* parent = dialog.parentWidget();
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    centreOverParent(dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ondrelle::gui
