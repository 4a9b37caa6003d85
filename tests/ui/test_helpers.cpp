/*
 * Exercises the helpers that create and probe folders and those that keep a default path for each
 * save format. The folder helpers answer false on failure and report through the test UI, whose
 * recorded alerts show which step failed. The path helpers work on the settings, where the current
 * save format selects the entry, so it has to be set before each call.
 */
#include "TestEnvironment.h"
#include "ui/ODHelpers.h"
#include "util/FileUtil.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace ondrelle;

TEST(ODHelpersTest, MakeWriteableDirectoryCreatesOneLevelAndLeavesNoProbe) {
    fakes::TestContext t;
    const auto folder = t.home() / "Categories";
    EXPECT_TRUE(ODHelpers::makeWriteableDirectory(folder, t.ui()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // A file of the probe's name that was already there survives.
    ASSERT_TRUE(writeFileAtomically(folder / "dfgohw45t", "keep"));
    EXPECT_TRUE(ODHelpers::testWritePermissions(folder, t.ui()));
    EXPECT_EQ(*readFileBytes(folder / "dfgohw45t"), "keep");
    // One entry means the probe neither left a file behind nor removed the one it found.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

    // Parent folders are not created.
    const auto deep = t.home() / "missing" / "deeper";
    EXPECT_FALSE(ODHelpers::makeWriteableDirectory(deep, t.ui()));
    EXPECT_FALSE(std::filesystem::exists(deep));
    ASSERT_EQ(t.ui().alerts.size(), 1u);
    // A failed creation raises alert1 without further info; a failed write probe raises alert with
    // a hint about permissions.
    EXPECT_EQ(t.ui().alerts[0].kind, "alert1");
    EXPECT_EQ(t.ui().alerts[0].message, "Can't create directory at: " + deep.string());
    EXPECT_EQ(t.ui().alerts[0].info, "");
}

TEST(ODHelpersTest, FolderThatCannotTakeFilesAlertsAndAnswersFalse) {
    fakes::TestContext t;
    // A plain file stands where a folder is expected. The probe reports it as unwritable, creation
    // reports that it cannot make the directory, and neither may touch the file's content.
    const auto file = t.home() / "plain-file";
    ASSERT_TRUE(writeFileAtomically(file, "x"));
    t.ui().alertAnswers = {false};
    EXPECT_FALSE(ODHelpers::testWritePermissions(file, t.ui()));
    ASSERT_EQ(t.ui().alerts.size(), 1u);
    EXPECT_EQ(t.ui().alerts[0].kind, "alert");
    EXPECT_EQ(t.ui().alerts[0].message, "Unable to write to folder: " + file.string());
    EXPECT_EQ(t.ui().alerts[0].info, "Check POSIX permissions");
    t.ui().alerts.clear();
    EXPECT_FALSE(ODHelpers::makeWriteableDirectory(file, t.ui()));
    EXPECT_EQ(t.ui().messages(), (std::vector<std::string>{"Can't create directory at: " + file.string()}));
    EXPECT_EQ(*readFileBytes(file), "x");
}

TEST(ODHelpersTest, UnwritableFolderAlertsAndAnswersFalse) {
    // Root may write whatever the mode bits say, so the expected failure would not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    fakes::TestContext t;
    const auto folder = t.home() / "locked";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0555);
    // The folder already exists, so the write probe is the step that fails here, not the creation.
    EXPECT_FALSE(ODHelpers::makeWriteableDirectory(folder, t.ui()));
    ::chmod(folder.c_str(), 0755);
    // The mode is restored before this assertion, because a failing ASSERT leaves the test at once
    // and would keep the folder locked.
    ASSERT_EQ(t.ui().alerts.size(), 1u);
    EXPECT_EQ(t.ui().alerts[0].kind, "alert");
    EXPECT_EQ(t.ui().alerts[0].message, "Unable to write to folder: " + folder.string());
    EXPECT_EQ(t.ui().alerts[0].info, "Check POSIX permissions");
}

TEST(ODHelpersTest, FormatPathFollowsTheSaveFormat) {
    fakes::TestContext t;
    auto& s = t.settings();
    // The save format is the index into this array. Format 0 reads ~/DP with the tilde expanded to
    // the home folder, and format 2 reads the home folder itself.
    s.setObject("OD_defaultPatchFolders", Value(Value::Array{Value("~/DP"), Value("/abs/PT"), Value("~")}));
    s.setInteger("OD_saveFormat", 0);
    EXPECT_EQ(ODHelpers::fmtPath(s), t.home().string() + "/DP");
    s.setInteger("OD_saveFormat", 2);
    EXPECT_EQ(ODHelpers::fmtPath(s), t.home().string());
    s.setInteger("OD_saveFormat", 3); // no entry for it
    EXPECT_EQ(ODHelpers::fmtPath(s), "");

    LogCapture log;
    s.setInteger("OD_saveFormat", 1);
    ODHelpers::setFmtPath(s, "/new/PT");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FormatPath set to: /new/PT"}));
    EXPECT_EQ(ODHelpers::fmtPath(s), "/new/PT");
    EXPECT_EQ(s.stringForKey("NSNavLastRootDirectory"), "/new/PT");
    // Index 3 is one past the three entries, so setting it appends a fourth. The other entries
    // keep their stored form, tildes included.
    s.setInteger("OD_saveFormat", 3);
    ODHelpers::setFmtPath(s, "/new/FM");
    EXPECT_EQ(s.arrayForKey("OD_defaultPatchFolders"),
              (Value::Array{Value("~/DP"), Value("/new/PT"), Value("~"), Value("/new/FM")}));

    // Written to disk.
    Settings again(s.file());
    // This second object gets its values from the file, so the path proves that setFmtPath saved
    // it and did not just change memory.
    again.load();
    EXPECT_EQ(again.stringForKey("NSNavLastRootDirectory"), "/new/FM");
}
