#pragma once
#include <memory>
#include <string>

namespace ondrelle {

class Context;
class ODDeviceDocument;

/// Makes and shows the windows a device document decides on. The GUI implements it with its
/// views; without one (the command-line tool) the decisions are taken and no window appears.
class ODDocumentWindowFactory {
public:
    virtual ~ODDocumentWindowFactory() = default;
    /// The setup assistant for a new device, titled `title`; it answers through
    /// `setNewSynthData` of the document.
    virtual void showSetupAssistant(ODDeviceDocument& document, const std::string& title) = 0;
    /// The main window of the document's device.
    virtual void showMainWindow(ODDeviceDocument& document) = 0;
    /// Closes the application's main window (before a document is opened afresh).
    virtual void closeMainWindow() = 0;
    /// The document closed: its windows go.
    virtual void documentClosed(ODDeviceDocument& document) = 0;
};

/// The application side of the documents: closing one and opening a file in its place.
class ODDocumentOpener {
public:
    virtual ~ODDocumentOpener() = default;
    /// Closes the document and opens the file (revert, or another file chosen instead).
    virtual void revertWithFileName(ODDeviceDocument& document, const std::string& path) = 0;
};

/// The document's ports, one per context.
class ODDocumentPorts {
public:
    explicit ODDocumentPorts(Context&) {}
    [[nodiscard]] static ODDocumentPorts& sharedInstance();

    void setWindowFactory(std::unique_ptr<ODDocumentWindowFactory> f) { windowFactory_ = std::move(f); }
    void setOpener(std::unique_ptr<ODDocumentOpener> o) { opener_ = std::move(o); }
    [[nodiscard]] ODDocumentWindowFactory* windowFactory() const { return windowFactory_.get(); }
    [[nodiscard]] ODDocumentOpener* opener() const { return opener_.get(); }

    /// The save format of the save in progress.
    int saveFormat = 0;

private:
    std::unique_ptr<ODDocumentWindowFactory> windowFactory_;
    std::unique_ptr<ODDocumentOpener> opener_;
};

} // namespace ondrelle
