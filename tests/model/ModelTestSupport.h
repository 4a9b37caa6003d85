#pragma once
#include "FakeMidiDevice.h"
#include "ModelBuilders.h"
#include "TestEnvironment.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ondrelle::test {

/// Records the model's notifications with their objects.
class NotificationLog {
public:
    explicit NotificationLog(NotificationCenter& nc) {
        for (const char* name : {"BanksUpdate", "ReloadBanks", "UpdateBanks", "ChannelSetUpdate",
                                 "noteListUpdate", "PatchlistUpdate"})
            subs_.push_back(nc.addObserver(
                name, [this](const Notification& n) { posts.emplace_back(n.name, n.object); }));
    }
    std::vector<std::pair<std::string, const void*>> posts;
    [[nodiscard]] std::size_t count(const std::string& name, const void* object) const {
        std::size_t n = 0;
        for (const auto& p : posts)
            if (p.first == name && p.second == object) ++n;
        return n;
    }
    [[nodiscard]] std::size_t count(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& p : posts)
            if (p.first == name) ++n;
        return n;
    }
    void clear() { posts.clear(); }

private:
    std::vector<NotificationCenter::Subscription> subs_;
};

/// A fresh context with one device, active and past its start-up, whose document records the
/// edit marks.
class ModelTest : public ::testing::Test {
protected:
    ModelTest() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        synth = std::make_unique<ODSynth>();
        synth->setDocument(&document);
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        synth->setStartingUp(false);
    }
    ~ModelTest() override { synth.reset(); }

    /// How many times the document was marked edited; resets the record.
    std::size_t takeEdits() { return test::takeEdits(document); }

    /// A channel name set on the given channels, added to the device (and current).
    ODChannelSetPtr addSet(const std::string& name, const std::string& channels) {
        auto set = std::make_shared<ODChannelSet>();
        set->setChannels(channels);
        set->setName(name);
        synth->addChannelNameSet(set);
        return set;
    }

    LogCapture quiet; // the model's diagnostic lines stay out of the test output
    fakes::TestContext ctx;
    fakes::FakeMidiDocument document;
    std::unique_ptr<ODSynth> synth;
};

} // namespace ondrelle::test
