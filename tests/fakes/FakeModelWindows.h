#pragma once
#include "model/ModelPorts.h"
#include "model/ODPatchList.h"

#include <memory>
#include <string>
#include <vector>

namespace ondrelle::fakes {

/// A patch list editor window that records what the list asks of it.
class RecordingPatchListWindow final : public ODPatchListWindow {
public:
    std::vector<std::string> calls;
    bool visible = true;
    void reload() override { calls.push_back("reload"); }
    void makeKeyAndOrderFront() override { calls.push_back("makeKeyAndOrderFront"); }
    [[nodiscard]] bool isVisible() const override { return visible; }
};

class RecordingFinderWindow final : public ODFinderWindow {
public:
    std::vector<std::string> calls;
    void setTitle(const std::string& t) override { calls.push_back("setTitle " + t); }
    void makeKeyAndOrderFront() override { calls.push_back("makeKeyAndOrderFront"); }
};

/// Makes recording windows and keeps them, as a document keeps its windows; records every request.
class RecordingWindowFactory final : public ODWindowFactory {
public:
    struct PatchListRequest {
        ODPatchList* list;
        ODBank* bank;
        int channel;
    };
    std::vector<PatchListRequest> patchListRequests;
    std::vector<std::shared_ptr<RecordingPatchListWindow>> patchListWindows;
    std::vector<ODSynth*> finderRequests;
    std::vector<std::shared_ptr<RecordingFinderWindow>> finderWindows;

    std::shared_ptr<ODPatchListWindow> makePatchListWindow(const ODPatchListPtr& list, const ODBankPtr& bank,
                                                           int channel) override {
        patchListRequests.push_back({list.get(), bank.get(), channel});
        auto w = std::make_shared<RecordingPatchListWindow>();
        patchListWindows.push_back(w);
        return w;
    }
    std::shared_ptr<ODFinderWindow> makeFinderWindow(ODSynth& synth) override {
        finderRequests.push_back(&synth);
        auto w = std::make_shared<RecordingFinderWindow>();
        finderWindows.push_back(w);
        return w;
    }

    /// Installs a new factory in the current context; returns it (the context owns it).
    static RecordingWindowFactory& install() {
        auto f = std::make_unique<RecordingWindowFactory>();
        auto& ref = *f;
        ModelPorts::sharedInstance().setWindowFactory(std::move(f));
        return ref;
    }
};

/// A checker that answers from a queue and records the devices it was run on.
class ScriptedChecker final : public ODConsistencyChecker {
public:
    std::vector<ODSynth*> runs;
    bool answer = false;
    bool containsProblems(ODSynth& synth) override {
        runs.push_back(&synth);
        return answer;
    }
    static ScriptedChecker& install() {
        auto c = std::make_unique<ScriptedChecker>();
        auto& ref = *c;
        ModelPorts::sharedInstance().setConsistencyChecker(std::move(c));
        return ref;
    }
};

} // namespace ondrelle::fakes
