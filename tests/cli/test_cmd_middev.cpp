/*
 * Runs the middev command inside the test process on a temporary device folder and checks both its
 * output and the files it leaves there. A helper puts the command name and the folder in front of
 * the arguments, then collects the exit code and the two streams. The tests write a device file by
 * hand, change it with set, and look at the result with a separate show, so a change has to pass
 * through the disk to be seen. Within a test the steps build on each other and their order
 * matters.
 */
#include "CliMain.h"
#include "TestEnvironment.h"
#include "util/FileUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace ondrelle;
namespace fs = std::filesystem;

namespace {
struct MiddevRun {
    int code;
    std::string out, err;
};
MiddevRun middev(const fs::path& folder, std::vector<std::string> args) {
    // The common arguments go in front, so a caller starts with the subcommand. An empty list
    // leaves no subcommand at all, which is one of the bad cases below.
    args.insert(args.begin(), {"middev", "--folder", folder.string()});
    std::ostringstream out, err;
    const int code = cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}
} // namespace

TEST(CliMiddev, ListSetShowDeleteAndDups) {
    fakes::TempHome home;
    const fs::path folder = home.path() / "Devices";
    fs::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the first command reads it. The two entries have the same manufacturer and model but
    // differ in IsSampler.
    std::ofstream(folder / "Acme.middev")
        << "<MIDIDeviceTypes>\n\t<MIDIDeviceType Manufacturer=\"Acme\" Model=\"X1\" IsSampler=\"true\">\n"
           "\t</MIDIDeviceType>\n\n\t<MIDIDeviceType Manufacturer=\"Acme\" "
           "Model=\"X1\">\n\t</MIDIDeviceType>\n"
           "</MIDIDeviceTypes>";

    // The doubled entry is listed once, with the file in the last column. dups puts the file
    // first.
    EXPECT_EQ(middev(folder, {"list"}).out, "Acme\tX1\t" + (folder / "Acme.middev").string() + "\n");
    EXPECT_EQ(middev(folder, {"dups"}).out, (folder / "Acme.middev").string() + "\tAcme\tX1\n");

    // set changes only what it is given on an existing entry.
    MiddevRun set = middev(folder, {"set", "Acme", "X1", "--receives-channels", "4", "--flag",
                                    "Transmits.Clock=true", "--flag", "IsSampler=false"});
    ASSERT_EQ(set.code, 0) << set.err;
    const MiddevRun show = middev(folder, {"show", "Acme", "X1"});
    EXPECT_EQ(show.code, 0);
    // The entry said "true" before, so this shows that a flag can also be switched off.
    EXPECT_NE(show.out.find("IsSampler=\"false\""), std::string::npos);
    EXPECT_NE(show.out.find("<Receives MaxChannels=\"4\""), std::string::npos);
    // Only Clock was given for Transmits. The channel count stays empty and the other flag shown
    // is written as "false".
    EXPECT_NE(show.out.find("<Transmits MaxChannels=\"\" MTC=\"false\" Clock=\"true\""), std::string::npos);

    // A new manufacturer gets a file; deleting its entry takes it away again.
    ASSERT_EQ(middev(folder, {"set", "Bolt/Co", "One"}).code, 0);
    // A slash cannot be part of a file name, so it becomes a colon in both the folder and the file
    // name. The text inside the file is separate from that.
    const fs::path bolt = folder / "Bolt:Co" / "Bolt:Co.middev";
    EXPECT_TRUE(fs::exists(bolt));
    EXPECT_NE(readFileBytes(bolt)->find("Model=\"One\""), std::string::npos);
    EXPECT_EQ(middev(folder, {"delete", "Bolt/Co", "One"}).code, 0);
    // The check is on the folder and not just the file: deleting the last entry removes both.
    EXPECT_FALSE(fs::exists(bolt.parent_path()));

    struct Bad {
        std::vector<std::string> args;
        int code;
    };
    // Code 1 is for an entry that is not there, code 2 for arguments that are wrong in themselves.
    // A flag needs a known name and an accepted value, so both Bogus=true and IsMixer=yes are
    // refused.
    for (const auto& b : {Bad{{"show", "Acme", "Nope"}, 1}, Bad{{"delete", "Acme", "Nope"}, 1},
                          Bad{{"set", "Acme"}, 2}, Bad{{"set", "A", "B", "--flag", "Bogus=true"}, 2},
                          Bad{{"set", "A", "B", "--flag", "IsMixer=yes"}, 2}, Bad{{"frob"}, 2},
                          Bad{{"list", "x"}, 2}, Bad{{}, 2}})
        EXPECT_EQ(middev(folder, b.args).code, b.code) << (b.args.empty() ? "" : b.args[0]);
    // A missing folder is an error and is not treated as an empty list.
    EXPECT_EQ(middev(home.path() / "missing", {"list"}).code, 1);
}

TEST(CliMiddev, EntriesThatAreNotUtf8ReadAndOnesThatDoNotReadAreNeverSet) {
    fakes::TempHome home;
    const fs::path folder = home.path() / "Devices";
    fs::create_directories(folder);
    // The byte E9 is an e with acute accent in Latin-1 and is not valid UTF-8 in this place. The
    // second entry lacks the quotes around 16, which XML requires, so it does not parse while its
    // neighbour does.
    const std::string text = "<MIDIDeviceTypes>\n\t<MIDIDeviceType Manufacturer=\"Lat\xe9n\" Model=\"X\">\n"
                             "\t\t<Receives MaxChannels=\"16\"/>\n\t</MIDIDeviceType>\n\n"
                             "\t<MIDIDeviceType Manufacturer=\"Lat\xe9n\" Model=\"Bad\">\n"
                             "\t\t<Receives MaxChannels=16/>\n\t</MIDIDeviceType>\n</MIDIDeviceTypes>";
    // Binary mode keeps the bytes exactly as they stand in the string, which the comparison after
    // the refused set relies on.
    std::ofstream(folder / "Latin.middev", std::ios::binary) << text;

    // The name is asked for in UTF-8, where the same letter is C3 A9, and show answers in UTF-8
    // too.
    const MiddevRun show = middev(folder, {"show", "Lat\xC3\xA9n", "X"});
    ASSERT_EQ(show.code, 0) << show.err;
    EXPECT_NE(show.out.find("Manufacturer=\"Lat\xC3\xA9n\""), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("<Receives MaxChannels=\"16\""), std::string::npos) << show.out;

    const MiddevRun set = middev(folder, {"set", "Lat\xC3\xA9n", "Bad", "--receives-channels", "4"});
    EXPECT_EQ(set.code, 1);
    EXPECT_NE(set.err.find("does not read; it is left as it is"), std::string::npos) << set.err;
    // A refused set must leave the file unchanged to the byte, including the entry that does not
    // parse.
    EXPECT_EQ(readFileBytes(folder / "Latin.middev"), text);

    // The unreadable neighbour does not block a change to the good entry in the same file.
    ASSERT_EQ(middev(folder, {"set", "Lat\xC3\xA9n", "X", "--transmits-channels", "2"}).code, 0);
    const MiddevRun after = middev(folder, {"show", "Lat\xC3\xA9n", "X"});
    // Only the transmit channels were given, so the 16 receive channels from the original text
    // must still be there.
    EXPECT_NE(after.out.find("<Receives MaxChannels=\"16\""), std::string::npos) << after.out;
    EXPECT_NE(after.out.find("<Transmits MaxChannels=\"2\""), std::string::npos) << after.out;
}
