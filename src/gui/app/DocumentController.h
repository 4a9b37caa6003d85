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

namespace ondrelle {
class Context;
class AppDelegate;
class ODDeviceDocument;
class ODSetupWizard;
} // namespace ondrelle

namespace ondrelle::gui {

class ApplicationWindow;
class MainWindowView;
class PreviewWindow;

/// The application's documents: File New, Open (a panel, several files, the command line, the
/// recent files), Close with its question, Save, Revert and Quit. Each document keeps one main
/// window; the controller implements the document's window-factory and opener ports.
class DocumentController final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kRecentDocumentsKey = "OD_recentDocuments";
    static constexpr int kMaxRecentDocuments = 10;

    DocumentController(Context& context, ApplicationWindow& appWindow, QObject* parent = nullptr);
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
    /// Every save asks where and in which format. True when the file was written.
    bool saveDocument(ODDeviceDocument& document);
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
    [[nodiscard]] PreviewWindow& previewWindow();
    [[nodiscard]] QStringList recentDocuments() const;
    void clearRecentDocuments();
    [[nodiscard]] QMenu* recentMenu() const { return recentMenu_; }

private:
    class WindowFactory;
    class Opener;
    class WizardCaller;
    class CommandScope;
    struct Entry {
        std::unique_ptr<ODDeviceDocument> document;
        QPointer<MainWindowView> window;
    };

    Entry* entryOf(const ODDeviceDocument& document);
    const Entry* entryOf(const ODDeviceDocument& document) const;
    void showMainWindow(ODDeviceDocument& document);
    void documentClosed(ODDeviceDocument& document);
    void runAssistant(ODDeviceDocument& document, ODSetupWizard& wizard);
    void revertWithFileName(ODDeviceDocument& document, const std::string& path);
    void windowActivated(MainWindowView* window);
    void updateTitle(ODDeviceDocument& document);
    void updateActions();
    void rebuildRecentMenu();
    void rebuildWindowMenu();
    void addRecentDocument(const std::string& path);
    /// File > Export > Install for Ardour… (the Export submenu is made when missing).
    void addInstallForArdour();
    void reap();

    Context& context_;
    ApplicationWindow& appWindow_;
    std::vector<Entry> entries_;
    QPointer<MainWindowView> front_;
    std::unique_ptr<PreviewWindow> preview_;
    QMenu* recentMenu_ = nullptr;
    QAction* saveAs_ = nullptr;
    QAction* revert_ = nullptr;
    std::function<void()> showPreferences_;
    int depth_ = 0;
};

} // namespace ondrelle::gui
