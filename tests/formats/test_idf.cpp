// MusE instrument definitions: reading instruments into the model, writing them back.
#include "FormatsTestSupport.h"
#include "formats/ReaderEntries.h"
#include "formats/SequencerFormats.h"
#include "model/ODControllerList.h"
#include "model/SXmsg.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace ondrelle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Patches in category groups across two bank selects, drum kits bound through a patch collection
// range, a default map for the drum patch left, controllers of every kind and an Init SysEx.
const char* const kInstrument = R"(<?xml version="1.0"?>
<muse version="2.1">
  <MidiInstrument name="Other"><Patch name="X" prog="1"/></MidiInstrument>
  <MidiInstrument name="Synth &amp; Kit" nullparam="32639">
    <SysEx name="GS on"><data>41 10 42 12</data></SysEx>
    <Init>
      <event tick="0" type="2" datalen="4">
          7e 7f 09 01
      </event>
      <event tick="10" type="1" a="7" b="100"/>
    </Init>
    <PatchGroup name="Piano">
      <Patch name="Grand" prog="0" hbank="0" lbank="1"/>
      <Patch name="Grand Wide" prog="0" hbank="8" lbank="1"/>
    </PatchGroup>
    <PatchGroup name="Organ">
      <Patch name="Drawbar" prog="16" hbank="0" lbank="1"/>
    </PatchGroup>
    <PatchGroup name="Drums">
      <Patch name="Standard" prog="0" hbank="127" drum="1"/>
      <Patch name="Room" prog="8" hbank="127" drum="1"/>
      <Patch name="Odd Kit" prog="40" hbank="127" drum="1"/>
    </PatchGroup>
    <Controller name="Volume" l="7" init="100"/>
    <Controller name="Fine" type="Controller14" h="1" l="33"/>
    <Controller name="Bend Range" type="RPN" h="0" l="0" max="24"/>
    <Controller name="Vibrato" type="NRPN" h="1" l="8"/>
    <Controller name="Cutoff" type="NRPN" h="0" l="32"/>
    <Controller name="Drum Level" type="NRPN" h="26" l="pitch"/>
    <Controller name="Pitch" type="Pitch"/>
    <Controller name="Program" type="Program" init="0xff0100"/>
    <Drummaps>
      <entry>
        <drummap>
          <entry pitch="35"><name>Default Kick</name></entry>
        </drummap>
      </entry>
      <entry>
        <patch_collection hbank="127" prog="0-7"/>
        <drummap>
          <entry pitch="36"> <name>Kick</name> </entry>
          <entry pitch="37"><hide>1</hide></entry>
          <entry pitch="38"><name>Snare</name><mute>1</mute></entry>
        </drummap>
      </entry>
      <entry>
        <patch_collection hbank="127" prog="8"/>
        <drummap><entry pitch="49"><name>Crash</name></entry></drummap>
      </entry>
    </Drummaps>
  </MidiInstrument>
</muse>
)";

// Sniffing, listing, reading and writing all go through the one format object found by its id, so
// the tests take the same entry points for each step.
class IdfTest : public FormatsTest {
protected:
    const formats::SequencerFormat& idf = *formats::sequencerFormatById("idf");

    // finishRead runs after a failed read too, and the result is still the reader's own. Tests
    // compare summaries only after this step, so a direct call to idf.read would compare a model
    // that is not finished.
    bool read(ODSynth& s, std::string_view bytes, const std::string& instrument, std::string& error) {
        const bool ok = idf.read(s, bytes, instrument, error);
        formats::finishRead(s);
        return ok;
    }
    // One line for each named controller, as "list: type number name", in the order the model
    // holds them. Controllers without a name are left out, so a missing line means that no
    // controller of that name exists.
    static std::string controls(ODSynth& s) {
        std::string out;
        for (const auto& list : s.controllerLists())
            for (const auto& c : list->controllers())
                if (!c.name().empty())
                    out += list->name() + ": " + c.type() + " " + c.number() + " " + c.name() + "\n";
        return out;
    }
};

TEST_F(IdfTest, ReadsPatchesByBankSelectDrumMapsControllersAndInit) {
    EXPECT_TRUE(idf.sniff(kInstrument));
    EXPECT_THAT(idf.instruments(kInstrument), ElementsAre("Other", "Synth & Kit"));
    std::string error;
    ASSERT_TRUE(read(*synth, kInstrument, "Synth & Kit", error)) << error;
    EXPECT_EQ(synth->model(), "Synth & Kit");
    // Banks follow the bank select, not the group: Drawbar sits in another group than Grand but
    // shares 0/1, so both land in one bank, while Grand Wide at 8/1 gets its own. The kits have no
    // lbank, which shows as 255. Program 0 falls in the range 0-7 and gets Kick and Snare, program
    // 8 has its own map, and program 40 matches neither and gets the default map. The hidden pitch
    // 37 is dropped, the muted 38 stays.
    EXPECT_EQ(summary(*synth), "mode Default\n set Default [1-16]\n"
                               "bank Synth & Kit 0/1\n  Grand 0 0/1\n  Drawbar 16 0/1\n"
                               "bank Synth & Kit 8/1\n  Grand Wide 0 8/1\n"
                               "bank Drums\n  Standard 0 127/255 notes Standard: 36=Kick 38=Snare\n"
                               "  Room 8 127/255 notes Room: 49=Crash\n"
                               "  Odd Kit 40 127/255 notes Odd Kit: 35=Default Kick\n");
    EXPECT_EQ(synth->allBanks()[2]->bankSelect(), ODBankSelect(127, ODBankSelect::kUnset));
    // Controllers come in number order, so Fine (1) precedes Volume (7) although the file has them
    // the other way round. Fine is given as h=1 and l=33, the usual pair n and n+32, and is known
    // by the number 1. RPN and NRPN controllers go to lists of their own.
    EXPECT_EQ(controls(*synth), "Synth & Kit: 14bit 1 Fine\n"
                                "Synth & Kit: 7bit 7 Volume\n"
                                "Synth & Kit RPN: RPN 0 Bend Range\n"
                                "Synth & Kit NRPN: NRPN 32 Cutoff\n");
    // The event data holds only the inner bytes, and the read puts F0 and F7 around them. Neither
    // the event of type 1 nor the SysEx outside Init shows up here.
    EXPECT_EQ(synth->objectInModesAtIndex(0)->midiInitialization().blockGui(), "<F0 7E 7F 09 01 F7>");
}

TEST_F(IdfTest, BadFilesFailWithAReason) {
    // The three cases fail at different stages: XML that breaks off, a sound file without the
    // instrument asked for, and a sound file with no instrument at all.
    struct Case {
        std::string bytes;
        std::string instrument;
        const char* error;
    } cases[] = {
        {"<muse><MidiInstrument name=\"A\"><Patch", "", "line 1"},
        {kInstrument, "Nobody", "no instrument named \"Nobody\""},
        {"<muse version=\"2.1\"/>", "", "no MidiInstrument in the file"},
    };
    for (const auto& c : cases) {
        // A new synth for each case, so nothing left by one failed read can affect the next.
        auto s = newSynth();
        std::string error;
        EXPECT_FALSE(read(*s, c.bytes, c.instrument, error));
        EXPECT_THAT(error, HasSubstr(c.error));
    }
}

TEST_F(IdfTest, WritesWhatItReadsAndSaysWhatItLeavesOut) {
    std::string error;
    ASSERT_TRUE(read(*synth, kInstrument, "Synth & Kit", error)) << error;
    synth->setManufacturer("Acme");
    // This list is bound to no patch and has a group, which gives the writer two things to report:
    // the group and the name "Spare".
    auto extra = std::make_shared<ODNoteList>("Spare");
    extra->addNote(std::make_shared<Note>(60, "Clap"));
    extra->newNoteGroup();
    synth->addNoteList(extra);
    synth->allBanks()[0]->setMIDIInitialization("<F0 43 10 4C F7>");
    synth->newUserBankNamed("Empty");

    const auto out = idf.write(*synth);
    // What the format cannot hold has to be reported, not dropped silently. Each entry here
    // answers to one change made above: the bank's SysEx, the bank "Empty", the group and the
    // unbound list's name.
    EXPECT_THAT(out.notWritten, ElementsAre("1 bank initialization not written", "1 empty bank not written",
                                            "1 note group not written", "1 note list name not written"));
    EXPECT_THAT(out.bytes, HasSubstr("<MidiInstrument name=\"Acme Synth &amp; Kit\">"));
    // The reverse of the read: F0 and F7 are stripped, and datalen counts the four bytes that
    // remain.
    EXPECT_THAT(out.bytes, HasSubstr("<event tick=\"0\" type=\"2\" datalen=\"4\">7e 7f 09 01</event>"));
    EXPECT_THAT(out.bytes, HasSubstr("<Controller name=\"Fine\" type=\"Controller14\" h=\"1\" l=\"33\" />"));
    // The range 0-7 of the source does not come back. The map is written for the program of the
    // patch that uses it, here 0 for Standard.
    EXPECT_THAT(out.bytes, HasSubstr("<patch_collection prog=\"0\" hbank=\"127\" />"));

    auto back = newSynth();
    ASSERT_TRUE(read(*back, out.bytes, "", error)) << error;
    EXPECT_EQ(summary(*back), summary(*synth));
    // The writer puts the manufacturer before the model, so the instrument read back is called
    // "Acme Synth & Kit" and its controller lists carry that longer name.
    EXPECT_EQ(controls(*back),
              "Acme Synth & Kit: 14bit 1 Fine\nAcme Synth & Kit: 7bit 7 Volume\n"
              "Acme Synth & Kit RPN: RPN 0 Bend Range\nAcme Synth & Kit NRPN: NRPN 32 Cutoff\n");
    EXPECT_EQ(back->objectInModesAtIndex(0)->midiInitialization().blockGui(), "<F0 7E 7F 09 01 F7>");
    ASSERT_EQ(back->countOfNoteLists(), 4u);
    // The three kits give their own names to their note lists again. The fourth list has no patch
    // to be named after, so it gets a name made from the instrument's.
    EXPECT_EQ(back->objectInNoteListsAtIndex(3)->name(), "Acme Synth & Kit Drum Map");
    // A second round gives the same file.
    auto third = newSynth();
    // The comparison starts from back, not from synth, because synth still holds the things that
    // the first write left out.
    ASSERT_TRUE(read(*third, idf.write(*back).bytes, "", error));
    EXPECT_EQ(idf.write(*third).bytes, idf.write(*back).bytes);
}

TEST_F(IdfTest, OutputIsWellFormedXml) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
    std::string error;
    ASSERT_TRUE(read(*synth, kInstrument, "", error)) << error;
    synth->objectInModesAtIndex(0)->midiInitialization().addMsg(std::make_shared<SXmsg>("F0 41 10 F7"));
    auto b = synth->allBanks()[0];
    // The tab, the ampersand and the angle brackets need care in an attribute, and XML 1.0 does
    // not allow the character 0x01 even as a reference, so the writer has to keep it out of the
    // file.
    b->patches()[0]->setName("Tab\there & <ctl\x01>");
    const auto path = writeFile("out/instrument.idf", idf.write(*synth).bytes);
    // xmllint returns 0 only for a well-formed file. The single quotes keep a path with spaces
    // together in the shell.
    EXPECT_EQ(std::system(("xmllint --nonet --noout '" + path.string() + "' 2>&1").c_str()), 0);
}

TEST_F(IdfTest, CorpusFilesReadCompletelyAndSurviveARoundTrip) {
    const auto dir = corpusDir("idf");
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    std::size_t instruments = 0;
    std::size_t patches = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".idf") continue;
        // Adds the file name to each failure inside this pass of the loop.
        SCOPED_TRACE(entry.path().filename().string());
        const auto bytes = readFileBytes(entry.path());
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(idf.sniff(*bytes));
        for (const auto& name : idf.instruments(*bytes)) {
            auto s = newSynth();
            std::string error;
            ASSERT_TRUE(read(*s, *bytes, name, error)) << error;
            ++instruments;
            for (const auto& b : s->allBanks())
                patches += b->patches().size();
            auto back = newSynth();
            ASSERT_TRUE(read(*back, idf.write(*s).bytes, "", error)) << error;
            EXPECT_EQ(summary(*back), summary(*s));
            // No manufacturer is set in this test, so the controller list names do not change on
            // the way and can be compared directly.
            EXPECT_EQ(controls(*back), controls(*s));
            EXPECT_EQ(back->objectInModesAtIndex(0)->midiInitialization().blockGui(),
                      s->objectInModesAtIndex(0)->midiInitialization().blockGui());
        }
    }
    std::cout << "[ corpus   ] idf: " << instruments << " instruments, " << patches << " patches\n";
    // Without this lower limit, a corpus folder with no instruments in it would pass with nothing
    // checked.
    EXPECT_GE(instruments, 8u);
}

} // namespace
} // namespace ondrelle::test
