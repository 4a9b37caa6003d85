// Every real-world MIDNAM file of the corpus (when the corpus is beside the checkout) goes
// through reading, repair and writing under the Digital Performer preset, in process.
#include "TestEnvironment.h"
#include "app/DeviceInfo.h"
#include "app/OpenDevice.h"
#include "app/SaveFormatPresets.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

using namespace ondrelle;
namespace fs = std::filesystem;

namespace {

// The alerts the reading and repair of a file may show; anything else is a fault.
bool isExpectedAlert(const std::string& message) {
    auto endsWith = [&](const std::string& tail) {
        return message.size() >= tail.size() &&
               message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith(" contains XML errors") || endsWith("\" has no ChannelSet") ||
           endsWith("\" does not belong to a mode") || message == "\rNo channel set to put the new bankinto";
}

// What must survive a conversion: identity, modes with their channels, the channel name sets and
// their banks (names, bank selects, patches with their names, numbers, programs and note lists),
// the patch lists banks use, note and control name lists. Bank initialization is left out (the
// preset drops bank SysEx), and so are lists no bank uses (they are not written).
Value kept(const Value& info) {
    Value::Dict out;
    for (const char* k : {"manufacturer", "model", "modes", "noteLists", "controlLists"})
        out[k] = *info.find(k);
    Value::Array used;
    for (const auto& l : info.find("patchLists")->asArray())
        if (!l.find("orphan")->toBool()) used.push_back(l);
    out["patchLists"] = std::move(used);
    Value::Array sets;
    for (const auto& set : info.find("channelNameSets")->asArray()) {
        Value::Dict s;
        for (const char* k : {"name", "channels", "mode", "noteList"})
            s[k] = *set.find(k);
        Value::Array banks;
        for (const auto& b : set.find("banks")->asArray()) {
            Value::Dict bank;
            for (const char* k :
                 {"name", "msb", "lsb", "patches", "rom", "patchList", "collection", "patchNames"})
                bank[k] = *b.find(k);
            banks.emplace_back(std::move(bank));
        }
        s["banks"] = std::move(banks);
        sets.emplace_back(std::move(s));
    }
    out["channelNameSets"] = std::move(sets);
    return out;
}

// Why a written document may be invalid against the DTD by the writing rules: no device element
// other than MasterDeviceNames with a mode, a channel name set without banks, an empty note list.
std::string invalidByDesign(ODSynth& synth, const std::string& text) {
    if (synth.midnamFlavor() != 2) return "flavour " + std::to_string(synth.midnamFlavor());
    if (text.find("<CustomDeviceMode ") == std::string::npos) return "no mode with channel name sets";
    for (const auto& set : synth.channelSets())
        if (set->banks().empty()) return "channel name set without banks";
    for (const auto& list : synth.noteLists())
        if (list->notesCount() == 0) return "empty note list";
    return {};
}

} // namespace

TEST(MidnamConformance, CorpusConvertsStablyWithoutLoss) {
    const fs::path corpus = fs::path(OD_CORPUS_DIR) / "midnam";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(corpus))
        if (e.path().extension() == ".midnam") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    fakes::TestContext ctx;
    applySaveFormatPreset(ctx.settings(), 0);
    const fs::path out = ctx.home() / "converted";
    const fs::path stripped = ctx.home() / "for-xmllint";
    fs::create_directories(out);
    fs::create_directories(stripped);

    std::size_t flavour2 = 0;
    std::map<std::string, std::string> byDesign;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        ctx.ui().alerts.clear();
        OpenedDevice in = openDeviceFile(Context::current(), file);
        ASSERT_TRUE(in.synth) << in.error;
        EXPECT_TRUE(in.ok) << in.error;
        for (const auto& a : ctx.ui().alerts)
            EXPECT_TRUE(isExpectedAlert(a.message)) << a.message << " / " << a.info;
        const std::string first = midnam::XMLdescription(*in.synth, 0, midnamWriteOptions(*in.synth));
        const Value before = deviceInfo(*in.synth, in.format, true);
        const bool isFlavour2 = in.synth->midnamFlavor() == 2;
        flavour2 += isFlavour2;
        if (auto why = invalidByDesign(*in.synth, first); !why.empty()) byDesign[name] = why;
        in.synth.reset();
        ASSERT_TRUE(writeFileAtomically(out / name, first));

        OpenedDevice back = openDeviceFile(Context::current(), out / name);
        ASSERT_TRUE(back.synth);
        EXPECT_TRUE(back.ok) << back.error;
        EXPECT_EQ(midnam::XMLdescription(*back.synth, 0, midnamWriteOptions(*back.synth)), first)
            << "a second conversion differs";
        if (isFlavour2) {
            const Value after = kept(deviceInfo(*back.synth, back.format, true));
            const Value expected = kept(before);
            if (!(after == expected)) {
                EXPECT_EQ(toJson(after), toJson(expected)); // the JSON shows where
            }
        }
        back.synth.reset();

        // The written DOCTYPE has an empty system identifier, which xmllint would resolve to the
        // document itself; the copy it checks goes without the DOCTYPE line and is validated
        // against the DTD given on its command line.
        std::string copy = first;
        const auto doctype = copy.find("<!DOCTYPE");
        if (doctype != std::string::npos) copy.erase(doctype, copy.find('\n', doctype) + 1 - doctype);
        ASSERT_TRUE(writeFileAtomically(stripped / name, copy));
    }
    std::cout << "[ corpus   ] " << files.size() << " files, " << flavour2 << " read as flavour 2\n";
    RecordProperty("flavour2", static_cast<int>(flavour2));

    const fs::path dtd = fs::path(OD_CORPUS_DIR) / "dtd" / "MIDINameDocument10.dtd";
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0 || !fs::exists(dtd)) {
        std::cout << "[ corpus   ] xmllint or the DTD is missing; DTD validity not counted\n";
        return;
    }
    const fs::path log = ctx.home() / "xmllint.log";
    const std::string command = "cd '" + stripped.string() + "' && xmllint --nonet --noout --dtdvalid '" +
                                dtd.string() + "' *.midnam > '" + log.string() + "' 2>&1";
    (void)std::system(command.c_str());
    std::ifstream in(log);
    std::set<std::string> invalid;
    for (std::string line; std::getline(in, line);) {
        const std::string prefix = "Document ";
        const auto end = line.find(" does not validate");
        if (line.rfind(prefix, 0) == 0 && end != std::string::npos)
            invalid.insert(line.substr(prefix.size(), end - prefix.size()));
    }
    const std::size_t valid = files.size() - invalid.size();
    std::cout << "[ corpus   ] DTD valid: " << valid << " of " << files.size() << " converted files\n";
    RecordProperty("dtdValid", static_cast<int>(valid));
    for (const auto& name : invalid)
        EXPECT_TRUE(byDesign.count(name))
            << name << " is invalid against the DTD without a reason in the writing rules";
}
