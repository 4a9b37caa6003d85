/*
 * Stands in for the editors' tab windows, so tests can check which windows were asked for without
 * showing any. Once install has put a factory in EditorPorts, each maker goes through one private
 * helper that logs the request and hands out a recording window. The factory shares ownership of
 * those windows, so their call logs stay readable after the caller drops its pointer.
 */
#pragma once
#include "editors/EditorPorts.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle::fakes {

/// A tab window that records what it was asked.
class RecordingTabWindow final : public ODTabWindow {
public:
    std::vector<std::string> calls;
    void setTitle(const std::string& t) override { calls.push_back("setTitle " + t); }
    void makeKeyAndOrderFront() override { calls.push_back("makeKeyAndOrderFront"); }
};

/// Makes recording windows, keeps them as the document would and records every request.
class RecordingTabWindowFactory final : public ODTabWindowFactory {
public:
    struct Request {
        std::string kind;
        ODSynth* synth;
        std::vector<std::string> bankNames; ///< Sibelius export
        TableData params;                   ///< import browser
    };
    std::vector<Request> requests;
    std::vector<std::shared_ptr<RecordingTabWindow>> windows;
    // The onClose of the latest import browser, empty until one is requested; a test calls it to
    // act out the window closing.
    std::function<void()> closeImporter;

    std::shared_ptr<ODTabWindow> makeImportBrowser(ODSynth& synth, const TableData& params,
                                                   std::function<void()> onClose) override {
        closeImporter = std::move(onClose);
        return make({"import", &synth, {}, params});
    }
    std::shared_ptr<ODTabWindow> makeSibeliusExporter(ODSynth& synth, const ODBankArray& banks) override;
    std::shared_ptr<ODTabWindow> makeMiddevEditor(ODSynth& synth) override {
        return make({"middev", &synth, {}, {}});
    }
    std::shared_ptr<ODTabWindow> makeDuplicatesWindow(ODSynth& synth) override {
        return make({"duplicates", &synth, {}, {}});
    }

    /// Installs a new factory in the current context; the context owns it.
    static RecordingTabWindowFactory& install() {
        auto f = std::make_unique<RecordingTabWindowFactory>();
        // Taken before the move, which leaves f null.
        auto& ref = *f;
        EditorPorts::sharedInstance().setTabWindowFactory(std::move(f));
        return ref;
    }

private:
    // Adds one entry to each vector, so requests[i] describes the window in windows[i].
    std::shared_ptr<ODTabWindow> make(Request r) {
        requests.push_back(std::move(r));
        auto w = std::make_shared<RecordingTabWindow>();
        windows.push_back(w);
        return w;
    }
};

} // namespace ondrelle::fakes

#include "model/ODBank.h"

namespace ondrelle::fakes {
// Defined down here because name() needs the full ODBank type; inline lets several sources include
// this header.
inline std::shared_ptr<ODTabWindow>
RecordingTabWindowFactory::makeSibeliusExporter(ODSynth& synth, const ODBankArray& banks) {
    std::vector<std::string> names;
    for (const auto& b : banks)
        names.push_back(b->name());
    return make({"sibelius", &synth, names, {}});
}
} // namespace ondrelle::fakes
