#pragma once
#include "app/ODDeviceDocument.h"
#include "app/ODDocumentPorts.h"

#include <string>
#include <vector>

namespace ondrelle::fakes {

/// Records the windows documents ask for, as "kind: title" lines.
class RecordingDocumentWindows final : public ODDocumentWindowFactory {
public:
    explicit RecordingDocumentWindows(std::vector<std::string>& log)
        : log_(log) {}
    void showSetupAssistant(ODDeviceDocument&, const std::string& title) override {
        log_.push_back("assistant: " + title);
    }
    void showMainWindow(ODDeviceDocument&) override { log_.push_back("main window"); }
    void closeMainWindow() override { log_.push_back("close main window"); }
    void documentClosed(ODDeviceDocument&) override { log_.push_back("closed"); }

private:
    std::vector<std::string>& log_;
};

/// Records the files the application is asked to open in a document's place.
class RecordingDocumentOpener final : public ODDocumentOpener {
public:
    explicit RecordingDocumentOpener(std::vector<std::string>& log)
        : log_(log) {}
    void revertWithFileName(ODDeviceDocument&, const std::string& path) override {
        log_.push_back("revert: " + path);
    }

private:
    std::vector<std::string>& log_;
};

} // namespace ondrelle::fakes
