#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;

#include "app/DocumentsPresenter.h"

namespace ondrelle {
class Context;
class ODDeviceDocument;
} // namespace ondrelle

namespace ondrelle::gui {

class ApplicationView;
class MainWindowView;
class PreviewView;

/// The Qt side of the documents: the File commands and the Open Recent and Window menus, and a
/// main window per document. The workflow (what opening, saving and closing ask and do) is the
/// DocumentsPresenter's; this class shows its documents.
class DocumentController final : public QObject, private DocumentsViewPort {
    Q_OBJECT
public:
    static constexpr std::string_view kRecentDocumentsKey = DocumentsPresenter::kRecentDocumentsKey;

    DocumentController(Context& context, ApplicationView& appWindow, QObject* parent = nullptr);
    ~DocumentController() override;

    /// What the main windows' preferences button shows (the MIDNAM write options).
    void setShowPreferences(std::function<void()> fn) { showPreferences_ = std::move(fn); }

    // Commands.
    void newDocument();
    /// The open panel (several files at once).
    void openDocument();
    /// Opens each file; a file already open comes to the front. The documents opened.
    std::vector<ODDeviceDocument*> openFiles(const std::vector<std::string>& paths);
    ODDeviceDocument* openFile(const std::string& path);
    /// Asks about unsaved changes; true when the document closed.
    bool closeDocument(ODDeviceDocument& document);
    /// Save writes the document's own file when it has one of a save format; Save As asks.
    bool saveDocument(ODDeviceDocument& document);
    bool saveDocumentAs(ODDeviceDocument& document);
    /// Asks (when edited), then closes the document and opens its file again.
    void revertDocument(ODDeviceDocument& document);
    /// Closes every document, asking about each edited one; false when the user cancelled.
    bool closeAll();
    /// Quit: closes every document first; stays when one of them was kept.
    void quit();

    // State.
    [[nodiscard]] std::vector<ODDeviceDocument*> documents() const;
    [[nodiscard]] MainWindowView* windowOf(const ODDeviceDocument& document) const;
    /// The document of the main window last in front, or null.
    [[nodiscard]] ODDeviceDocument* frontDocument() const;
    [[nodiscard]] QWidget* frontWindow() const;
    [[nodiscard]] PreviewView& previewWindow();
    [[nodiscard]] QStringList recentDocuments() const;
    void clearRecentDocuments();
    [[nodiscard]] QMenu* recentMenu() const { return recentMenu_; }
    [[nodiscard]] QAction* saveAsAction() const { return saveAs_; }
    /// The application has started: from now on the start window shows whenever no document is.
    void setStartWindowShown(bool shown) { startShown_ = shown; }
    [[nodiscard]] QAction* revertAction() const { return revert_; }
    [[nodiscard]] DocumentsPresenter& presenter() { return presenter_; }

private:
    // DocumentsViewPort.
    void showDocumentWindow(ODDeviceDocument& document) override;
    void closeDocumentWindows(ODDeviceDocument& document) override;
    void documentChanged(ODDeviceDocument& document) override;
    void recentDocumentsChanged() override { rebuildRecentMenu(); }

    void windowActivated(MainWindowView* window);
    void updateTitle(ODDeviceDocument& document);
    void updateActions();
    void rebuildRecentMenu();
    void rebuildWindowMenu();
    /// File > Export: one command per sequencer format, for the front document.
    void installExportMenu();
    /// File > Export > Install for Ardour…
    void addInstallForArdour();

    Context& context_;
    ApplicationView& appWindow_;
    DocumentsPresenter presenter_;
    std::vector<std::pair<ODDeviceDocument*, QPointer<MainWindowView>>> windows_;
    QPointer<MainWindowView> front_;
    std::unique_ptr<PreviewView> preview_;
    QMenu* recentMenu_ = nullptr;
    QAction* saveAs_ = nullptr;
    QAction* revert_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    std::function<void()> showPreferences_;
    bool startShown_ = false;
};

} // namespace ondrelle::gui
