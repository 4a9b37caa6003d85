// ondrelle-cli smf info on files the tests write.
#include "CliMain.h"
#include "SMFWriter.h"
#include "TestEnvironment.h"
#include "util/FileUtil.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ondrelle;
using ondrelle::fakes::SMFWriter;

namespace {

struct SmfRun {
    int code;
    std::string out, err;
};
SmfRun cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    // The streams are passed in, so output and errors can be compared separately without starting
    // a process.
    const int code = cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}

class CliSmf : public ::testing::Test {
protected:
    // The file is written in the constructor body, when home already exists, so each test starts
    // with a fresh tune.
    CliSmf() {
        // Notes from 2 s on: 960 ticks a second at 480 per quarter and the default tempo.
        SMFWriter w(1);
        w.track().tempo(0, 500000);
        // The two notes follow each other without a gap: the first ends at tick 2880, where the
        // second begins.
        w.track().name(0, "Piano").note(1920, 2880, 0, 60, 90).note(2880, 3840, 0, 64, 80);
        // Channels count from 0 in the writer and from 1 in the output, so 9 is shown as channel
        // 10. This track gets no name, which brings out the default "Track 2".
        w.track().note(1920, 2400, 9, 36, 100);
        path = (home.path() / "tune.mid").string();
        w.write(path);
    }
    fakes::TempHome home;
    std::string path;
};

TEST_F(CliSmf, InfoShowsTracksAsSplitShiftAndLength) {
    const SmfRun r = cli({"smf", "info", path});
    EXPECT_EQ(r.code, 0) << r.err;
    // The shift is the time of the first note: 1920 / 960 = 2 s. The length runs from there to the
    // last note end: (3840 - 1920) / 960 = 2 s.
    EXPECT_EQ(r.out, "format: 1\n"
                     "division: 480 ticks per quarter note\n"
                     "tracks: 3 (from 3 track chunks)\n"
                     "  0\ttempo and channel-less events\n"
                     "  1\tchannel 1\t2 notes\tPiano\n"
                     "  2\tchannel 10\t1 notes\tTrack 2\n"
                     "start shift: 2.000000 s\n"
                     "length: 2.000000 s\n");
    const SmfRun j = cli({"smf", "info", path, "--json"});
    EXPECT_EQ(j.code, 0);
    // The JSON is compared as one text, so key order and number format are part of the check. The
    // tempo track has null for channel and name.
    EXPECT_EQ(j.out,
              "{\"format\": 1, \"trackChunks\": 3, \"division\": {\"ticksPerQuarter\": 480}, \"tracks\": "
              "[{\"track\": 0, \"channel\": null, \"name\": null, \"notes\": 0}, {\"track\": 1, \"channel\": "
              "1, \"name\": \"Piano\", \"notes\": 2}, {\"track\": 2, \"channel\": 10, \"name\": \"Track 2\", "
              "\"notes\": 1}], \"startShift\": 2.000000, \"length\": 2.000000, \"warnings\": 0}\n");
}

TEST_F(CliSmf, DumpPrintsOnlyTheRecordsInOrder) {
    const SmfRun r = cli({"smf", "info", path, "--dump"});
    EXPECT_EQ(r.code, 0);
    // The columns are time in nanoseconds, note, velocity and track, and velocity 0 marks the end
    // of a note. Time starts at the shift: tick 2400 is 480 ticks after 1920, half a second, so
    // 500000000. At 1000000000 the end of note 60 comes before the start of note 64.
    EXPECT_EQ(r.out, "0\t36\t100\t2\n"
                     "0\t60\t90\t1\n"
                     "500000000\t36\t0\t2\n"
                     "1000000000\t60\t0\t1\n"
                     "1000000000\t64\t80\t1\n"
                     "2000000000\t64\t0\t1\n");
}

TEST_F(CliSmf, BadUsageAndUnreadableFiles) {
    // The file has to exist, so that the last case fails on its content and not on opening it.
    ASSERT_TRUE(writeFileAtomically(home.path() / "text.mid", "not midi"));
    const std::string text = (home.path() / "text.mid").string();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    } cases[] = {
        {{"smf"}, 2, "ondrelle-cli: smf: usage: smf info FILE.mid [--json | --dump]\n"},
        {{"smf", "play"}, 2, "ondrelle-cli: smf: unknown smf command \"play\"\n"},
        {{"smf", "info", path, path}, 2, "ondrelle-cli: smf: info takes one FILE\n"},
        {{"smf", "info", path, "--xml"}, 2, "ondrelle-cli: smf: unknown option \"--xml\"\n"},
        {{"smf", "info", path, "--json", "--dump"},
         2,
         "ondrelle-cli: smf: --json and --dump exclude each other\n"},
        {{"smf", "info", text}, 1, "ondrelle-cli: smf: cannot read " + text + ": not a standard MIDI file\n"},
    };
    for (const Case& c : cases) {
        const SmfRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.err;
        // The whole message is compared, with its prefix and line end, and nothing may reach
        // standard output on a failure.
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
