// Real files whose banks use lists named unlike any bank (when the corpus is beside the checkout):
// a bank named like such a list, added, renamed or deleted, leaves every other bank's patches as
// they were in the file written afterwards.
#include "EditorTestSupport.h"
#include "app/OpenDevice.h"
#include "midnam/MidnamReader.h"

#include <filesystem>
#include <map>
#include <set>

namespace ondrelle::test {
namespace {

namespace fs = std::filesystem;

using Snapshot = std::map<std::string, std::vector<std::string>>; // bank name -> "program name"

Snapshot snapshot(const ODSynth& synth) {
    Snapshot out;
    for (const auto& b : synth.allBanks()) {
        auto& patches = out[b->name()];
        for (const auto& p : b->patches())
            patches.push_back(std::to_string(p->patchNum()) + " " + std::string(p->name()));
    }
    return out;
}

std::unique_ptr<ODSynth> readText(const std::string& text) {
    auto synth = std::make_unique<ODSynth>();
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
    parseMidnamData(*synth, text, MidnamReader::Options{}, "written.midnam");
    synth->postProcessFile(true);
    synth->setStartingUp(false);
    return synth;
}

/// What the banks hold once the device is written and read back.
Snapshot afterSaving(ODSynth& synth) {
    Snapshot s = snapshot(*readText(midnam::XMLdescription(synth, 0, midnamWriteOptions(synth))));
    Context::current().instance<GlobalPrefs>().setActiveSynth(&synth); // the device edited is active again
    return s;
}

void expectOthersKept(const Snapshot& before, const Snapshot& after, const std::set<std::string>& changed,
                      const std::string& what) {
    for (const auto& [name, patches] : before) {
        if (changed.count(name)) continue;
        auto it = after.find(name);
        if (it == after.end()) {
            ADD_FAILURE() << what << ": bank " << name << " is gone";
            continue;
        }
        EXPECT_EQ(it->second, patches) << what << ": bank " << name;
    }
}

TEST(RegistryCorpus, BanksNamedLikeAnotherBanksListLeaveItsPatchesAlone) {
    const fs::path corpus = fs::path(OD_CORPUS_DIR);
    if (!fs::is_directory(corpus / "midnam")) GTEST_SKIP() << "no corpus";
    fakes::TestContext ctx;
    LogCapture quiet;
    std::vector<fs::path> files;
    for (const char* sub : {"midnam", "midnam-extra"})
        for (const auto& e : fs::directory_iterator(corpus / sub))
            if (e.path().extension() == ".midnam") files.push_back(e.path());
    std::sort(files.begin(), files.end());

    int tried = 0;
    for (const auto& f : files) {
        auto synth = std::make_unique<ODSynth>();
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        if (!parseMidnamFile(*synth, f, MidnamReader::Options{})) continue;
        synth->postProcessFile(true);
        synth->setStartingUp(false);
        // A list a bank uses whose name no bank has.
        std::string listName;
        ODBankPtr user;
        for (const auto& b : synth->allBanks())
            if (const auto& l = b->patchList();
                l && synth->bankNameIsUnique(l->name()) && !l->name().empty()) {
                listName = l->name();
                user = b;
                break;
            }
        if (listName.empty() || synth->countOfChannelSets() == 0) continue;
        ++tried;
        const std::string file = f.filename().string();
        const Snapshot baseline = afterSaving(*synth);

        synth->setCurrentChannelSetFromBank(user);
        auto added = synth->newBankNamedFromPatchArray(listName, {patch("Added", 0, 0, 0)});
        expectOthersKept(baseline, afterSaving(*synth), {listName}, file + " new bank " + listName);

        synth->deletePatchBank(added);
        synth->updateAllBanks();
        expectOthersKept(baseline, afterSaving(*synth), {}, file + " deleted bank " + listName);

        // Another bank (with a list of its own) renamed to the list's name.
        for (const auto& b : synth->allBanks()) {
            if (b == user || !b->patchList() || b->patchList() == user->patchList() || b->sharesPatchlist())
                continue;
            const std::string old = b->name();
            b->setName(listName);
            expectOthersKept(baseline, afterSaving(*synth), {old, listName}, file + " renamed " + old);
            break;
        }
    }
    EXPECT_GT(tried, 50); // 82 files of the corpus have such a list
}

} // namespace
} // namespace ondrelle::test
