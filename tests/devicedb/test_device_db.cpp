/*
 * Runs ODDeviceDB on real middev files under the test context's home folder. The fixture points
 * the settings at F0 and its two vendor folders and keeps the payloads of update notifications. A
 * test writes files, calls scanned() and then compares the lists, the files on disk, the alerts
 * and those payloads. Files and queued answers have to be in place before the scan, which reads
 * the files and may ask a question.
 */
#include "devicedb/ODDeviceDB.h"

#include "DeviceDbTestSupport.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace ondrelle;
using namespace ondrelle::testing;
namespace fs = std::filesystem;

namespace {

// Member order matters: the paths are built from ctx, so ctx comes first, and sub is declared
// after posted so that it is destroyed before the vector its callback appends to.
struct DeviceDBTest : ::testing::Test {
    fakes::TestContext ctx;
    fs::path f0 = ctx.home() / "MIDI Devices";
    fs::path f1 = f0 / "MOTU";
    fs::path f2 = f0 / "Digidesign";
    std::vector<Value> posted; ///< payloads of "updateMiddevs"
    NotificationCenter::Subscription sub;

    // The array holds the MIDI Devices folder, then MOTU, then Digidesign. None of the three is
    // created here, so a test that writes no file meets a missing folder.
    DeviceDBTest() {
        Value::Array folders{Value(f0.string()), Value(f1.string()), Value(f2.string())};
        ctx.settings().setObject(devicedbkeys::kDefaultMiddevFolders, Value(folders));
        ctx.settings().setBool(devicedbkeys::kMiddevMfgFolders, false);
        sub = ctx.notifications().addObserver(ODDeviceDB::kUpdateMiddevs,
                                              [this](const Notification& n) { posted.push_back(n.payload); });
    }
    ODDeviceDB& db() { return ctx.context().instance<ODDeviceDB>(); }
    // Scans anew on each call, so a test can change the disk and call it again; the new results
    // replace those of the previous scan.
    ODDeviceDB& scanned() {
        db().scanForMiddevFiles();
        return db();
    }
    static Value mfgModel(const std::string& m, const std::string& d) {
        Value::Dict v;
        v["mfg"] = Value(m);
        v["model"] = Value(d);
        return Value(v);
    }
};

} // namespace

TEST_F(DeviceDBTest, MissingFolderAlertsNamingTheFolderLookedFor) {
    ODDeviceDB& d = scanned();
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "Unable to find the MIDI Devices folder at: " + f0.string());
    EXPECT_EQ(ctx.ui().alerts[0].info, "Neither AMS nor Ondrelle will work properly without this");
    EXPECT_FALSE(d.hasMiddevs());
    EXPECT_TRUE(d.manufacturers().empty());
    EXPECT_FALSE(d.entryForKey("AcmeX1"));
    // The cache folder was made at creation.
    EXPECT_TRUE(fs::is_directory(d.middevFilesCache().parent_path()));
}

TEST_F(DeviceDBTest, VendorFolderChoiceDecidesWhatIsScannedAndScreened) {
    writeFile(f0 / "Acme.middev", middevFile("\n", {{"Acme", "A"}}));
    writeFile(f1 / "Motu.middev", middevFile("\n", {{"Motu", "M"}}));
    writeFile(f2 / "Digi.middev", middevFile("\n", {{"Digi", "D"}}));

    // answer is the index of the pressed button in {MOTU, Digidesign}; the two flags tell which
    // vendor is then expected to be screened out.
    struct Case {
        int answer;
        std::vector<std::string> mfgs;
        bool motuOut, digiOut;
    };
    // Answer 0 reads the MOTU folder alone, so Acme from F0 is missing too. Answer 1 reads F0 with
    // its subfolders and drops what lies under MOTU, which leaves Acme and Digi.
    for (const auto& c : {Case{0, {"Motu"}, false, true}, Case{1, {"Acme", "Digi"}, true, false}}) {
        ctx.ui().alerts.clear();
        ctx.ui().chooseAnswers.push_back(c.answer);
        ODDeviceDB& d = scanned();
        ASSERT_EQ(ctx.ui().alerts.size(), 1u);
        EXPECT_EQ(ctx.ui().alerts[0].message,
                  "Your <MIDI Devices> folder contains middevs for both MOTU and Digidesign");
        EXPECT_EQ(ctx.ui().alerts[0].info, "Ondrelle cannot use both. Select which set of middevs to use");
        EXPECT_EQ(ctx.ui().alerts[0].buttons, (std::vector<std::string>{"MOTU", "Digidesign"}));
        EXPECT_EQ(d.manufacturers(), c.mfgs) << c.answer;
        EXPECT_EQ(d.screenOutMOTU(), c.motuOut);
        EXPECT_EQ(d.screenOutDIGI(), c.digiOut);
    }
    // Choosing Digidesign lists F0 (the MOTU file too) and skips the lines under F1.
    const std::string list = fileText(db().middevFilesCache());
    // The cache holds one path per line with a closing newline, ordered by path: Acme.middev,
    // Digidesign/Digi.middev, MOTU/Motu.middev. The screened file is still listed, so screening
    // happens when the list is read, not when it is made.
    EXPECT_EQ(list, (f0 / "Acme.middev").string() + "\n" + (f2 / "Digi.middev").string() + "\n" +
                        (f1 / "Motu.middev").string() + "\n");
    EXPECT_EQ(ctx.settings().stringForKey(devicedbkeys::kMiddevFolder), f0.string());

    // Neither vendor folder: F0 is scanned and both are screened (MOTU's prefix first).
    fs::remove_all(f1);
    fs::remove_all(f2);
    ctx.ui().alerts.clear();
    ODDeviceDB& d = scanned();
    EXPECT_TRUE(ctx.ui().alerts.empty());
    EXPECT_EQ(d.manufacturers(), std::vector<std::string>{"Acme"});
    EXPECT_TRUE(d.screenOutMOTU());
    EXPECT_TRUE(d.screenOutDIGI());
    EXPECT_TRUE(posted.empty()); // nothing is posted while the database is made
}

TEST_F(DeviceDBTest, TheFileReadLastWinsAndOnlyRepeatsInOneFileAreDuplicates) {
    // X1 stands once in each file, so it is no duplicate; the file under b is read after the one
    // under a and takes the key. Z stands twice inside b's file and is the one duplicate recorded.
    // The lower-case acme shows that manufacturer names keep their case apart.
    writeFile(f0 / "a" / "Acme.middev", middevFile("\n", {{"Acme", "X1"}, {"acme", "b"}}));
    writeFile(f0 / "b" / "Acme.middev", middevFile("\n", {{"Acme", "X1"}, {"Acme", "Z"}, {"Acme", "Z"}}));
    writeFile(f0 / "b" / "notes.txt", "not listed");
    ODDeviceDB& d = scanned();
    EXPECT_EQ(d.fileForKey("AcmeX1")->path(), f0 / "b" / "Acme.middev");
    EXPECT_EQ(d.manufacturers(), (std::vector<std::string>{"Acme", "acme"}));
    EXPECT_EQ(*d.modelsForMfg("Acme"), (std::vector<std::string>{"X1", "Z"}));
    EXPECT_FALSE(d.modelsForMfg("Nobody"));
    EXPECT_TRUE(d.deviceExists("acmeb"));
    ASSERT_EQ(d.dups().size(), 1u);
    EXPECT_EQ(d.dups()[0], (DuplicateEntry{(f0 / "b" / "Acme.middev").string(), "Acme", "Z"}));
    EXPECT_EQ(d.entryForKey("AcmeZ")->model(), "Z");
    EXPECT_EQ(d.currentUserFile()->path(), f0 / "b" / "Acme.middev");

    // A repeated createDB merges: models are not listed twice, duplicates are appended again.
    d.createDB();
    EXPECT_EQ(*d.modelsForMfg("Acme"), (std::vector<std::string>{"X1", "Z"}));
    EXPECT_EQ(d.dups().size(), 2u);
}

TEST_F(DeviceDBTest, WritingEntries) {
    writeFile(f0 / "Acme.middev", middevFile("\n", {{"Acme", "A"}}));
    writeFile(f0 / "Acme2.middev", middevFile("\n", {{"Acme", "C"}}));
    ODDeviceDB& d = scanned();

    // Replacing an existing entry posts nothing.
    ASSERT_TRUE(d.setEntryForManufacturerModel(makeEntry("Acme", "A", "8"), "Acme", "A"));
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(d.entryForKey("AcmeA")->receives().maxChannels, "8");

    // A new model of a known manufacturer goes into the file of its latest model.
    ASSERT_TRUE(d.setEntryForManufacturerModel(makeEntry("Acme", "B"), "Acme", "B"));
    // Acme's models are A in Acme.middev and C in Acme2.middev. C is the later one, so B goes into
    // Acme2.middev and is placed before C there to keep the models in order.
    EXPECT_EQ(fileText(f0 / "Acme2.middev"), middevFile("\n", {{"Acme", "B"}, {"Acme", "C"}}));
    EXPECT_EQ(posted, std::vector<Value>{mfgModel("Acme", "B")});

    // A new manufacturer gets its own file in the scanned folder, in the exact layout.
    posted.clear();
    ASSERT_TRUE(d.setEntryForManufacturerModel(makeEntry("Bolt", "One"), "Bolt", "One"));
    // The comparison is byte for byte, so the blank lines, the tabs and the missing final newline
    // are part of what is checked.
    EXPECT_EQ(
        fileText(f0 / "Bolt.middev"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE MIDIDeviceTypes PUBLIC \"-//MIDI Manufacturers Association//DTD MIDIDeviceTypes 0.3//EN\" "
        "\"http://www.midi.org/dtds/MIDIDeviceTypes.dtd\">\n\n<MIDIDeviceTypes>\n\t<Author>Ondrelle</"
        "Author>\n\n\t" +
            entryText("Bolt", "One", "\n") + "\n\n</MIDIDeviceTypes>");
    // A new manufacturer posts the same payload twice, where a new model of a known one posted it
    // once.
    EXPECT_EQ(posted, (std::vector<Value>{mfgModel("Bolt", "One"), mfgModel("Bolt", "One")}));
    EXPECT_TRUE(d.deviceExists("BoltOne"));

    // The DOCTYPE host is a setting; with folders per manufacturer the file goes into one.
    ctx.settings().setString(devicedbkeys::kMiddevDTDHost, "dtd.example.org");
    // Both settings change after the scan and still apply to the next write, so they are read when
    // a file is created.
    ctx.settings().setBool(devicedbkeys::kMiddevMfgFolders, true);
    ASSERT_TRUE(d.setEntryForManufacturerModel(makeEntry("Cog", "1"), "Cog", "1"));
    EXPECT_NE(
        fileText(f0 / "Cog" / "Cog.middev").find("\"http://dtd.example.org/dtds/MIDIDeviceTypes.dtd\">"),
        std::string::npos);
}

TEST_F(DeviceDBTest, ManufacturerNamesNeverLeaveTheFolderAndNeverReplaceAFile) {
    fs::create_directories(f0);
    writeFile(f0 / "Roland.middev", middevFile("\n", {{"Roland Corp", "D-50"}}));
    ODDeviceDB& d = scanned();
    ctx.settings().setBool(devicedbkeys::kMiddevMfgFolders, true);
    struct Case {
        std::string mfg;
        fs::path file;
    };
    // A slash becomes a colon, a leading dot or a line break an underscore, and an empty name a
    // single underscore. So "../../etc" turns into "_.:..:etc": without a slash it is one path
    // component and cannot climb out of F0.
    for (const auto& c : {Case{"A/B", f0 / "A:B" / "A:B.middev"}, Case{"..", f0 / "_." / "_..middev"},
                          Case{"../../etc", f0 / "_.:..:etc" / "_.:..:etc.middev"},
                          Case{".hidden", f0 / "_hidden" / "_hidden.middev"}, Case{"", f0 / "_" / "_.middev"},
                          Case{"Line\nBreak", f0 / "Line_Break" / "Line_Break.middev"}}) {
        ASSERT_TRUE(d.setEntryForManufacturerModel(makeEntry(c.mfg, "M"), c.mfg, "M")) << c.mfg;
        EXPECT_TRUE(fs::is_regular_file(c.file)) << c.file;
        EXPECT_EQ(d.entryForKey(c.mfg + "M")->manufacturer(), c.mfg); // the name inside stays exact
    }
    // "Roland" is not a manufacturer the database holds, but its file name is taken.
    ctx.settings().setBool(devicedbkeys::kMiddevMfgFolders, false);
    const std::string roland = fileText(f0 / "Roland.middev");
    ASSERT_TRUE(d.setEntryForManufacturerModel(makeEntry("Roland", "JX"), "Roland", "JX"));
    // The existing file must keep its bytes; the new entry goes to a file with a number before the
    // extension.
    EXPECT_EQ(fileText(f0 / "Roland.middev"), roland);
    EXPECT_EQ(d.fileForKey("RolandJX")->path(), f0 / "Roland 2.middev");
}

TEST_F(DeviceDBTest, UnwritableFolderAlertsAndRegistersNothing) {
    fs::create_directories(f0);
    ODDeviceDB& d = scanned();
    writeFile(f0 / "Blocked", "a file where the folder should be");
    // This has to follow the scan, which stores the scanned folder under the same key. Nothing can
    // be created below a regular file whatever the user's permissions, so the write fails for root
    // as well.
    ctx.settings().setString(devicedbkeys::kMiddevFolder, (f0 / "Blocked").string());
    EXPECT_FALSE(d.setEntryForManufacturerModel(makeEntry("Acme", "X"), "Acme", "X"));
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "Could not write to middev file");
    EXPECT_EQ(ctx.ui().alerts[0].info, "Path: " + (f0 / "Blocked" / "Acme.middev").string());
    EXPECT_TRUE(d.manufacturers().empty());
    EXPECT_TRUE(posted.empty());
}

TEST_F(DeviceDBTest, DeletingEntries) {
    writeFile(f0 / "Acme" / "Acme.middev", middevFile("\n", {{"Acme", "A"}, {"Acme", "B"}, {"Acme", "C"}}));
    writeFile(f0 / "Solo" / "Solo.middev", middevFile("\n", {{"Solo", "Only"}}));
    writeFile(f0 / "Other.middev", middevFile("\n", {{"Solo", "Two"}}));
    ODDeviceDB& d = scanned();

    // The model that takes the deleted one's place is shown next; the last when none follows.
    ASSERT_TRUE(d.entryForKey("AcmeB"));
    ASSERT_TRUE(d.deleteEntryForKey("AcmeB"));
    // Deleting B at index 1 of A, B, C leaves A, C, and index 1 is now C. Deleting C leaves
    // nothing at index 1, so the last model, A, is posted.
    EXPECT_EQ(posted.back(), mfgModel("Acme", "C"));
    EXPECT_FALSE(d.currentUserEntry());
    ASSERT_TRUE(d.deleteEntryForKey("AcmeC"));
    EXPECT_EQ(posted.back(), mfgModel("Acme", "A"));
    // Of the two separators between the three entries one stays behind, so the expected text is a
    // one-entry file with two breaks and a tab inserted before its closing part.
    EXPECT_EQ(fileText(f0 / "Acme" / "Acme.middev"),
              middevFile("\n", {{"Acme", "A"}})
                  .insert(middevFile("\n", {{"Acme", "A"}}).rfind("\n\n</"), "\n\n\t"));
    EXPECT_FALSE(d.deleteEntryForKey("AcmeC"));

    // The last entry of a file takes the file and its emptied folder; the manufacturer is gone
    // even though another file holds more of its models.
    ASSERT_TRUE(d.deleteEntryForKey("SoloOnly"));
    EXPECT_FALSE(fs::exists(f0 / "Solo"));
    EXPECT_TRUE(posted.back().isNull());
    EXPECT_EQ(d.manufacturers(), std::vector<std::string>{"Acme"});
    EXPECT_TRUE(d.deviceExists("SoloTwo"));

    // A file directly in the MIDI Devices folder goes, the folder itself stays.
    ASSERT_TRUE(d.deleteEntryForKey("SoloTwo"));
    EXPECT_FALSE(fs::exists(f0 / "Other.middev"));
    EXPECT_TRUE(fs::is_directory(f0));
}
