#pragma once
#include "ui/UserInterface.h"
#include "util/SettingsKeys.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrelle {

class Context;
class ODDeviceDocument;
class SetupWizardPresenter;

/// What the documents ask of the windows that show them. The GUI makes a main window per
/// document; tests record the calls.
class DocumentsViewPort {
public:
    virtual ~DocumentsViewPort() = default;
    /// Makes the document's main window when it has none, and brings it to the front.
    virtual void showDocumentWindow(ODDeviceDocument& document) = 0;
    /// The document closed: its windows go (before its device does).
    virtual void closeDocumentWindows(ODDeviceDocument& document) = 0;
    /// The title, the edited mark, the recovered mark or the database notice changed.
    virtual void documentChanged(ODDeviceDocument& document) = 0;
    /// The recent files changed.
    virtual void recentDocumentsChanged() {}
};

/// The application's documents and their workflow: New, Open (several files, the command line,
/// the recent files), the one report of what reading a file found, Save in place and Save As,
/// Revert, Close with its question and closing everything at Quit. It decides what the documents
/// ask of their windows (the front end's WindowPorts hand those requests to it); the windows
/// themselves are the view's.
class DocumentsPresenter final {
public:
    static constexpr std::string_view kRecentDocumentsKey = keys::recentDocuments;
    static constexpr int kMaxRecentDocuments = 10;

    DocumentsPresenter(Context& context, DocumentsViewPort& view);
    ~DocumentsPresenter();
    DocumentsPresenter(const DocumentsPresenter&) = delete;
    DocumentsPresenter& operator=(const DocumentsPresenter&) = delete;

    /// Device type files (.middev) open in their own editor, not as documents.
    void setOpenMiddevFile(std::function<void(const std::string& path)> fn) { openMiddev_ = std::move(fn); }

    // Commands.
    /// A new document through the setup assistant; nothing remains when it is cancelled.
    ODDeviceDocument* newDocument();
    /// The open panel (several files at once), starting in the folder of `front`'s file.
    std::vector<ODDeviceDocument*> openDocument(const ODDeviceDocument* front = nullptr);
    /// What the open panel shows: a filter per readable format and one for all of them.
    [[nodiscard]] PanelOptions openPanelOptions(const ODDeviceDocument* front) const;
    /// Opens each file; a file already open comes to the front. The documents opened.
    std::vector<ODDeviceDocument*> openFiles(const std::vector<std::string>& paths);
    /// Opens one file and reports once what reading it found (an error with its line and
    /// column, each repair). The document, or null when the file did not open.
    ODDeviceDocument* openFile(const std::string& path);
    /// Asks about unsaved changes; true when the document closed.
    bool closeDocument(ODDeviceDocument& document);
    /// Save (in place when the document has a file of a save format) and Save As.
    bool saveDocument(ODDeviceDocument& document);
    bool saveDocumentAs(ODDeviceDocument& document);
    /// Asks (when edited), then closes the document and opens its file again.
    void revertDocument(ODDeviceDocument& document);
    /// Closes every document, `front` first, asking about each edited one; false when the user
    /// kept one.
    bool closeAll(const ODDeviceDocument* front = nullptr);

    // State.
    [[nodiscard]] std::vector<ODDeviceDocument*> documents() const;
    /// The window title: the file's name, marked when the document was recovered.
    [[nodiscard]] static std::string titleOf(const ODDeviceDocument& document);
    [[nodiscard]] std::vector<std::string> recentDocuments() const;
    void clearRecentDocuments();

    // What the documents ask of the application: the front end's WindowPorts hand it on.
    void showSetupAssistant(ODDeviceDocument& document, const std::string& title);
    void showMainWindow(ODDeviceDocument& document);
    void documentClosed(ODDeviceDocument& document);
    void revertWithFileName(ODDeviceDocument& document, const std::string& path);

private:
    class CommandScope;
    struct Entry {
        std::unique_ptr<ODDeviceDocument> document;
        bool shown = false;
    };
    Entry* entryOf(const ODDeviceDocument& document);
    void addRecentDocument(const std::string& path);
    void reap();

    Context& context_;
    DocumentsViewPort& view_;
    std::vector<Entry> entries_;
    std::function<void(const std::string&)> openMiddev_;
    int depth_ = 0;
};

/// The one report of a file that read with errors or needed repairs: its message and text, or
/// nothing when there is nothing to say. `alerts` are those raised while reading (message, text).
struct ReadingReport {
    std::string message;
    std::string info;
};
[[nodiscard]] std::optional<ReadingReport>
readingReport(const std::string& fileName, bool readOk, const std::string& readerError,
              const std::vector<std::pair<std::string, std::string>>& alerts);

} // namespace ondrelle
