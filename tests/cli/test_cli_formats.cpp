// ondrelle-cli on the other formats: opening by content, converting between all formats, naming
// the output inside a folder.
#include "CliMain.h"
#include "CliTestSupport.h"
#include "TestEnvironment.h"
#include "util/FileUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

using namespace ondrelle;
using namespace ondrelle::cli;

namespace {

namespace fs = std::filesystem;

using clitest::CliResult;
using clitest::run;
std::string fixture(const std::string& name) {
    // Some of these fixtures have no extension and some share .txt, which is what makes opening by
    // content worth testing.
    return std::string(OD_FIXTURES_DIR) + "/" + name;
}

// The patch lines of a Cubase script, sorted.
std::vector<std::string> patchLines(const std::string& script) {
    std::vector<std::string> lines;
    std::istringstream in(script);
    // The lines of the script end in a carriage return, so that is the separator. With the default
    // newline the whole script would come back as one line.
    for (std::string line; std::getline(in, line, '\r');)
        if (line.rfind("[p2,", 0) == 0) lines.push_back(line);
    // A round trip may change the order of the patches. Sorting makes the comparison depend on the
    // lines alone.
    std::sort(lines.begin(), lines.end());
    return lines;
}

struct CliFormatsTest : ::testing::Test {
    fakes::TempHome home;
    fs::path folder(const std::string& name) {
        const auto p = home.path() / name;
        // The folder exists before the command runs, so -o is taken as a folder and convert picks
        // the file name.
        fs::create_directories(p);
        return p;
    }
};

} // namespace

TEST_F(CliFormatsTest, InfoNamesTheReaderOfEveryFormat) {
    struct Case {
        const char* file;
        const char* format;
    } cases[] = {{"freemidi/Acme/Tonewheel X1", "freemidi"},
                 {"cubase/acme tonewheel x1.txt", "cubase"},
                 {"oms/Acme Tonewheel X1", "oms"},
                 {"giga/acme tonewheel list.txt", "giga"}};
    for (const auto& c : cases) {
        const CliResult r = run({"info", fixture(c.file), "--json"});
        EXPECT_EQ(r.code, 0) << c.file << r.err;
        EXPECT_NE(r.out.find(std::string("\"format\": \"") + c.format + "\""), std::string::npos)
            << c.file << r.out;
    }
    // Only the absence of a read error is checked here; the exit code of check also depends on
    // problems in the device.
    EXPECT_EQ(run({"check", fixture("oms/Acme Tonewheel X1")}).err.find("could not"), std::string::npos);
}

TEST_F(CliFormatsTest, ConvertsBetweenAllFormats) {
    const std::string cubase = fixture("cubase/acme tonewheel x1.txt");
    // Writing Cubase from Cubase gives the reference for the round trips. They are compared with
    // the output of the same writer and not with the fixture, so differences in layout do not
    // count.
    const CliResult direct = run({"convert", cubase, "--to", "cubase"});
    ASSERT_EQ(direct.code, 0) << direct.err;
    // The fixed count guards the later comparisons, since two empty lists would be equal as well.
    ASSERT_EQ(patchLines(direct.out).size(), 5u);

    // Cubase -> FreeMIDI (the folder names the manufacturer) -> Cubase keeps every patch line.
    const auto acme = folder("Acme");
    const CliResult toFreeMIDI = run({"convert", cubase, "--to", "freemidi", "-o", acme.string()});
    ASSERT_EQ(toFreeMIDI.code, 0) << toFreeMIDI.err;
    // The FreeMIDI file is named by the model alone. The manufacturer lives only in the name of
    // the folder, hence the folder called Acme.
    const auto freemidi = acme / "Tonewheel X1";
    // The next run reads this file, so the test stops here if it is absent.
    ASSERT_TRUE(fs::exists(freemidi));
    const CliResult back = run({"convert", freemidi.string(), "--to", "cubase"});
    ASSERT_EQ(back.code, 0) << back.err;
    EXPECT_EQ(patchLines(back.out), patchLines(direct.out));

    // Cubase -> MIDNAM -> Cubase too.
    const auto midnam = home.path() / "x.midnam";
    // Nothing exists at this path and it is no folder, so it is used as the file name as given.
    ASSERT_EQ(run({"convert", cubase, "--to", "midnam", "-o", midnam.string()}).code, 0);
    const CliResult viaMidnam = run({"convert", midnam.string(), "--to", "cubase"});
    ASSERT_EQ(viaMidnam.code, 0) << viaMidnam.err;
    EXPECT_EQ(patchLines(viaMidnam.out), patchLines(direct.out));

    // OMS and Gigastudio lists convert as well.
    for (const char* in : {"oms/Acme Tonewheel X1", "giga/acme tonewheel list.txt"})
        for (const char* to : {"midnam", "midnam-pt", "cubase", "freemidi", "sibelius"}) {
            // Two inputs times five targets make ten runs. They check only that a conversion
            // succeeds and writes something, not what it writes.
            const CliResult r = run({"convert", fixture(in), "--to", to});
            EXPECT_EQ(r.code, 0) << in << " " << to << r.err;
            EXPECT_FALSE(r.out.empty()) << in << " " << to;
        }
}

TEST_F(CliFormatsTest, OutputFolderGetsTheSaveNameOfTheFormat) {
    const std::string in = fixture("cubase/acme tonewheel x1.txt");
    // The five targets share one folder, so their names also have to differ from each other.
    const auto out = folder("out");
    // The naming rule belongs to the target. For one device midnam uses the model alone, midnam-pt
    // puts the manufacturer first, and cubase writes the full name in lower case. The two MIDNAM
    // presets therefore do not overwrite each other.
    struct Case {
        const char* to;
        const char* name;
    } cases[] = {{"midnam", "Tonewheel X1.midnam"},
                 {"midnam-pt", "Acme Tonewheel X1.midnam"},
                 {"cubase", "acme tonewheel x1.txt"},
                 {"freemidi", "Tonewheel X1"},
                 {"sibelius", "Acme Tonewheel X1.set"}};
    for (const auto& c : cases) {
        const CliResult r = run({"convert", in, "--to", c.to, "-o", out.string()});
        EXPECT_EQ(r.code, 0) << c.to << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(fs::exists(out / c.name)) << c.to;
    }
    const auto set = readFileBytes(out / "Acme Tonewheel X1.set");
    // Counting from 0 is the default; --sibelius-from1 below turns the same line to "False".
    EXPECT_NE(set->find("\t\tProgramsCountFrom0 \"True\"\n"), std::string::npos);
    const CliResult from1 = run({"convert", in, "--to", "sibelius", "--sibelius-from1"});
    EXPECT_NE(from1.out.find("\t\tProgramsCountFrom0 \"False\"\n"), std::string::npos);
    EXPECT_NE(from1.out.find("\t\t120/0/0 \"Rock Kit\"\n"), std::string::npos);
    // The option has a meaning for the sibelius target only, so with another target it is refused
    // as bad usage and not ignored.
    EXPECT_EQ(run({"convert", in, "--to", "cubase", "--sibelius-from1"}).code, 2);
}
