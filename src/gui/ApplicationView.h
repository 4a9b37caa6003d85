#pragma once
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>

namespace ondrelle {
class Context;
}

namespace ondrelle::gui {

/// The application's own window, the start window: it carries the menu bar while no document is
/// open (Linux has no menu bar without a window) and offers New, Open and the recent files. It is
/// not a document window.
class ApplicationView final : public QMainWindow {
    Q_OBJECT
public:
    explicit ApplicationView(Context& context, QWidget* parent = nullptr);

    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* editMenu() const { return editMenu_; }
    QMenu* viewMenu() const { return viewMenu_; }
    QMenu* windowMenu() const { return windowMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }

    // File and application commands; the document controller connects New, Open..., Close and
    // Save and enables them.
    QAction* newAction() const { return new_; }
    QAction* openAction() const { return open_; }
    QAction* closeAction() const { return close_; }
    QAction* saveAction() const { return save_; }
    QAction* quitAction() const { return quit_; }
    QAction* preferencesAction() const { return preferences_; }
    QAction* aboutAction() const { return about_; }

    void setStatusText(const QString& text);
    /// The start window's list of recent files (full paths, newest first).
    void setRecentFiles(const QStringList& files);
    [[nodiscard]] QListWidget* recentList() const { return recent_; }

signals:
    /// A recent file was double-clicked or chosen with Enter.
    void recentFileActivated(const QString& path);

private:
    QMenu* fileMenu_;
    QMenu* editMenu_;
    QMenu* viewMenu_;
    QMenu* windowMenu_;
    QMenu* helpMenu_;
    QAction* new_;
    QAction* open_;
    QAction* close_;
    QAction* save_;
    QAction* quit_;
    QAction* preferences_;
    QAction* about_;
    QLabel* status_;
    QPushButton* startNew_;
    QPushButton* startOpen_;
    QListWidget* recent_;
};

} // namespace ondrelle::gui
