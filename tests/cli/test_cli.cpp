/*
 * Runs the command-line tool in process and compares its exit code, its output and its error text.
 * Two commands are registered by objects at namespace scope, so they exist before a test starts:
 * one records its arguments and a setting in two globals and then tries to change that setting,
 * the other throws. A test creates a TempHome before it runs the tool or asks for the settings
 * path, and clears a global before the run whose record it reads. What reaches the disk is judged
 * by comparing the settings file byte for byte.
 */
#include "CliCommand.h"
#include "CliMain.h"
#include "CliTestSupport.h"
#include "TestEnvironment.h"
#include "util/FileUtil.h"
#include "util/Value.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using namespace ondrelle;
using namespace ondrelle::cli;

namespace {
std::vector<std::string> gSeenArgs;
// Stays empty when the setting has no value. It holds a copy, so a test does not depend on the
// looked-up pointer after the command has returned.
std::optional<Value> gSeenValue;

// Commands registered the way command files register theirs.
const CliRegistrar registerProbe{{"test-probe", "Records what a command sees", "test-probe [ARG]...",
                                  [](CliContext& cli, const std::vector<std::string>& args) {
                                      gSeenArgs = args;
                                      // Reads through the current context and not through cli, to
                                      // show that an override also reaches code that is never
                                      // handed the CliContext.
                                      const Value* v =
                                          Context::current().settings().objectForKey("OD_midiOn");
                                      gSeenValue = v ? std::optional<Value>(*v) : std::nullopt;
                                      cli.settings().setBool("OD_midiOn", false);
                                      cli.settings().synchronize();
                                      // The arguments are recorded by now, so a test can check
                                      // them even though any argument makes the probe fail.
                                      return args.empty() ? 0 : cli.usageError("takes no arguments");
                                  }}};
// The lambda has no return statement and would deduce void, so it has to name int itself.
const CliRegistrar registerThrower{{"test-throw", "Fails by throwing", "test-throw",
                                    [](CliContext&, const std::vector<std::string>&) -> int {
                                        throw std::runtime_error("broken on purpose");
                                    }}};

using CliRun = clitest::CliResult;
using clitest::run;
} // namespace

TEST(CliTest, HelpAndVersionComeFromTheRegistry) {
    fakes::TempHome home;
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("  settings           Shows the settings in effect for this run\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("  test-probe         Records what a command sees\n"), std::string::npos);
    EXPECT_NE(help.out.find("--set KEY=VALUE"), std::string::npos);
    EXPECT_EQ(run({"help"}).out, help.out);
    const CliRun usage = run({"help", "test-probe"});
    EXPECT_EQ(usage.code, 0);
    EXPECT_EQ(
        usage.out,
        "usage: ondrelle-cli [--set KEY=VALUE]... test-probe [ARG]...\n  Records what a command sees\n");
    // The tool answers this --help before the command runs; the probe would have rejected it as an
    // argument.
    EXPECT_EQ(run({"test-probe", "--help"}).out, usage.out);
    const CliRun version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("ondrelle-cli ", 0), 0u);
}

TEST(CliTest, BadUsageExitsTwoWithOneLine) {
    fakes::TempHome home;
    // The --set cases lack a value, an equals sign or a key, or have a space in the key. The
    // override OD_midiOn=true is well formed, but no command follows it.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"--bogus", "settings"},
        {"--set"},
        {"--set", "novalue", "settings"},
        {"--set", "=x", "settings"},
        {"--set=bad key=1", "settings"},
        {"--set", "OD_midiOn=true"},
        {"help", "frobnicate"},
        {"test-probe", "extra"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CliRun r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.empty());
        // Must come before the newline check: for an empty string both find and size() - 1 give
        // npos, and the comparison would pass.
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind("ondrelle-cli: ", 0), 0u);
    }
}

TEST(CliTest, SetOverridesAreTypedAndNeverWritten) {
    fakes::TempHome home;
    const auto file = defaultSettingsFile();
    std::filesystem::create_directories(file.parent_path());
    Value user;
    user["OD_midiOn"] = false;
    const std::string stored = plist::toXml(user);
    ASSERT_TRUE(writeFileAtomically(file, stored));

    // Covers both spellings of the option and the typing of values: true, 3 and -5 print bare,
    // 12abc merely starts with digits and stays a quoted string, and Z= gives an empty string, not
    // a missing value.
    const CliRun r =
        run({"--set", "OD_midiOn=true", "--set=OD_pasteDelim=3", "--set", "OD_auditionFile=Tune 1.mid",
             "--set", "X=-5", "--set", "Y=12abc", "--set", "Z=", "settings", "OD_midiOn", "OD_pasteDelim",
             "OD_auditionFile", "X", "Y", "Z", "Nothing"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "OD_midiOn = true\nOD_pasteDelim = 3\nOD_auditionFile = \"Tune 1.mid\"\nX = -5\n"
                     "Y = \"12abc\"\nZ = \"\"\nNothing = (no value)\n");

    // The command sees the override through the current context, and the store stays read-only.
    gSeenValue.reset();
    EXPECT_EQ(run({"--set", "OD_midiOn=true", "test-probe"}).code, 0);
    ASSERT_TRUE(gSeenValue);
    EXPECT_EQ(*gSeenValue, Value(true));
    EXPECT_EQ(*readFileBytes(file), stored);

    // A save format given with --set brings its preset for the run; options given with --set win.
    EXPECT_EQ(run({"--set", "OD_saveFormat=1", "settings", "OD_writeModeSx", "OD_ptDefaults"}).out,
              "OD_writeModeSx = false\nOD_ptDefaults = true\n");
    // The single option stands before the save format here, so it wins by being explicit and not
    // by coming last.
    EXPECT_EQ(
        run({"--set", "OD_writeModeSx=true", "--set", "OD_saveFormat=1", "settings", "OD_writeModeSx"}).out,
        "OD_writeModeSx = true\n");
    EXPECT_EQ(*readFileBytes(file), stored);

    // Without an override the user's value holds.
    EXPECT_EQ(run({"settings", "OD_midiOn"}).out, "OD_midiOn = false\n");
}

TEST(CliTest, CommandsGetTheirArgumentsAndThrownErrorsExitOne) {
    fakes::TempHome home;
    gSeenArgs.clear();
    run({"test-probe", "a", "--set", "b"});
    // Options after the command name belong to the command. Parsed as an override, "b" would be
    // refused for having no equals sign.
    EXPECT_EQ(gSeenArgs, (std::vector<std::string>{"a", "--set", "b"}));
    const CliRun r = run({"test-throw"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "ondrelle-cli: test-throw: broken on purpose\n");
}

TEST(CliTest, BrokenSettingsFileStillRunsOnTheDefaults) {
    fakes::TempHome home;
    const auto file = defaultSettingsFile();
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(writeFileAtomically(file, "not a property list"));
    const CliRun r = run({"settings", "OD_midiOn"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "OD_midiOn = true\n");
    EXPECT_EQ(*readFileBytes(file), "not a property list");
}
