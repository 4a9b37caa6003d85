// ondrelle-cli convert over several files and into the sequencer formats.
#include "CliMain.h"
#include "CliTestSupport.h"
#include "TestEnvironment.h"
#include "formats/ReaderEntries.h"
#include "formats/SequencerFormats.h"
#include "midi/GlobalPrefs.h"
#include "model/ODBank.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

using namespace ondrelle;
using namespace ondrelle::cli;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

using clitest::CliResult;
using clitest::run;
std::string fixture(const std::string& name) {
    return std::string(OD_FIXTURES_DIR) + "/" + name;
}

// Gives each test a home of its own, under which the converted files are written and read back.
struct CliConvertTest : ::testing::Test {
    fakes::TempHome home;

    // The models and bank count of a written sequencer file, read through its format.
    std::string readBack(const std::string& id, const fs::path& path) {
        // Declared before the synth, so it is destroyed after it and the context outlives the
        // device read in it.
        fakes::TestContext ctx;
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        ODSynth synth;
        // The device is made the active one before the reader runs, because the reader fills this
        // same synth.
        Context::current().instance<GlobalPrefs>().setActiveSynth(&synth);
        const auto bytes = readFileBytes(path);
        // Failures come back as text too, so the caller's EXPECT_EQ prints the reason in place of
        // the model and bank count. The id must be a known one, as the format pointer is used
        // without a check.
        if (!bytes) return "unreadable";
        std::string error;
        if (!formats::sequencerFormatById(id)->read(synth, *bytes, "", error)) return error;
        // Runs after a successful read and before the model and banks are looked at, which
        // completes the device.
        formats::finishRead(synth);
        return synth.model() + ", " + std::to_string(synth.countOfAllBanks()) + " banks";
    }
};

TEST_F(CliConvertTest, SeveralFilesGoIntoAFolderWithProgressWarningsAndASummary) {
    const fs::path out = home.path() / "library";
    const std::string midnam = fixture("midnam/device_full.midnam");
    const std::string cubase = fixture("cubase/acme tonewheel x1.txt");
    const std::string oms = fixture("oms/Acme Tonewheel X1");
    const CliResult r = run({"convert", midnam, cubase, oms, "/nonexistent/x.midnam", "--to", "rgd", "-o",
                             out.string(), "--progress"});
    // One bad file makes the exit code 1 but does not stop the others: the three good ones are
    // written and checked below.
    EXPECT_EQ(r.code, 1); // one file failed
    // Progress, warnings and the summary go to the error stream, so standard output stays empty
    // when a folder is given.
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("[1/4] " + midnam + "\n"));
    EXPECT_THAT(r.err, HasSubstr("[4/4] /nonexistent/x.midnam\n"));
    EXPECT_THAT(
        r.err,
        HasSubstr(midnam +
                  ": Rosegarden device files: the channel assignments of 2 channel name sets not written; "));
    EXPECT_THAT(r.err, HasSubstr("converted 3, warnings 3, failed 1\n"));
    // Two devices of one name do not overwrite each other.
    EXPECT_EQ(readBack("rgd", out / "Acme Tonewheel X1.rgd"), "Acme Tonewheel X1, 5 banks");
    // The Cubase and OMS fixtures describe devices of the same name, so the second file gets a
    // number before its extension. The differing bank counts, 5 and 3, prove that both devices
    // were kept.
    EXPECT_EQ(readBack("rgd", out / "Acme Tonewheel X1 2.rgd"), "Acme Tonewheel X1, 3 banks");
    EXPECT_EQ(readBack("rgd", out / "Acme & Sons Tone \"One\".rgd"), "Acme & Sons Tone \"One\", 5 banks");

    // Without a terminal or --progress only the summary of several files is shown.
    const CliResult quiet = run({"convert", midnam, cubase, "--to", "idf", "-o", out.string()});
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_THAT(quiet.err, ::testing::Not(HasSubstr("[1/2]")));
    EXPECT_THAT(quiet.err, HasSubstr("converted 2, warnings 2, failed 0\n"));
    // An instrument file keeps one bank per bank select.
    EXPECT_EQ(readBack("idf", out / "Acme Tonewheel X1.idf"), "Acme Tonewheel X1, 3 banks");
}

TEST_F(CliConvertTest, TwoDevicesOfOneNameKeepTheirNoteNameFiles) {
    const fs::path out = home.path() / "banks";
    const std::string midnam = fixture("midnam/device_full.midnam");
    // The same file given twice makes every output name collide, both the bank files and the note
    // name files written beside them.
    const CliResult r = run({"convert", midnam, midnam, "--to", "reabank", "-o", out.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    // A directory is listed in no fixed order, so the names are sorted into a set. Comparing the
    // whole set also catches a stray or missing file.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names,
              (std::set<std::string>{"Acme & Sons Tone \"One\".reabank", "Acme & Sons Tone \"One\" 2.reabank",
                                     "Tone \"One\" - Kit.txt", "Tone \"One\" - Kit 2.txt"}));
}

TEST_F(CliConvertTest, OneFileGoesToStandardOutputAndBadUseIsRefused) {
    const std::string cubase = fixture("cubase/acme tonewheel x1.txt");
    // Without -o the converted bytes go to standard output and the warnings to the error stream,
    // so the output can be piped. A single file gets no summary.
    const CliResult idf = run({"convert", cubase, "--to", "idf"});
    EXPECT_EQ(idf.code, 0) << idf.err;
    EXPECT_THAT(idf.out, HasSubstr("<MidiInstrument name=\"Acme Tonewheel X1\">"));
    EXPECT_THAT(idf.err, HasSubstr("MusE instrument definitions: "));
    EXPECT_THAT(idf.err, ::testing::Not(HasSubstr("converted")));

    // These are errors of use, so each expects code 2, unlike the 1 for a file that could not be
    // converted. The "wav" case compares just the start of the list of formats, which leaves room
    // for more at its end.
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"convert", cubase, cubase, "--to", "rgd"}, "several files need -o FOLDER"},
        {{"convert", cubase, "--to", "wav"},
         "cannot write \"wav\" (midnam|midnam-pt|cubase|freemidi|sibelius"},
        {{"convert", cubase, "--to", "rgd", "--frob"}, "unknown option --frob"},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_THAT(r.err, HasSubstr(c.error));
    }
}

} // namespace
