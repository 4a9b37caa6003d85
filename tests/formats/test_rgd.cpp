// Rosegarden device files: the gzip container, reading devices into the model, writing them back.
#include "FormatsTestSupport.h"
#include "formats/ReaderEntries.h"
#include "formats/SequencerFormats.h"
#include "formats/rgd/RgdGzip.h"
#include "model/ODControllerList.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace ondrelle::test {
namespace {

using formats::rgd::gunzip;
using formats::rgd::gzip;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Two devices; the second has its key maps after the banks that use them, a pitch bend control,
// a program outside 0-127 and a channel's state (its bank and program are no patch names).
const char* const kTwoDevices = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE rosegarden-data>
<rosegarden-data version="1.6.1">
<studio>
  <device id="0" name="First &amp; Only" type="midi">
    <bank name="Main" msb="0" lsb="0"><program id="0" name="Piano"/></bank>
  </device>
  <device id="1" name="Audio" type="audio"/>
  <device id="2" name="Drum Box" direction="play" variation="LSB" type="midi">
    <librarian name="&lt;none&gt;" email=""/>
    <bank name="Kits" percussion="true" msb="127" lsb="3">
      <program id="0" name="Standard" keymapping="Std Map"/>
      <program id="8"  name="Room" keymapping="Missing"/>
      <program id="200" name="Out of range"/>
    </bank>
    <bank name="Kits" msb="1" lsb="0"><program id="5" name="Second of the name"/></bank>
    <controls>
      <control name="Volume" type="controller" controllervalue="7"/>
      <control name="PitchBend" type="pitchbend" controllervalue="1"/>
      <control name="Pan" type="controller" controllervalue="10"/>
    </controls>
    <keymapping name="Std Map" channel="9">
      <key number="36" name="Kick"/>
      <key number="38" name="Snare"/>
      <key number="300" name="Nowhere"/>
    </keymapping>
    <instrument id="2000" channel="0" type="midi">
      <bank percussion="false" msb="0" lsb="0"/>
      <program id="0"/>
      <bank name="State" msb="2" lsb="0"><program id="1" name="Not a patch"/></bank>
    </instrument>
  </device>
</studio>
</rosegarden-data>
)";

class RgdTest : public FormatsTest {
protected:
    const formats::SequencerFormat& rgd = *formats::sequencerFormatById("rgd");

    // finishRead runs even when the reader failed, and the result is the reader's own. The tests
    // go to allBanks() and summary() right after this call, without an updateAllBanks of their
    // own. An empty instrument asks for the first MIDI device.
    bool read(ODSynth& s, std::string_view bytes, const std::string& instrument, std::string& error) {
        const bool ok = rgd.read(s, bytes, instrument, error);
        formats::finishRead(s);
        return ok;
    }
};

TEST(RgdGzip, UnpacksPackedDataAndJoinsMembers) {
    const std::string text(200000, 'x');
    std::string error;
    EXPECT_EQ(gunzip(gzip(text), error).value_or(""), text) << error;
    // A gzip file may be several members one after another. Unpacking has to go on after the first
    // trailer, or "cd" would be lost.
    EXPECT_EQ(gunzip(gzip("ab") + gzip("cd"), error).value_or(""), "abcd") << error;
    EXPECT_EQ(formats::rgd::gunzipHead(gzip(text), 10), std::string(10, 'x'));
}

TEST(RgdGzip, RefusesWhatIsNotWholeGzipData) {
    const std::string packed = gzip(std::string(5000, 'y'));
    std::string damaged = packed;
    // A gzip file ends in 8 bytes, the CRC-32 and then the length, 4 each. The sixth byte from the
    // end lies in the CRC, so the packed data itself still unpacks and the comparison afterwards
    // must catch the damage.
    damaged[packed.size() - 6] ^= 0x55; // the checksum
    struct Case {
        std::string bytes;
        std::size_t limit;
        const char* error;
    } cases[] = {
        {"<?xml version=\"1.0\"?>", formats::rgd::kMaxUnpackedBytes, "not gzip-compressed"},
        {packed.substr(0, packed.size() - 12), formats::rgd::kMaxUnpackedBytes, "cut short"},
        {damaged, formats::rgd::kMaxUnpackedBytes, "damaged"},
        // A small file that unpacks past the cap is refused before it fills memory.
        {gzip(std::string(3u * 1024 * 1024, '\0')), 2u * 1024 * 1024, "unpacks to more than 2 MB"},
    };
    // The cut case loses 12 bytes: the 8-byte trailer and the last 4 of the packed data. The zeros
    // unpack to 3145728 bytes against a cap of 2097152, and the message gives the cap in MB.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(gunzip(c.bytes, error, c.limit));
        EXPECT_THAT(error, HasSubstr(c.error));
    }
}

TEST_F(RgdTest, ListsTheMidiDevicesAndReadsTheChosenOne) {
    const std::string bytes = gzip(kTwoDevices);
    EXPECT_TRUE(rgd.sniff(bytes));
    EXPECT_TRUE(rgd.sniff(kTwoDevices)); // plain XML opens as well
    // Recognition depends on the content inside the archive, not on the gzip wrapping, which files
    // of other programs share.
    EXPECT_FALSE(rgd.sniff(gzip("<muse><MidiInstrument/></muse>")));
    EXPECT_THAT(rgd.instruments(bytes), ElementsAre("First & Only", "Drum Box"));

    std::string error;
    ASSERT_TRUE(read(*synth, bytes, "Drum Box", error)) << error;
    EXPECT_EQ(synth->model(), "Drum Box");
    EXPECT_EQ(synth->manufacturer(), "");
    // The second Kits gets a number so that bank names stay distinct. Room refers to a key map
    // that does not exist and simply has no notes; program 200 and key 300 lie outside 0-127 and
    // are dropped. The bank inside the instrument element must not appear.
    EXPECT_EQ(summary(*synth), "mode Default\n set Default [1-16]\n"
                               "bank Kits\n"
                               "  Standard 0 127/3 notes Std Map: 36=Kick 38=Snare\n"
                               "  Room 8 127/3\n"
                               "bank Kits 2\n"
                               "  Second of the name 5 1/0\n");
    EXPECT_EQ(synth->allBanks()[0]->bankSelect(), ODBankSelect(127, 3));
    EXPECT_EQ(synth->allBanks()[0]->patches()[1]->displayID(), "9");
    ASSERT_EQ(synth->countOfControllerLists(), 1u);
    const auto& controls = *synth->objectInControllerListsAtIndex(0);
    EXPECT_EQ(controls.controllers()[7].name(), "Volume");
    EXPECT_EQ(controls.controllers()[10].name(), "Pan");
    // The pitch bend control also carries the value 1. Taking that for a controller number would
    // name controller 1, so its name must stay empty.
    EXPECT_EQ(controls.controllers()[1].name(), "");

    auto first = newSynth();
    ASSERT_TRUE(read(*first, kTwoDevices, "", error)) << error;
    EXPECT_EQ(first->model(), "First & Only");
}

TEST_F(RgdTest, BadFilesFailWithAReason) {
    struct Case {
        std::string bytes;
        std::string instrument;
        const char* error;
    } cases[] = {
        {"Bank 0\n", "", "line 1"},
        {gzip(kTwoDevices).substr(0, 40), "", "cut short"},
        {gzip("<rosegarden-data><studio><device name=\"A\"><bank"), "", "line 1"},
        {gzip(kTwoDevices), "Nobody", "no device named \"Nobody\""},
        {gzip("<rosegarden-data><studio/></rosegarden-data>"), "", "no MIDI device in the file"},
    };
    // Each case reads into a new device, so nothing left by a failed read reaches the next. The
    // first and third are malformed XML on a single line, the second fails in the gzip layer, and
    // the last two are well-formed and fail on the choice of device.
    for (const auto& c : cases) {
        auto s = newSynth();
        std::string error;
        EXPECT_FALSE(read(*s, c.bytes, c.instrument, error));
        EXPECT_THAT(error, HasSubstr(c.error));
    }
}

// A device with what the format holds and what it does not.
class RgdWriteTest : public RgdTest {
protected:
    // The odd parts of this device account for the notWritten list that the write test compares,
    // so a change here changes that list. New banks go into the channel set added last, which is
    // why the Other set comes after them and stays empty.
    RgdWriteTest() {
        synth->setManufacturer("Acme");
        synth->setModel("Tonewheel <X1>");
        auto set = addModeAndSet(*synth, "Normal", "All", "1-16");
        synth->objectInModesAtIndex(0)->setGuiMIDIInitialization("<F0 7E 7F 09 01 F7>");
        auto drums = std::make_shared<ODNoteList>("Kit \"A\"");
        drums->addNote(std::make_shared<Note>(38, "Snare"));
        drums->addNote(std::make_shared<Note>(36, "Kick"));
        drums->newNoteGroup();
        synth->addNoteList(drums);
        auto organ = synth->newUserBankNamed("Organs");
        organ->setBankSelect(ODBankSelect(0, 1));
        organ->setPatches({makePatch("Full", 0, 0, 1), makePatch("Soft", 1, 0, 1)});
        auto mixed = synth->newUserBankNamed("Mixed");
        auto kit = makePatch("Kit", 0, 127, 0);
        kit->setNoteList(drums);
        // The two 2/0 patches have the 127/0 kit between them. The writer groups by bank select,
        // so this bank comes out as two, with Bass and Bass 2 together.
        mixed->setPatches({makePatch("Bass", 0, 2, 0), kit, makePatch("Bass 2", 1, 2, 0)});
        auto plain = synth->newUserBankNamed("Plain");
        auto lead = ODPatch::create();
        lead->setName("Lead");
        lead->setPatchNum(4);
        // A device read from a file shows a program as one higher, 4 as "5". "A5" cannot be had
        // from the program and is counted as a patch number not written. The missing bank select
        // is written as 0/0.
        lead->setDisplayID("A5");
        plain->setPatches({lead});
        auto controls = std::make_shared<ODControllerList>("CCs");
        controls->objectInControllersAtIndex(7)->setName("Volume");
        controls->objectInControllersAtIndex(6)->setName("Bend Range");
        controls->objectInControllersAtIndex(6)->setType("RPN");
        synth->addObjectToControllerLists(controls);
        auto again = std::make_shared<ODControllerList>("More");
        // Number 7 already has a name in the first list. The lists are merged on writing, the
        // first name wins and this one is counted as named twice, while Expression on 11 is new
        // and is kept.
        again->objectInControllersAtIndex(7)->setName("Level");
        again->objectInControllersAtIndex(11)->setName("Expression");
        synth->addObjectToControllerLists(again);
        addModeAndSet(*synth, "Other", "Other", "10");
        synth->updateAllBanks();
    }
};

TEST_F(RgdWriteTest, WritesBanksBySelectAndReadsBackWhatItHolds) {
    const auto out = rgd.write(*synth);
    EXPECT_THAT(
        out.notWritten,
        ElementsAre("2 modes not written", "the channel assignments of 2 channel name sets not written",
                    "1 mode initialization not written", "1 note group not written",
                    "1 bank select without MSB or LSB written with 0 for it", "1 patch number not written",
                    "1 14-bit, RPN or NRPN control not written", "1 control named twice not written"));
    EXPECT_EQ(formats::exportWarning(rgd, out).rfind("Rosegarden device files: 2 modes not written; ", 0),
              0u);
    EXPECT_TRUE(out.sideFiles.empty());
    std::string error;
    const auto xml = gunzip(out.bytes, error);
    ASSERT_TRUE(xml) << error;
    EXPECT_THAT(*xml, HasSubstr("name=\"Acme Tonewheel &lt;X1&gt;\""));
    EXPECT_THAT(*xml, HasSubstr("<bank name=\"Mixed 127/0\" percussion=\"true\" msb=\"127\" lsb=\"0\">"));

    auto back = newSynth();
    ASSERT_TRUE(read(*back, out.bytes, "", error)) << error;
    // The device has one name in the file, so maker and model are joined on writing and come back
    // together as the model.
    EXPECT_EQ(back->model(), "Acme Tonewheel <X1>");
    EXPECT_EQ(summary(*back), "mode Default\n set Default [1-16]\n"
                              "bank Organs\n  Full 0 0/1\n  Soft 1 0/1\n"
                              "bank Mixed 2/0\n  Bass 0 2/0\n  Bass 2 1 2/0\n"
                              "bank Mixed 127/0\n  Kit 0 127/0 notes Kit \"A\": 36=Kick 38=Snare\n"
                              "bank Plain\n  Lead 4 0/0\n");
    const auto& controls = back->objectInControllerListsAtIndex(0)->controllers();
    EXPECT_EQ(controls[7].name(), "Volume");
    EXPECT_EQ(controls[11].name(), "Expression");
    EXPECT_EQ(controls[6].name(), "");

    // What was read writes the same file again.
    EXPECT_EQ(gunzip(rgd.write(*back).bytes, error), gunzip(rgd.write(*back).bytes, error));
    // The third device is compared with the second because the split by bank select has already
    // happened there: "Mixed 2/0" must stay as it is and not get its numbers added again.
    auto third = newSynth();
    ASSERT_TRUE(read(*third, rgd.write(*back).bytes, "", error));
    EXPECT_EQ(summary(*third), summary(*back));
}

TEST_F(RgdWriteTest, OutputPassesZcatAndXmllint) {
    if (std::system("command -v xmllint >/dev/null 2>&1 && command -v zcat >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xmllint or zcat";
    const auto path = writeFile("out/device.rgd", rgd.write(*synth).bytes);
    // The exit status of the pipe is that of xmllint, which also fails on the empty input left by
    // a zcat that refuses the file. --nonet keeps it off the network, --noout drops the document,
    // and the redirection puts its messages into the test's output.
    const std::string command = "zcat '" + path.string() + "' | xmllint --nonet --noout - 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(RgdTest, CorpusFilesReadCompletelyAndSurviveARoundTrip) {
    const auto dir = corpusDir("rgd");
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    std::size_t devices = 0;
    std::size_t programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".rgd") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const auto bytes = readFileBytes(entry.path());
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(rgd.sniff(*bytes));
        const auto names = rgd.instruments(*bytes);
        ASSERT_FALSE(names.empty());
        for (const auto& name : names) {
            SCOPED_TRACE(name);
            auto s = newSynth();
            std::string error;
            ASSERT_TRUE(read(*s, *bytes, name, error)) << error;
            ++devices;
            for (const auto& b : s->allBanks())
                programs += b->patches().size();
            const auto out = rgd.write(*s);
            auto back = newSynth();
            // The written file holds just this one device, so no name is passed.
            ASSERT_TRUE(read(*back, out.bytes, "", error)) << error;
            EXPECT_EQ(summary(*back), summary(*s));
            // The summary shows a note list where a patch uses it, so the count is needed to
            // notice the loss of an unused one.
            EXPECT_EQ(back->countOfNoteLists(), s->countOfNoteLists());
        }
    }
    std::cout << "[ corpus   ] rgd: " << devices << " devices, " << programs << " programs\n";
    // A folder that exists but is empty would pass everything above; the minimum makes that a
    // failure.
    EXPECT_GE(devices, 40u);
}

} // namespace
} // namespace ondrelle::test
