// A file whose bank uses a list named unlike any bank: what the bank tab and the model do with a
// bank named like that list, seen in the MIDNAM file written afterwards and read back.
#include "EditorTestSupport.h"
#include "app/OpenDevice.h"
#include "editors/BankTabPresenter.h"
#include "editors/NewBankSheetPresenter.h"
#include "midnam/MidnamReader.h"

#include <functional>
#include <regex>
#include <set>

namespace ondrelle::test {
namespace {

// Bank "Pianos" uses a list called "Factory", while no bank has that name; "Strings" is the plain
// case, whose list is named like the bank. Both sit in the single set "Main", with bank selects
// 0/0 and 0/1, so set index 0 is the one the tests pick.
const char* const kPianosOnFactory = R"(<?xml version="1.0" encoding="UTF-8"?>
<MIDINameDocument>
  <MasterDeviceNames>
    <Manufacturer>Acme</Manufacturer>
    <Model>X1</Model>
    <CustomDeviceMode Name="Mode">
      <ChannelNameSetAssignments><ChannelNameSetAssign Channel="1" NameSet="Main"/></ChannelNameSetAssignments>
    </CustomDeviceMode>
    <ChannelNameSet Name="Main">
      <AvailableForChannels><AvailableChannel Channel="1" Available="true"/></AvailableForChannels>
      <PatchBank Name="Pianos">
        <MIDICommands><ControlChange Control="0" Value="0"/><ControlChange Control="32" Value="0"/></MIDICommands>
        <UsesPatchNameList Name="Factory"/>
      </PatchBank>
      <PatchBank Name="Strings">
        <MIDICommands><ControlChange Control="0" Value="0"/><ControlChange Control="32" Value="1"/></MIDICommands>
        <UsesPatchNameList Name="Strings"/>
      </PatchBank>
    </ChannelNameSet>
    <PatchNameList Name="Factory">
      <Patch Number="1" Name="Grand" ProgramChange="0"/>
      <Patch Number="2" Name="Upright" ProgramChange="1"/>
    </PatchNameList>
    <PatchNameList Name="Strings">
      <Patch Number="1" Name="Violins" ProgramChange="0"/>
    </PatchNameList>
  </MasterDeviceNames>
</MIDINameDocument>
)";

// The synth is made active before the parse and leaves its starting-up state only after
// post-processing. A failed parse is recorded by EXPECT_TRUE but a synth is still returned. The
// caller owns it; the preferences get a raw pointer, which the next call replaces with the newer
// synth.
std::unique_ptr<ODSynth> readDevice(const std::string& text) {
    auto synth = std::make_unique<ODSynth>();
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
    EXPECT_TRUE(parseMidnamData(*synth, text, MidnamReader::Options{}, "test.midnam"));
    synth->postProcessFile(true);
    synth->setStartingUp(false);
    return synth;
}

// Gives the first bank with that name in the order of allBanks(), or null. Callers that use the
// result directly rely on the bank being there.
ODBankPtr bankNamed(const ODSynth& synth, const std::string& name) {
    for (const auto& b : synth.allBanks())
        if (b->name() == name) return b;
    return nullptr;
}

/// Every UsesPatchNameList of the text names a PatchNameList written in it.
void expectReferencesResolve(const std::string& text) {
    // The opening "<" keeps the second pattern from matching inside a UsesPatchNameList tag, so a
    // reference cannot pass as its own definition. Both patterns need Name to be the first
    // attribute.
    static const std::regex uses(R"re(<UsesPatchNameList Name="([^"]*)")re");
    static const std::regex lists(R"re(<PatchNameList Name="([^"]*)")re");
    // List names are collected over the whole text first, because a reference may stand before its
    // list, as it does in the fixture.
    std::set<std::string> written;
    for (std::sregex_iterator it(text.begin(), text.end(), lists), end; it != end; ++it)
        written.insert((*it)[1]);
    std::size_t references = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), uses), end; it != end; ++it, ++references)
        EXPECT_TRUE(written.count((*it)[1])) << "dangling UsesPatchNameList " << (*it)[1];
    // Without a minimum the check would pass on a text where the pattern matched nothing. Every
    // case leaves at least two banks, hence two references.
    EXPECT_GE(references, 2u);
}

TEST(RegistryFiles, PianosKeepsItsPatchesWhateverBankIsNamedLikeItsList) {
    fakes::TestContext ctx;
    LogCapture quiet;
    struct Case {
        const char* what;
        std::function<void(ODSynth&)> edit;
        std::vector<std::string> banksAfter;
    };
    // Each edit brings a bank named "Factory" into play by another route, and banksAfter is the
    // exact order of names expected once the text is read back.
    const Case cases[] = {
        {"new bank",
         [](ODSynth& s) {
             // The creating call takes no channel set, so the current one is chosen first.
             s.setCurrentChannelSetToIndex(0);
             s.newBankNamedFromPatchArray("Factory", {patch("Pad", 0, 2, 0)});
         },
         {"Pianos", "Strings", "Factory"}},
        {"renamed bank",
         [](ODSynth& s) { bankNamed(s, "Strings")->setName("Factory"); },
         {"Pianos", "Factory"}},
        {"deleted bank",
         [](ODSynth& s) {
             s.setCurrentChannelSetToIndex(0);
             auto made = s.newBankNamedFromPatchArray("Factory", {patch("Pad", 0, 2, 0)});
             s.deletePatchBank(made);
             s.updateAllBanks();
         },
         {"Pianos", "Strings"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto synth = readDevice(kPianosOnFactory);
        c.edit(*synth);
        const std::string written = midnam::XMLdescription(*synth, 0, midnamWriteOptions(*synth));
        expectReferencesResolve(written);

        // The checks run on the device read back: had the writer pointed "Pianos" at the wrong
        // list, its patches would differ here even though the reference resolves.
        auto back = readDevice(written);
        EXPECT_EQ(bankNames(*back), c.banksAfter);
        auto pianos = bankNamed(*back, "Pianos");
        ASSERT_TRUE(pianos);
        EXPECT_EQ(namesOf(pianos->patches()), (std::vector<std::string>{"Grand", "Upright"}));
        // The case that deletes the bank again has no "Factory" left, so the comparison applies to
        // the other two.
        if (auto factory = bankNamed(*back, "Factory")) {
            EXPECT_NE(pianos->patchList(), factory->patchList());
        }
        EXPECT_TRUE(ctx.ui().alerts.empty());
    }
}

/// The bank tab on that file.
class RegistryNameChecks : public EditorTest {
protected:
    RegistryNameChecks() {
        // The fixture's device gets the synth read from the text, which must be tied to the
        // document before the presenter is built on it.
        dev.synth = readDevice(kPianosOnFactory);
        dev.synth->setDocument(&dev.document);
        vc = std::make_unique<BankTabPresenter>(ctx.context(), *dev);
        vc->layoutLoaded();
    }
    ~RegistryNameChecks() override { vc.reset(); }
    std::unique_ptr<BankTabPresenter> vc;
};

TEST_F(RegistryNameChecks, ABankCannotTakeTheNameOfAnotherBanksList) {
    vc->selectRows({1});
    // Row 1 is "Strings". No bank is called "Factory" at this point, so the refusal can only come
    // from the name of the list "Pianos" uses.
    vc->renameBank("Factory");
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "Banks MUST have unique names");
    EXPECT_EQ(ctx.ui().alerts[0].info, "\"Factory\" is already in use");
    EXPECT_EQ(bankNamed(*dev, "Strings")->patchList()->name(), "Strings");

    // The answer is queued before addBank() because the sheet is answered while that call runs. It
    // returns what ok() gives for the taken name.
    answerSheet<NewBankSheetPresenter>([](NewBankSheetPresenter& s) {
        s.setNameText("Factory");
        s.selectChSetAtIndex(0);
        return s.ok();
    });
    vc->addBank(); // the sheet keeps OK off for a taken name
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"Pianos", "Strings"}));

    // Pianos may take the name of its own list.
    vc->selectRows({0});
    // One alert is already there from the refused rename, so the count is compared with this value
    // and not with zero.
    const auto alerts = ctx.ui().alerts.size();
    vc->renameBank("Factory");
    EXPECT_EQ(ctx.ui().alerts.size(), alerts);
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"Factory", "Strings"}));
    EXPECT_EQ(dev->patchListNamed("Factory"), bankNamed(*dev, "Factory")->patchList());
}

} // namespace
} // namespace ondrelle::test
