// Cakewalk instrument definitions and REAPER bank files: reading our own small files, writing a
// device and reading the output back, what an export leaves out, bad input.
#include "FormatsTestSupport.h"
#include "formats/SequencerFormats.h"
#include "formats/SequencerMapping.h"
#include "formats/ins/InsFile.h"
#include "formats/reabank/Reabank.h"
#include "model/ODControllerList.h"

#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace ondrelle;
using namespace ondrelle::test;

namespace {

// Expects bare LF in the text; an existing CR LF would come out with two CRs.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Two instruments; one list based on another, wildcards, note and controller names, an MSB-only
// instrument, a trailing comment, CR LF and a Windows-1252 byte (0xFC, u with diaeresis).
const std::string kIns = crlf("; our own test file\n"
                              "\n"
                              ".Patch Names\n"
                              "\n"
                              "[Base]\n"
                              "0=Piano\n"
                              "1=Bright\n"
                              "\n"
                              "[Derived]\n"
                              "BasedOn=Base\n"
                              "1=Bright Two   \n"
                              "2=Orgel Kr\xFCger\n"
                              "\n"
                              ".Note Names\n"
                              "[Kit]\n"
                              "36=Kick\n"
                              "38=Snare\n"
                              "[Kit 2]\n"
                              "BasedOn=Kit\n"
                              "38=Rim\n"
                              "\n"
                              ".Controller Names\n"
                              "[Ctl]\n"
                              "7=Volume\n"
                              "10=Pan\n"
                              ".RPN Names\n"
                              "[Rpn]\n"
                              "0=Bend Range\n"
                              ".NRPN Names\n"
                              "\n"
                              ".Instrument Definitions\n"
                              "\n"
                              "[Synth A]\n"
                              "Control=Ctl\n"
                              "RPN=Rpn\n"
                              "Patch[*]=Base\n"
                              "Patch[16256]=Derived\n"
                              "Key[16256,*]=Kit\n"
                              "Key[16256,2]=Kit 2\n"
                              "Drum[16256,*]=1\n"
                              "\n"
                              "[ Synth B ]\n"
                              "BankSelMethod=1\t\t; MSB only\n"
                              "Patch[256]=Derived\n"
                              "Patch[384]=1..128\n");

ODControllerList* firstControls(ODSynth& s) {
    // The pointer is borrowed from the device and is good for as long as the device keeps the
    // list. Null means there are no lists, so callers assert on it before use.
    return s.controllerLists().empty() ? nullptr : s.controllerLists().front().get();
}

class SequencerFormatsTest : public FormatsTest {
protected:
    // Reads bytes with a format into a fresh device; the error is kept.
    std::unique_ptr<ODSynth> readWith(const formats::SequencerFormat& f, const std::string& bytes,
                                      const std::string& instrument = {}, bool expectOk = true) {
        auto s = newSynth();
        // Clears the message of an earlier read in the same test, so that what is compared
        // afterwards belongs to this one.
        error.clear();
        EXPECT_EQ(f.read(*s, bytes, instrument, error), expectOk) << error;
        // Also done after a failed read, because the tests of bad input look at what was read in
        // spite of the error.
        s->updateAllBanks();
        return s;
    }

    // A device of two modes: a bank with MSB and LSB whose patch uses a kit, an MSB-only bank, a
    // collection of two bank selects, and in the second mode a set sharing the first bank.
    std::unique_ptr<ODSynth> sampleDevice() {
        auto s = newSynth();
        s->setManufacturer("Maker");
        s->setModel("Box 1");
        auto set = addModeAndSet(*s, "Single", "Main", "1-16");
        auto kit = s->newNoteNameList();
        kit->setName("Kit");
        // Snare is put before Kick on purpose: the written files and the summaries are expected in
        // note order, 36 before 38.
        kit->setNotes({std::make_shared<Note>(38, "Snare"), std::make_shared<Note>(36, "Kick")});
        auto a = s->newUserBankNamed("Presets");
        // The arguments of makePatch are name, program, MSB and LSB.
        auto drums = makePatch("Drums", 1, 0, 0);
        drums->setNoteList(kit);
        a->setPatches({makePatch("Grand", 0, 0, 0), drums});
        auto b = s->newUserBankNamed("User");
        // With the LSB unset beside banks that have both bytes, the writers have to put 0 for it
        // and say so.
        b->setPatches({makePatch("Pad", 0, 5, ODBankSelect::kUnset)});
        auto c = s->newUserBankNamed("Favourites");
        // "Grand" repeats the patch of "Presets" with the same bank select, program and name, so
        // it merges on export without being reported. "Lead" is left over and becomes a bank of
        // its own.
        c->setPatches({makePatch("Grand", 0, 0, 0), makePatch("Lead", 3, 2, 1)});
        addModeAndSet(*s, "Multi", "Part", "10");
        // Has to come after the second addModeAndSet: the bank goes to the set that is current at
        // that moment, which is now "Part".
        s->currentChannelSet()->addBank(a);
        s->updateAllBanks();
        auto controls = std::make_shared<ODControllerList>("CCs");
        controls->objectInControllersAtIndex(7)->setName("Volume");
        s->addObjectToControllerLists(controls);
        return s;
    }

    std::string error;
};

TEST(SequencerMapping, CountsAndUniqueNames) {
    EXPECT_EQ(formats::countOf(1, "patch"), "1 patch");
    EXPECT_EQ(formats::countOf(36, "patch"), "36 patches");
    EXPECT_EQ(formats::countOf(2, "mode"), "2 modes");
    EXPECT_EQ(formats::countOf(0, "bank select"), "0 bank selects");

    // Taken elsewhere (a device's lists) or given out before: the next free number.
    formats::UniqueNames names([](const std::string& n) { return n == "Kit" || n == "Kit 3"; });
    // "Kit" is taken by the predicate, so numbering starts at 2. On the next call "Kit 2" has been
    // given out and "Kit 3" is taken by the predicate, which leaves "Kit 4".
    EXPECT_EQ(names.take("Kit"), "Kit 2");
    EXPECT_EQ(names.take("Kit"), "Kit 4");
    EXPECT_EQ(names.take("Pad"), "Pad");
    EXPECT_EQ(names.take("Pad"), "Pad 2");
    // "Pad 2" was given out by the call before. Asked for as a name in itself it gets a number of
    // its own; it is not taken apart and counted on to "Pad 3".
    EXPECT_EQ(names.take("Pad 2"), "Pad 2 2");

    // Names left to the device: free there means free, whatever was given out; a name numbered
    // once goes on from its number.
    std::set<std::string> registered{"Kit"};
    // The set is captured by reference, so names inserted between two calls count as taken in the
    // next one.
    formats::UniqueNames seen([&](const std::string& n) { return registered.count(n) != 0; },
                              formats::UniqueNames::Given::SeenElsewhere);
    EXPECT_EQ(seen.take("Pad"), "Pad");
    EXPECT_EQ(seen.take("Pad"), "Pad"); // not registered in between
    for (const char* expected : {"Kit 2", "Kit 3"}) {
        const std::string name = seen.take("Kit");
        EXPECT_EQ(name, expected);
        registered.insert(name);
    }
    // Registered without going through take(). Counting goes on from 3, finds 4 in use and gives
    // 5.
    registered.insert("Kit 4");
    EXPECT_EQ(seen.take("Kit"), "Kit 5");
}

TEST_F(SequencerFormatsTest, InsReadsListsInheritanceWildcardsAndInstruments) {
    const auto& f = *formats::sequencerFormatById("ins");
    // The second header is written "[ Synth B ]"; the blanks inside the brackets are not part of
    // the name.
    EXPECT_EQ(f.instruments(kIns), (std::vector<std::string>{"Synth A", "Synth B"}));
    EXPECT_TRUE(f.sniff(kIns));

    // With no instrument named, the first one of the file is read.
    auto a = readWith(f, kIns);
    EXPECT_EQ(a->model(), "Synth A");
    // A bank number is MSB * 128 + LSB, so 16256 is 127/0, and the wildcard shows as 255/255.
    // "Derived" takes Piano from "Base", replaces program 1 and adds program 2. The key line for
    // program 2 wins over the one for all programs, and "Kit 2" keeps the Kick of "Kit" under its
    // own Rim. "Base" gets no notes because the key lines name bank 16256.
    EXPECT_EQ(summary(*a), "mode Default\n set Default [1-16]\n"
                           "bank Base\n  Piano 0 255/255\n  Bright 1 255/255\n"
                           "bank Derived\n  Piano 0 127/0 notes Kit: 36=Kick 38=Snare\n"
                           "  Bright Two 1 127/0 notes Kit: 36=Kick 38=Snare\n"
                           "  Orgel Kr\xC3\xBCger 2 127/0 notes Kit 2: 36=Kick 38=Rim\n");
    ASSERT_TRUE(firstControls(*a));
    EXPECT_EQ(firstControls(*a)->name(), "Ctl");
    EXPECT_EQ(firstControls(*a)->objectInControllersAtIndex(7)->name(), "Volume");
    EXPECT_EQ(firstControls(*a)->objectInControllersAtIndex(10)->name(), "Pan");

    // The second instrument: MSB only, a built-in numbering list, the name without its blanks.
    auto b = readWith(f, kIns, "Synth B");
    EXPECT_EQ(b->model(), "Synth B");
    ASSERT_EQ(b->allBanks().size(), 2u);
    // BankSelMethod=1 leaves the LSB unset. The number is still divided by 128: 256 gives MSB 2
    // and 384 gives MSB 3.
    EXPECT_EQ(b->allBanks()[0]->patches()[2]->bankSelect(), ODBankSelect(2, ODBankSelect::kUnset));
    const auto& numbered = b->allBanks()[1]->patches();
    // "1..128" is not a list in the file. It stands for 128 patches on programs 0 to 127, named
    // from 1, so program 127 is called "128".
    ASSERT_EQ(numbered.size(), 128u);
    EXPECT_EQ(numbered.front()->name(), "1");
    EXPECT_EQ(numbered.back()->name(), "128");
    EXPECT_EQ(numbered.back()->bankSelect(), ODBankSelect(3, ODBankSelect::kUnset));

    // An unknown instrument is an error; the reader does not fall back on the first one.
    readWith(f, kIns, "Synth C", false);
    EXPECT_EQ(error, "the file has no instrument \"Synth C\"");
}

TEST_F(SequencerFormatsTest, InsBadLinesAreReportedAndTheRestIsRead) {
    const auto& f = *formats::sequencerFormatById("ins");
    // Covers a bank that is no number, a key line without a program, a program above 127, an
    // unknown method and a line without "=". The last case shows that quoted text is cut after 60
    // characters.
    struct Case {
        std::string line;
        std::string error;
    } cases[] = {
        {"Patch[x]=Base", "line 6: bad bank number in \"Patch[x]\""},
        {"Key[0]=Kit", "line 6: bad bank or program in \"Key[0]\""},
        {"Drum[0,200]=1", "line 6: bad bank or program in \"Drum[0,200]\""},
        {"BankSelMethod=7", "line 6: BankSelMethod \"7\" is not 0, 1, 2 or 3"},
        {"Volume", "line 6: no \"=\" in \"Volume\""},
        {std::string(70, 'v') + "\x01", "line 6: no \"=\" in \"" + std::string(60, 'v') + "...\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text =
            ".Patch Names\n[Base]\n0=Piano\n.Instrument Definitions\n[I]\n" + c.line + "\nPatch[*]=Base\n";
        // The read reports failure and still fills the device.
        auto s = readWith(f, text, {}, false);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(summary(*s, false), "bank Base\n  Piano 0 255/255\n");
    }
    // Two failures of the file as a whole, so the messages carry no line number: text without a
    // known section, and lists without an instrument to use them.
    readWith(f, "just some text\n", {}, false);
    EXPECT_EQ(error, "not an instrument definition file");
    readWith(f, ".Patch Names\n[Base]\n0=Piano\n", {}, false);
    EXPECT_EQ(error, "the file has no instrument definitions");
    // A list the file does not hold gives an empty bank; a tagged reference finds its list; a
    // drum kit kept among the patch name lists is found there.
    auto tagged = readWith(f, ".Patch Names\n[Base]\n0=Piano\n[Kit]\n36=Kick\n.Instrument Definitions\n[I]\n"
                              "Patch[0]=Missing\nPatch[1]=Base {{ Tag }}\nKey[1,0]=Kit\n");
    ASSERT_EQ(tagged->allBanks().size(), 2u);
    // The bank is made even though its list is missing, and takes the name from the Patch line.
    EXPECT_EQ(tagged->allBanks().front()->name(), "Missing");
    // The summary passes over the empty bank. The other one keeps the tag in its name although its
    // patches come from "Base", and bank number 1 is 0/1.
    EXPECT_EQ(summary(*tagged, false), "bank Base {{ Tag }}\n  Piano 0 0/1 notes Kit: 36=Kick\n");
    // A loop of lists based on each other ends.
    auto s = readWith(
        f,
        ".Patch Names\n[A]\nBasedOn=B\n0=a\n[B]\nBasedOn=A\n1=b\n.Instrument Definitions\n[I]\nPatch[0]=A\n");
    // "A" brings program 0 and its base "B" program 1; going back to "A" adds nothing more.
    EXPECT_EQ(summary(*s, false), "bank A\n  a 0 0/0\n  b 1 0/0\n");
}

TEST_F(SequencerFormatsTest, InsWriterOutputReadsBackWithWhatTheFormatHolds) {
    const auto& f = *formats::sequencerFormatById("ins");
    auto device = sampleDevice();
    const formats::ExportOutput out = f.write(*device);
    EXPECT_NE(out.bytes.find("\r\n.Instrument Definitions\r\n"), std::string::npos);
    // Compares the first LF with the first CR LF: a bare LF ahead of it would make the two
    // positions differ.
    EXPECT_EQ(out.bytes.find('\n'), out.bytes.find("\r\n") + 1) << "lines end in CR LF";
    EXPECT_TRUE(out.sideFiles.empty());
    // The whole vector is compared, so the order and wording of the notes count as well as their
    // number.
    EXPECT_EQ(out.notWritten, (std::vector<std::string>{
                                  "2 modes not written",
                                  "the channel assignments of 2 channel name sets not written",
                                  "1 bank select without MSB or LSB written with 0 for it",
                              }));
    EXPECT_EQ(formats::exportWarning(f, out),
              "Cakewalk instrument definitions: 2 modes not written; the channel assignments of 2 channel "
              "name sets not written; 1 bank select without MSB or LSB written with 0 for it");
    // The instrument is named after the model.
    EXPECT_EQ(f.instruments(out.bytes), (std::vector<std::string>{"Box 1"}));

    auto back = readWith(f, out.bytes);
    EXPECT_EQ(back->manufacturer(), "Maker");
    EXPECT_EQ(back->model(), "Box 1");
    // Banks merged by bank select, the collection split, the MSB-only bank given LSB 0.
    EXPECT_EQ(summary(*back), "mode Default\n set Default [1-16]\n"
                              "bank Presets\n  Grand 0 0/0\n  Drums 1 0/0 notes Kit: 36=Kick 38=Snare\n"
                              "bank User\n  Pad 0 5/0\n"
                              "bank Favourites 2/1\n  Lead 3 2/1\n");
    ASSERT_TRUE(firstControls(*back));
    EXPECT_EQ(firstControls(*back)->objectInControllersAtIndex(7)->name(), "Volume");

    // A second round gives the same text.
    EXPECT_EQ(f.write(*back).bytes, out.bytes);
}

TEST_F(SequencerFormatsTest, InsWriterKeepsWildcardAndSingleByteBankSelects) {
    const auto& f = *formats::sequencerFormatById("ins");
    // The numbers follow from the bank select method. MSB alone is still multiplied by 128, so 3
    // gives 384; LSB alone stands as it is, 9; with both, 1 * 128 + 2 gives 130. With neither set
    // the wildcard is written.
    struct Case {
        int msb, lsb;
        const char* patchLine;
        const char* method;
    } cases[] = {
        {ODBankSelect::kUnset, ODBankSelect::kUnset, "Patch[*]=B", nullptr},
        {3, ODBankSelect::kUnset, "Patch[384]=B", "BankSelMethod=1"},
        {ODBankSelect::kUnset, 9, "Patch[9]=B", "BankSelMethod=2"},
        {1, 2, "Patch[130]=B", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patchLine);
        auto s = newSynth();
        s->setModel("M");
        addModeAndSet(*s, "Mode", "Set", "1-16");
        s->newUserBankNamed("B")->setPatches({makePatch("P", 4, c.msb, c.lsb)});
        const auto out = f.write(*s);
        EXPECT_NE(out.bytes.find(std::string(c.patchLine) + "\r\n"), std::string::npos) << out.bytes;
        // The method line is expected just for the two cases with a single byte; the others must
        // go without it.
        EXPECT_EQ(out.bytes.find("BankSelMethod") != std::string::npos, c.method != nullptr);
        if (c.method) {
            EXPECT_NE(out.bytes.find(c.method), std::string::npos);
        }
        // Nothing is lost here, unlike in the sample device. There an MSB-only bank stands beside
        // banks with both bytes in one instrument, here the method fits the single bank.
        EXPECT_TRUE(out.notWritten.empty());
        auto back = readWith(f, out.bytes);
        // Modes and sets are left out of the comparison, since the file does not hold them and the
        // reader makes its own default ones.
        EXPECT_EQ(summary(*back, false), summary(*s, false));
    }
}

TEST_F(SequencerFormatsTest, InsWritesChannelNameSetsThatDisagreeAsInstrumentsOfTheirOwn) {
    // General MIDI style: the drum channel's kits have the bank selects and programs of the
    // melodic patches.
    const auto& f = *formats::sequencerFormatById("ins");
    auto s = newSynth();
    s->setModel("GM");
    addModeAndSet(*s, "Mode", "Melodic", "1-9");
    s->newUserBankNamed("Tones")->setPatches({makePatch("Piano", 0, 0, 0), makePatch("Organ", 16, 0, 0)});
    addModeAndSet(*s, "Mode 2", "Drums", "10");
    // "Standard" has the bank select and program of "Piano" but another name. Merging the sets
    // would lose one of the two, so this set needs its own instrument.
    s->newUserBankNamed("Kits")->setPatches({makePatch("Standard", 0, 0, 0)});
    addModeAndSet(*s, "Mode 3", "More", "11");
    // Here "Piano" agrees with the first set and "Pad" is on a free program, so this set can join
    // the first instrument.
    s->newUserBankNamed("More tones")->setPatches({makePatch("Piano", 0, 0, 0), makePatch("Pad", 88, 0, 0)});
    s->updateAllBanks();
    const auto out = f.write(*s);
    EXPECT_EQ(out.notWritten,
              (std::vector<std::string>{
                  "3 modes not written",
                  "the channel assignments of 3 channel name sets not written (they are 2 instruments)",
              }));
    // The first instrument has the plain model name, the one split off adds the name of its set.
    ASSERT_EQ(f.instruments(out.bytes), (std::vector<std::string>{"GM", "GM Drums"}));
    // "Pad" ends up in "Tones": the bank select is the same, and the bank name met first is kept.
    EXPECT_EQ(summary(*readWith(f, out.bytes, "GM"), false),
              "bank Tones\n  Piano 0 0/0\n  Organ 16 0/0\n  Pad 88 0/0\n");
    EXPECT_EQ(summary(*readWith(f, out.bytes, "GM Drums"), false), "bank Kits\n  Standard 0 0/0\n");
}

TEST_F(SequencerFormatsTest, WritersCountWhatTheyLeaveOut) {
    auto s = newSynth();
    s->setModel("M");
    addModeAndSet(*s, "Mode", "Set", "1-16");
    auto bank = s->newUserBankNamed("B");
    bank->setMIDIInitialization("(0,3) [12]");
    // "One" and "Other" share bank select and program under different names, so one has to go
    // where these are the key. "Far" is above 127, which none of the formats tested here can
    // write.
    bank->setPatches({makePatch("One", 0, 0, 0), makePatch("Other", 0, 0, 0), makePatch("Far", 200, 0, 0)});
    auto unused = s->newNoteNameList();
    unused->setName("Unused");
    // The formats keyed by bank select leave out the second patch on program 0 and the list no
    // patch uses; Rosegarden and MusE keep both (the list as a key map or default drum map).
    const std::string init = "1 bank initialization not written";
    const std::string clash = "1 patch not written (another patch has the same bank select and program)";
    const std::string far = "1 patch not written (program outside 0-127)";
    const std::string unusedList = "1 note name list not written (no patch uses it)";
    const struct {
        const char* id;
        std::vector<std::string> notWritten;
    } cases[] = {
        {"ins", {init, clash, far, unusedList}},
        {"reabank", {init, clash, far, unusedList}},
        {"rgd", {init, far}},
        {"idf", {init, far, "1 note list name not written"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The device has one mode and one set on channels 1-16, and no note about modes or
        // channels is expected for it. Both notes do appear for the sample device with its two
        // modes.
        EXPECT_EQ(formats::sequencerFormatById(c.id)->write(*s).notWritten, c.notWritten);
    }
}

// --- REAPER bank files ------------------------------------------------------------------------

TEST_F(SequencerFormatsTest, ReabankReadsBanksAndComments) {
    const auto& f = *formats::sequencerFormatById("reabank");
    // Has blank lines, an indented comment, extra blanks around a name and a bank line without a
    // name.
    const std::string text = "// a comment\n\nBank 0 0 General MIDI\n0 Acoustic Grand\n1  Bright  Piano \n"
                             "  // another\nBank 127 3 Drums\n0 Standard\nBank 1 1\n5 X\n";
    EXPECT_TRUE(f.sniff(text));
    // This format has no instruments to choose from, so the list is empty even for a good file.
    EXPECT_TRUE(f.instruments(text).empty());
    auto s = readWith(f, text);
    // Blanks at the ends of a name are dropped, while the two inside "Bright  Piano" stay. The
    // bank without a name is called after its bank select, "Bank 1/1".
    EXPECT_EQ(summary(*s), "mode Default\n set Default [1-16]\n"
                           "bank General MIDI\n  Acoustic Grand 0 0/0\n  Bright  Piano 1 0/0\n"
                           "bank Drums\n  Standard 0 127/3\n"
                           "bank Bank 1/1\n  X 5 1/1\n");

    // Line numbers start at 1 and count every line of the text. The binary case passes its length,
    // because a string built from the bare literal would stop at the first zero byte; its 15 bytes
    // are 8 of binary data and the start of a bank line.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"Bank 0 0 A\n0 P\nBank 200 0 B\n1 Q\n",
         "line 3: a bank line needs MSB and LSB from 0 to 127: \"Bank 200 0 B\""},
        {"0 P\nBank 0 0 A\n", "line 1: program 0 before the first bank line"},
        {"Bank 0 0 A\nPiano\n", "line 2: neither a bank line nor a program from 0 to 127: \"Piano\""},
        {"Bank 0 0 A\n128 P\n", "line 2: neither a bank line nor a program from 0 to 127: \"128 P\""},
        // A long line is quoted in part, without its control characters.
        {"Bank 0 0 A\n" + std::string(100, 'x') + "\x01\n",
         "line 2: neither a bank line nor a program from 0 to 127: \"" + std::string(60, 'x') + "...\""},
        {std::string("\x7F"
                     "ELF\x02\x01\0\0Bank 0 0 A\n",
                     15),
         "not a REAPER bank file (binary data)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        readWith(f, c.text, {}, false);
        EXPECT_EQ(error, c.error);
    }
    // A good bank line further down is not enough when the text opens with the header of another
    // format.
    EXPECT_FALSE(f.sniff("[cubase parse file]\nBank 0 0 A\n"));
    // The two formats have to refuse each other's files, so that recognition does not hang on
    // which one is asked first.
    EXPECT_FALSE(f.sniff(kIns));
    EXPECT_FALSE(formats::sequencerFormatById("ins")->sniff(text));
}

TEST_F(SequencerFormatsTest, ReabankWritesBanksAndNoteNameFilesBeside) {
    const auto& f = *formats::sequencerFormatById("reabank");
    auto device = sampleDevice();
    const auto out = f.write(*device);
    // Manufacturer and model are written as comment lines. The reader takes them from there, which
    // is why they survive the round trip below.
    EXPECT_EQ(out.bytes,
              "// REAPER bank/program file written by Ondrelle\n// Manufacturer: Maker\n// Model: Box 1\n"
              "\nBank 0 0 Presets\n0 Grand\n1 Drums\n"
              "\nBank 5 0 User\n0 Pad\n"
              "\nBank 2 1 Favourites 2/1\n3 Lead\n");
    ASSERT_EQ(out.sideFiles.size(), 1u);
    // The file name joins the model and the name of the note list, and the notes inside are sorted
    // by number.
    EXPECT_EQ(out.sideFiles[0].first, "Box 1 - Kit.txt");
    EXPECT_EQ(out.sideFiles[0].second, "36 Kick\n38 Snare\n");
    EXPECT_EQ(out.notWritten,
              (std::vector<std::string>{
                  "2 modes not written",
                  "the channel assignments of 2 channel name sets not written",
                  "1 bank select without MSB or LSB written with 0 for it",
                  "the note name lists of 1 patch not written (the note names go in files of their own)",
                  "1 control name list not written",
              }));
    // Reads the main file by itself, without the note names beside it, so "Drums" comes back with
    // no notes.
    auto back = readWith(f, out.bytes);
    EXPECT_EQ(back->manufacturer(), "Maker");
    EXPECT_EQ(back->model(), "Box 1");
    EXPECT_EQ(summary(*back), "mode Default\n set Default [1-16]\n"
                              "bank Presets\n  Grand 0 0/0\n  Drums 1 0/0\n"
                              "bank User\n  Pad 0 5/0\n"
                              "bank Favourites 2/1\n  Lead 3 2/1\n");
    // The notes are already gone from the device read back, yet the main file is the same, since
    // it never held them.
    EXPECT_EQ(f.write(*back).bytes, out.bytes);
}

// --- real instrument definition files -----------------------------------------------------------

// An independent count of a file: the instruments of its definitions section, and per instrument
// the programs (0-127) of the lists its Patch[] lines name, following BasedOn.
struct Counted {
    std::vector<std::string> instruments;
    // Filled from Patch lines, so an instrument without any has no entry here although it is in
    // the list of instruments.
    std::map<std::string, std::size_t> patches;
};

Counted countIns(const std::string& bytes) {
    Counted c;
    // The inner map serves as a set of programs; a program listed twice in one list counts once.
    std::map<std::string, std::map<int, bool>> lists;
    std::map<std::string, std::string> based;
    std::map<std::string, std::vector<std::string>> uses;
    std::istringstream in(bytes);
    std::string section, current;
    // The lazy group leaves blanks inside the brackets to the pattern around it, so "[ Synth B ]"
    // yields "Synth B".
    const std::regex header(R"(^\s*\[\s*(.*?)\s*\]\s*$)");
    const std::regex entry(R"(^\s*(\d+)\s*=)");
    const std::regex basedOn(R"(^\s*BasedOn\s*=\s*(.*?)\s*$)");
    const std::regex patch(R"(^\s*Patch\[[^\]]*\]\s*=\s*(.*?)\s*$)");
    for (std::string line; std::getline(in, line);) {
        // getline removes the LF and leaves the CR, which would spoil the comparison with the
        // section names.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (!line.empty() && line[0] == '.') {
            section = line;
        } else if (std::regex_match(line, m, header)) {
            current = m[1];
            if (section == ".Instrument Definitions") c.instruments.push_back(current);
        } else if (section == ".Patch Names" && std::regex_search(line, m, entry)) {
            // Entries above 127 are passed over, as they are no MIDI programs.
            if (std::stoi(m[1]) <= 127) lists[current][std::stoi(m[1])] = true;
        } else if (section == ".Patch Names" && std::regex_match(line, m, basedOn)) {
            based[current] = m[1];
        } else if (section == ".Instrument Definitions" && std::regex_match(line, m, patch)) {
            // Repeats are kept: two Patch lines naming the same list stand for two banks, and
            // their patches count twice.
            uses[current].push_back(m[1]);
        }
    }
    for (const auto& [instrument, names] : uses)
        for (std::string name : names) {
            // The tag is removed just when no list has the full name, so a list whose own name has
            // a tag is still found. "Base {{ Tag }}" becomes "Base " here and "Base" after the
            // trim below.
            if (!lists.count(name))
                name = std::regex_replace(name, std::regex(R"(\s*\{\{[^}]*\}\}\s*)"), " ");
            name = std::regex_replace(name, std::regex(R"(^\s+|\s+$)"), "");
            std::map<int, bool> programs;
            // The two built-in numbering lists are not in the file and have 128 programs.
            if (name == "0..127" || name == "1..128")
                for (int i = 0; i < 128; ++i)
                    programs[i] = true;
            // Goes from a list to the one it is based on and gathers the programs in one map.
            // Derived in the text above has 1 and 2, Base has 0 and 1, which makes 3. The test on
            // based lets a list through that has a BasedOn line and no programs of its own.
            for (std::string l = name; lists.count(l) || based.count(l); l = based.count(l) ? based[l] : "") {
                for (const auto& [p, _] : lists[l])
                    programs[p] = true;
                if (!based.count(l)) break;
            }
            // Adds up over the Patch lines: Synth A in the text above has 2 programs from Base and
            // 3 from Derived, so 5.
            c.patches[instrument] += programs.size();
        }
    return c;
}

TEST_F(SequencerFormatsTest, CorpusInsFilesReadCompletely) {
    const auto dir = corpusDir("ins");
    // The corpus is optional, so its absence skips the test and does not fail it.
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    const auto& f = *formats::sequencerFormatById("ins");
    std::size_t files = 0, instruments = 0, patches = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const auto ext = e.path().extension();
        if (ext != ".ins" && ext != ".txt") continue;
        SCOPED_TRACE(e.path().filename().string());
        // value() throws when the file could not be read, which fails the test.
        const std::string bytes = readFileBytes(e.path()).value();
        ASSERT_TRUE(f.sniff(bytes));
        ++files;
        const Counted expected = countIns(bytes);
        // An assertion, because the loop below reads the instruments by these names.
        ASSERT_EQ(f.instruments(bytes), expected.instruments);
        for (const auto& name : expected.instruments) {
            SCOPED_TRACE(name);
            // Expects success, so a single line reported as bad in a corpus file fails the test.
            auto s = readWith(f, bytes, name);
            std::size_t count = 0;
            for (const auto& b : s->allBanks())
                count += b->patches().size();
            // The map is const here and has no operator[]; an instrument without Patch lines is
            // expected to have 0 patches.
            EXPECT_EQ(count, expected.patches.count(name) ? expected.patches.at(name) : 0u);
            ++instruments;
            patches += count;
        }
    }
    // An exact number, so a file that goes missing is noticed. It has to be changed along with the
    // corpus.
    EXPECT_EQ(files, 6u);
    std::cout << "[ corpus   ] " << files << " .ins files, " << instruments << " instruments, " << patches
              << " patches read\n";
}

} // namespace
