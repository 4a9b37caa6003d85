#pragma once
#include "ModelBuilders.h"
#include "TestEnvironment.h"
#include "midi/GlobalPrefs.h"
#include "model/MIDIBlock.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace ondrelle::test {

/// A fresh context with a new device that is active and starting up, as while a file is read.
class FormatsTest : public ::testing::Test {
protected:
    FormatsTest() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        synth = newSynth();
    }
    ~FormatsTest() override { synth.reset(); }

    std::unique_ptr<ODSynth> newSynth() {
        auto s = std::make_unique<ODSynth>();
        Context::current().instance<GlobalPrefs>().setActiveSynth(s.get());
        return s;
    }

    /// Writes the bytes to a file below the temporary home (folders made as needed).
    std::filesystem::path writeFile(const std::string& relative, const std::string& bytes) {
        const auto path = ctx.home() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    /// Adds a mode with one channel name set on the channels; both current.
    ODChannelSetPtr addModeAndSet(ODSynth& s, const std::string& modeName, const std::string& setName,
                                  const std::string& channels) {
        auto mode = std::make_shared<ODMode>();
        mode->setName(modeName);
        mode->setModeNum(std::int32_t(s.countOfModes()) + 1);
        s.addObjectToModes(mode);
        auto set = std::make_shared<ODChannelSet>();
        set->setName(setName);
        set->setChannels(channels);
        set->setMode(mode);
        s.addChannelNameSet(set);
        mode->addChannelsFromSet(set);
        return set;
    }

    static ODPatchPtr makePatch(const std::string& name, int program, int msb, int lsb) {
        return patch(name, msb, lsb, program);
    }

    fakes::TestContext ctx;
    std::unique_ptr<ODSynth> synth;
};

/// A text listing of what the formats carry (modes, sets, banks, patches, drum notes), for
/// comparing devices across a round trip.
inline std::string summary(ODSynth& s, bool withModes = true) {
    std::string out;
    if (withModes)
        for (const auto& m : s.modes()) {
            out += "mode " + m->name() + "\n";
            for (const auto& set : m->channelNameSets())
                out += " set " + set->name() + " [" + set->channelsString() + "]\n";
        }
    for (const auto& b : s.allBanks()) {
        if (b->patches().empty()) continue;
        out += "bank " + b->name() + "\n";
        for (const auto& p : b->patches()) {
            out += "  " + std::string(p->name()) + " " + std::to_string(p->patchNum()) + " " +
                   std::to_string(p->bankSelect().bs0()) + "/" + std::to_string(p->bankSelect().bs32());
            if (auto l = p->noteList()) {
                out += " notes " + l->name() + ":";
                auto notes = l->notes();
                std::stable_sort(notes.begin(), notes.end(),
                                 [](const auto& a, const auto& b) { return a->midiNote() < b->midiNote(); });
                for (const auto& n : notes)
                    out += " " + std::to_string(n->midiNote()) + "=" + n->name();
            }
            out += "\n";
        }
    }
    return out;
}

/// OD_CORPUS_DIR/<sub> when it exists.
inline std::filesystem::path corpusDir(const std::string& sub) {
    return std::filesystem::path(OD_CORPUS_DIR) / sub;
}

} // namespace ondrelle::test
