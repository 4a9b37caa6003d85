// The device commands of ondrelle-cli on small files of our own.
#include "CliMain.h"
#include "CliTestSupport.h"
#include "TestEnvironment.h"
#include "util/FileUtil.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ondrelle;
using namespace ondrelle::cli;

namespace {

using clitest::CliResult;
using clitest::run;
std::string fixture(const std::string& name) {
    // Names are relative to the midnam fixtures here.
    return std::string(OD_FIXTURES_DIR) + "/midnam/" + name;
}
std::string text(const std::string& path) {
    // A file that cannot be read becomes "(missing)", where taking the value of an empty optional
    // would throw.
    return readFileBytes(path).value_or("(missing)");
}

struct CliDeviceTest : ::testing::Test {
    fakes::TempHome home;
    std::string file(const std::string& name, const std::string& content) {
        const auto p = (home.path() / name).string();
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a string.
        EXPECT_TRUE(writeFileAtomically(p, content));
        return p;
    }
};

} // namespace

TEST_F(CliDeviceTest, ConvertWritesEitherPresetToOutOrStandardOutput) {
    const std::string in = fixture("device_full.midnam");
    const CliResult dp = run({"convert", in, "--to", "midnam"});
    EXPECT_EQ(dp.code, 0) << dp.err;
    // The whole output is compared byte for byte, so a change in white space or element order in
    // the writer also fails here and needs new expected files.
    EXPECT_EQ(dp.out, text(fixture("device_full.dp.expected.midnam")));
    const CliResult pt = run({"convert", in, "--to", "midnam-pt"});
    // The same input with the other preset must match a different expected file, which shows that
    // --to selects more than the extension.
    EXPECT_EQ(pt.out, text(fixture("device_full.pt.expected.midnam")));
    // --set wins over the preset.
    const std::string out = (home.path() / "out.midnam").string();
    // The --set options stand before the command name. They change two settings that the preset
    // would otherwise decide, and -o names a file here since nothing exists at that path.
    const CliResult set = run({"--set", "OD_usesPatchlist=false", "--set", "OD_writeBankSx=true", "convert",
                               in, "--to", "midnam", "-o", out});
    EXPECT_EQ(set.code, 0) << set.err;
    // With -o the document goes to the file alone and standard output stays empty.
    EXPECT_EQ(set.out, "");
    EXPECT_EQ(text(out), text(fixture("device_full.embedded.expected.midnam")));
}

TEST_F(CliDeviceTest, InfoJsonHoldsTheDevice) {
    // --patches is needed for the patch fields among the parts below. Without it they are left
    // out, as the last check of this test shows.
    const CliResult r = run({"info", fixture("device_full.midnam"), "--json", "--patches"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Each part is searched for anywhere in the output, so this checks the presence and spelling
    // of the fields but not their order or nesting. The model shows that quotes are escaped in
    // JSON, and the manufacturer that an ampersand is written plainly and not as an XML entity.
    for (const char* part :
         {"\"format\": \"midnam\"", "\"manufacturer\": \"Acme & Sons\"", "\"model\": \"Tone \\\"One\\\"\"",
          "\"flavor\": 2", "\"name\": \"Piano <A>\"", "\"msb\": 5", "\"lsb\": 1",
          "\"init\": \"<F0 43 10 4C F7>\"", "\"patchList\": \"pianos\"", "\"rom\": true",
          "\"collection\": true", "\"orphan\": true", "\"named\": 2", "\"groups\": 1",
          "\"noteList\": \"Kit\"", "\"number\": \"A2\"", "\"program\": 9", "\"patches\": null"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    // Without --json the same device is printed as labelled lines.
    const CliResult plain = run({"info", fixture("device_full.midnam")});
    EXPECT_NE(plain.out.find("Manufacturer: Acme & Sons\n"), std::string::npos);
    EXPECT_EQ(run({"info", fixture("device_full.midnam"), "--json"}).out.find("patchNames"),
              std::string::npos);
}

TEST_F(CliDeviceTest, CheckReportsAndExitsOneWithProblems) {
    const CliResult r = run({"check", fixture("device_full.midnam")});
    // Finding problems is a result and not a crash: the report goes to standard output and the
    // exit code 1 lets a script notice it.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "Orphaned patch lists (they will NOT be saved) \n\t Bass\n\n");
    // The clean file is the expected output of convert. Orphaned patch lists are not saved, so the
    // "Bass" list that is reported above is gone from it.
    const std::string clean = file("clean.midnam", text(fixture("device_full.dp.expected.midnam")));
    const CliResult ok = run({"check", clean});
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.out, "No problems found\n");
}

TEST_F(CliDeviceTest, ModelOptionChoosesAmongSeveral) {
    // One device entry with two Model elements is enough to make a choice necessary; both share
    // the manufacturer.
    const std::string two =
        file("two.midnam", "<MIDINameDocument><Author/><MasterDeviceNames><Manufacturer>M</Manufacturer>"
                           "<Model>First</Model><Model>Second</Model></MasterDeviceNames>"
                           "</MIDINameDocument>");
    // Without --model the first model in the file is taken.
    EXPECT_NE(run({"info", two}).out.find("Model: First\n"), std::string::npos);
    EXPECT_NE(run({"info", two, "--model", "Second"}).out.find("Model: Second\n"), std::string::npos);
}

TEST_F(CliDeviceTest, BadUsageAndBadFiles) {
    const std::string in = fixture("device_full.midnam");
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Code 2 stands for a wrong command line: no target, an unknown target, no input, an unknown
    // option, or one argument too many. Code 1 stands for a proper command whose file cannot be
    // opened.
    for (const auto& c : std::vector<Case>{{{"convert", in}, 2},
                                           {{"convert", in, "--to", "gif"}, 2},
                                           {{"convert", "--to", "midnam"}, 2},
                                           {{"info", in, "--frob"}, 2},
                                           {{"info", in, "other"}, 2},
                                           {{"check"}, 2},
                                           {{"info", "/nonexistent/x.midnam"}, 1},
                                           {{"convert", "/nonexistent/x.midnam", "--to", "midnam"}, 1}}) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << " " << r.err;
        // A failure must also say something on the error stream, whatever the wording.
        EXPECT_FALSE(r.err.empty());
    }
    // The manufacturer is complete before the wrong end tag, so the reader has something to keep
    // when it stops.
    const std::string broken = file("broken.midnam", "<MIDINameDocument><MasterDeviceNames><Manufacturer>Kept"
                                                     "</Manufacturer></Oops>");
    const CliResult conv = run({"convert", broken, "--to", "midnam"});
    EXPECT_EQ(conv.code, 1);
    // convert writes no partial document after a read error, whereas info below prints what it has
    // and still exits with 1.
    EXPECT_EQ(conv.out, "");
    EXPECT_NE(conv.err.find("mismatched tag"), std::string::npos);
    const CliResult info = run({"info", broken});
    EXPECT_EQ(info.code, 1);
    EXPECT_NE(info.out.find("Manufacturer: Kept\n"), std::string::npos); // what was read is shown
}
