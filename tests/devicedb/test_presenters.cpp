/*
 * Drives the device database's presenters without a window, on real files and a fake user
 * interface that records alerts and sheets. The fixture sets up folders and settings; a test
 * writes middev files, scans them, and then acts on the editor, the setup assistant or the
 * duplicates list as a user would. The presenters take the context or the database itself, so an
 * edit can be followed from a field through save into the file and the database. Answers for
 * questions and sheets have to be queued before the call that shows them. The name formatter, the
 * combo completion and the model sheet are tested without files.
 */
#include "devicedb/DuplicatesPresenter.h"
#include "devicedb/MiddevEditorPresenter.h"
#include "devicedb/MultiModelSheetPresenter.h"
#include "devicedb/ODComboCell.h"
#include "devicedb/ODDeviceDB.h"
#include "devicedb/ODSetupFormatter.h"
#include "devicedb/SetupWizardPresenter.h"

#include "DeviceDbTestSupport.h"
#include "TestEnvironment.h"
#include "util/Log.h"

#include <gtest/gtest.h>

using namespace ondrelle;
using namespace ondrelle::testing;
namespace fs = std::filesystem;

namespace {

// Keeps what the assistant hands over, so an empty vector means that it has finished nothing. The
// assistant gets a plain pointer to it, and the tests therefore declare the recorder first so that
// it outlives the assistant.
struct Recorder : SetupWizardCaller {
    std::vector<Value> results;
    void setNewSynthData(const Value& r) override { results.push_back(r); }
};

// Unlike the database fixture this one creates F0, so a scan of an empty folder raises no alert
// about a missing one. The Patches folder is where the assistant looks for patch files of a known
// device.
struct PresenterTest : ::testing::Test {
    fakes::TestContext ctx;
    fs::path f0 = ctx.home() / "MIDI Devices";
    LogCapture log;

    PresenterTest() {
        ctx.settings().setObject("OD_defaultMiddevFolders",
                                 Value(Value::Array{Value(f0.string()), Value((f0 / "MOTU").string()),
                                                    Value((f0 / "Digidesign").string())}));
        ctx.settings().setBool("OD_middevMfgFolders", false);
        ctx.settings().setInteger("OD_saveFormat", 0);
        ctx.settings().setObject("OD_defaultPatchFolders",
                                 Value(Value::Array{Value((ctx.home() / "Patches").string())}));
        fs::create_directories(f0);
    }
    // Has to run after the files are written. The presenters get the same context, and the tests
    // rely on their seeing this scanned database.
    ODDeviceDB& scan() {
        ODDeviceDB& db = ctx.context().instance<ODDeviceDB>();
        db.scanForMiddevFiles();
        return db;
    }
};

// rest is put in as it stands: it has to bring the remaining attributes, the closing bracket of
// the start tag and any child elements. Nothing is escaped or checked, which lets a test build
// broken entries. No Receives element is added unless rest contains one.
std::string withReceives(const std::string& mfg, const std::string& model, const std::string& rest) {
    return "\t<MIDIDeviceType Manufacturer=\"" + mfg + "\" Model=\"" + model + "\" " + rest +
           "</MIDIDeviceType>";
}

} // namespace

// ---- middev editor ----

TEST_F(PresenterTest, EditorShowsTheDevicesEntryAndClearsFieldsBetweenEntries) {
    // A has an image, receive settings and an inquiry response, and B has none of them. Whatever
    // of these still shows after the switch to B would be left over from A.
    writeFile(
        f0 / "Acme.middev",
        "<MIDIDeviceTypes>\n" +
            withReceives("Acme", "A",
                         "Image=\"a.png\" IsSampler=\"true\">\n<Receives MaxChannels=\"16\" Clock=\"true\"/>"
                         "<InquiryResponse Family=\"26 01\"/>") +
            "\n\n" + withReceives("Acme", "B", "IsMixer=\"true\">") + "\n</MIDIDeviceTypes>");
    writeFile(f0 / "Bolt.middev", middevFile("\n", {{"Bolt", "One"}, {"Bolt", "Two"}}));
    ODDeviceDB& db = scan();
    // The constructor takes the device to show; the popups and fields are read only after
    // windowDidLoad().
    MiddevEditorPresenter ed(ctx.context(), "Acme", "A");
    ed.windowDidLoad();
    EXPECT_EQ(ed.mfgPopup(), (std::vector<std::string>{"Acme", "Bolt"}));
    EXPECT_EQ(ed.modelPopup(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ed.selectedModel(), "A");
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "16");
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kFamInq), "26 01");
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kImage), ""); // the image has no control
    // Flag numbers follow the order of the XML attributes, counted from zero: 3 is IsSampler, 5 is
    // IsMixer and 6 is IsEffectUnit, while receive flag 1 is Clock.
    EXPECT_TRUE(ed.deviceFlag(3));
    EXPECT_TRUE(ed.receiveFlag(1));
    EXPECT_FALSE(ed.saveEnabled());
    EXPECT_FALSE(ed.pasteEnabled());
    EXPECT_FALSE(ed.undoVisible());

    ed.setModel("B"); // no Receives element: the field is empty, not "16"
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "");
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kFamInq), "");
    EXPECT_FALSE(ed.deviceFlag(3));
    EXPECT_TRUE(ed.deviceFlag(5));
    EXPECT_EQ(ed.currentKey(), "AcmeB");

    // Saving an entry read with an Image writes it without one.
    ed.setModel("A");
    // Editing a field is what turns Save on; until then the entry just shown counts as unchanged.
    ed.setField(MiddevEditorPresenter::kIdMax, "16");
    EXPECT_TRUE(ed.saveEnabled());
    ed.save();
    EXPECT_FALSE(ed.saveEnabled());
    const auto saved = db.entryForKey("AcmeA");
    // With no control for the image, the editor builds the entry from its fields and so has no
    // image to write.
    EXPECT_EQ(saved->midiDeviceType().image, "");
    EXPECT_EQ(saved->deviceID().maxVal, "16");
    EXPECT_EQ(saved->deviceID().minVal, ""); // the other three are written with it
    EXPECT_EQ(saved->enquiryResponse().family, "26 01");

    // Switching the manufacturer refills the model list and selects its first model, so model and
    // fields do not stay with Acme.
    ed.setMfg("Bolt");
    EXPECT_EQ(ed.title(), "Bolt");
    EXPECT_EQ(ed.modelPopup(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(ed.selectedModel(), "One");
    EXPECT_EQ(ed.windowTitleFor("Acme"), "Acme.middev");
}

// The byte E9 followed by a plain n is not valid UTF-8, although the header claims that encoding.
// The text is then taken as Latin-1, where E9 is an accented e, and the database gives the name
// out as UTF-8 with the bytes C3 A9. Lookups must use that form.
TEST_F(PresenterTest, EditorReadsEntriesThatAreNotUtf8AndNeverSavesOneThatDidNotRead) {
    // An entry saved by a Latin-1 editor, and one that is not well-formed (a value without quotes).
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MIDIDeviceTypes>\n" +
        withReceives("Lat\xe9n", "X", "IsMixer=\"true\">\n<Receives MaxChannels=\"16\"/>") + "\n\n" +
        withReceives("Lat\xe9n", "Bad", "IsMixer=\"true\">\n<Receives MaxChannels=9/>") +
        "\n</MIDIDeviceTypes>";
    writeFile(f0 / "Latin.middev", text);
    ODDeviceDB& db = scan();
    EXPECT_EQ(db.manufacturers(), (std::vector<std::string>{"Lat\xC3\xA9n"}));
    MiddevEditorPresenter ed(ctx.context(), "Lat\xC3\xA9n", "X");
    ed.windowDidLoad();
    EXPECT_TRUE(ctx.ui().alerts.empty());
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "16");
    EXPECT_TRUE(ed.deviceFlag(5));
    EXPECT_FALSE(ed.entryUnreadable());

    // The broken entry: the XML alert, empty fields, and no way to save them over it.
    ed.setModel("Bad");
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_NE(ctx.ui().alerts[0].message.find("XML errors"), std::string::npos) << ctx.ui().alerts[0].message;
    EXPECT_TRUE(ed.entryUnreadable());
    // Fields are emptied, including the mixer flag that stands before the broken part, so that no
    // half-read values look like the entry's own.
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "");
    EXPECT_FALSE(ed.deviceFlag(5));
    // An edit would normally enable Save. Here it must not, and calling save() all the same ends
    // in an alert with the file untouched, because the fields do not show what the entry really
    // holds.
    ed.setField(MiddevEditorPresenter::kRcvCh, "4");
    EXPECT_FALSE(ed.saveEnabled());
    ed.save();
    ASSERT_EQ(ctx.ui().alerts.size(), 2u);
    EXPECT_EQ(ctx.ui().alerts[1].message, "Could not write to middev file");
    EXPECT_EQ(fileText(f0 / "Latin.middev"), text);
    // Nor through the database directly.
    EXPECT_FALSE(db.setEntryForManufacturerModel(makeEntry("Lat\xC3\xA9n", "Bad"), "Lat\xC3\xA9n", "Bad"));
    EXPECT_EQ(fileText(f0 / "Latin.middev"), text);

    // Saving the entry that read writes its values back, the rest of the file as it was.
    ed.setModel("X");
    EXPECT_FALSE(ed.entryUnreadable());
    ed.setField(MiddevEditorPresenter::kIdMax, "7");
    ASSERT_TRUE(ed.saveEnabled());
    ed.save();
    const auto saved = db.entryForKey("Lat\xC3\xA9nX");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->manufacturer(), "Lat\xC3\xA9n");
    EXPECT_EQ(saved->receives().maxChannels, "16");
    EXPECT_EQ(saved->deviceID().maxVal, "7");
    EXPECT_TRUE(saved->midiDeviceType().has(ODMiddevEntry::MIDIDeviceType::isMixer));
    // The file is not UTF-8, so what is written into it keeps to ASCII, whatever it is read as.
    EXPECT_NE(fileText(f0 / "Latin.middev").find("<MIDIDeviceType Manufacturer=\"Lat&#xE9;n\" Model=\"X\" "),
              std::string::npos);
    // The neighbouring entry keeps its raw E9 byte and its missing quotes: a save replaces the
    // text of one entry and does not rewrite the file from parsed data.
    EXPECT_NE(fileText(f0 / "Latin.middev")
                  .find(withReceives("Lat\xe9n", "Bad", "IsMixer=\"true\">\n<Receives MaxChannels=9/>")),
              std::string::npos);
}

TEST_F(PresenterTest, EditorFieldEditsUndoUntilSaved) {
    writeFile(
        f0 / "Acme.middev",
        "<MIDIDeviceTypes>\n" +
            withReceives("Acme", "A", "IsSampler=\"true\">\n<Receives MaxChannels=\"16\" Clock=\"true\"/>") +
            "\n\n" + withReceives("Acme", "B", "IsMixer=\"true\">") + "\n</MIDIDeviceTypes>");
    scan();
    MiddevEditorPresenter ed(ctx.context(), "Acme", "A");
    ed.windowDidLoad();
    auto& history = ed.undoHistory();
    // Three edits make three steps, undone in reverse. Two undos bring back both flags and leave
    // the typed 8; the third turns the 8 back into 16, and one redo restores it.
    ed.setField(MiddevEditorPresenter::kRcvCh, "8");
    ed.setDeviceFlag(3, false);
    ed.setReceiveFlag(1, false);
    EXPECT_EQ(history.undoTitle(), "Undo Change Receives");
    ASSERT_TRUE(history.undo());
    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(ed.deviceFlag(3));
    EXPECT_TRUE(ed.receiveFlag(1));
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "8");
    EXPECT_EQ(history.undoTitle(), "Undo Typing");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "16");
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "8");

    // Pasting another model's settings is one step too.
    ed.copySettings();
    // Choosing another model drops the history, so an undo cannot put values of A into B. The
    // paste that follows is then the only step there is.
    ed.setModel("B");
    EXPECT_FALSE(history.canUndo()) << "another entry starts afresh";
    ed.pasteSettings();
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "8");
    ASSERT_TRUE(history.undo());
    // B has no Receives element, so the undo brings back an empty field, and B's own mixer flag
    // returns with it.
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "");
    EXPECT_TRUE(ed.deviceFlag(5));
    ASSERT_TRUE(history.redo());
    ed.save();
    EXPECT_FALSE(history.canUndo()) << "what was saved is not taken back here";
}

// A model can be listed without a readable entry, because the lists come from the scan and the
// entry is read from its file later. In that case the fields stay as they are, unlike with a
// broken entry, which empties them.
TEST_F(PresenterTest, EditorKeepsTheFieldsForAModelWithoutEntry) {
    writeFile(f0 / "Acme.middev", middevFile("\n", {{"Acme", "A"}}));
    writeFile(f0 / "Gone.middev", middevFile("\n", {{"Acme", "Z"}}));
    scan();
    MiddevEditorPresenter ed(ctx.context(), "Acme", "A");
    ed.windowDidLoad();
    ed.setField(MiddevEditorPresenter::kTransmitCh, "3");
    fs::remove(f0 / "Gone.middev"); // the entry of Z cannot be read any more
    ed.setModel("Z");
    EXPECT_EQ(ed.selectedModel(), "Z");
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kTransmitCh), "3");
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "16");
}

TEST_F(PresenterTest, EditorCopyChoosePasteSaveAndUndo) {
    writeFile(f0 / "Acme.middev", middevFile("\n", {{"Acme", "A"}, {"Acme", "B"}}));
    ODDeviceDB& db = scan();
    // Gives B a receive count of 2 against A's 16, so that a paste from A and its undo can be told
    // apart.
    ASSERT_TRUE(db.setEntryForManufacturerModel(makeEntry("Acme", "B", "2"), "Acme", "B"));
    MiddevEditorPresenter ed(ctx.context(), "Acme", "A");
    ed.windowDidLoad();
    ed.setDeviceFlag(6, true);
    ed.setField(MiddevEditorPresenter::kIdBase, "1");
    // Takes the values on screen, unsaved edits included: the flag and the base number just set
    // travel to B although A is never saved.
    ed.copySettings();
    EXPECT_TRUE(ed.pasteEnabled());
    EXPECT_EQ(ed.pasteSource(), "(A)");

    ed.setModel("B");
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "2");
    ed.pasteSettings();
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "16");
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kIdBase), "1");
    EXPECT_TRUE(ed.deviceFlag(6));
    EXPECT_TRUE(ed.undoVisible());
    EXPECT_TRUE(ed.saveEnabled());
    EXPECT_EQ(db.entryForKey("AcmeB")->receives().maxChannels, "2"); // nothing written yet

    // Goes back to B's values from before the paste, and the undo control hides because nothing
    // pasted is left to take back.
    ed.undoSettings();
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "2");
    EXPECT_FALSE(ed.deviceFlag(6));
    EXPECT_FALSE(ed.undoVisible());

    ed.pasteSettings();
    ed.save();
    const auto b = db.entryForKey("AcmeB");
    // The pasted settings leave out the names, so the entry stays B. A's entry in the database has
    // no base number, as its edit was dropped when the model changed.
    EXPECT_EQ(b->model(), "B");
    EXPECT_EQ(b->receives().maxChannels, "16");
    EXPECT_EQ(b->deviceID().baseVal, "1");
    EXPECT_TRUE(b->midiDeviceType().has(ODMiddevEntry::MIDIDeviceType::isEffectUnit));
    EXPECT_EQ(db.entryForKey("AcmeA")->deviceID().baseVal, std::nullopt);
}

TEST_F(PresenterTest, EditorSavesOnlyForAModelAndSaysWhenTheFileChangedOnDisk) {
    writeFile(f0 / "Acme.middev", middevFile("\n", {{"Acme", "A"}, {"Acme", "B"}}));
    ODDeviceDB& db = scan();
    {
        // Without a manufacturer there is nothing to save for, and Save says so.
        MiddevEditorPresenter none(ctx.context(), "", "");
        none.windowDidLoad();
        none.setMfg("");
        // Marks the editor changed by hand, so that Save is off for want of a name and not for
        // want of an edit.
        none.setDirty();
        EXPECT_FALSE(none.saveEnabled());
        none.save();
        ASSERT_EQ(ctx.ui().alerts.size(), 1u);
        EXPECT_EQ(ctx.ui().alerts[0].message, "Choose a manufacturer and a model first.");
        // An empty manufacturer would get the file name "_.middev", so that file would show that a
        // nameless entry had been written.
        EXPECT_FALSE(fs::exists(f0 / "_.middev"));
    }
    ctx.ui().alerts.clear();
    MiddevEditorPresenter ed(ctx.context(), "Acme", "B");
    ed.windowDidLoad();
    ed.setField(MiddevEditorPresenter::kRcvCh, "4");
    // Another program rewrote the file since it was read: the save is refused, said, and the
    // folder read again, so the next save reaches the file.
    writeFile(f0 / "Acme.middev", middevFile("\n", {{"Acme", "A"}, {"Acme", "B"}, {"Acme", "C"}}));
    ed.save();
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "The settings of \"B\" could not be saved.");
    // The typed 4 and the enabled Save button must outlive the refused save, otherwise the second
    // attempt would have nothing to write.
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "4");
    EXPECT_TRUE(ed.saveEnabled());
    ed.save();
    // The count is still one, so the second save raised no alert. C, added by the other program,
    // is kept and known after the folder was read again.
    EXPECT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(db.entryForKey("AcmeB")->receives().maxChannels, "4");
    EXPECT_TRUE(db.deviceExists("AcmeC"));
}

TEST_F(PresenterTest, EditorDeleteShowsTheModelThatTakesItsPlaceAndAddRunsTheAssistant) {
    writeFile(f0 / "Acme.middev", middevFile("\n", {{"Acme", "A"}, {"Acme", "B"}, {"Acme", "C"}}));
    scan();
    MiddevEditorPresenter ed(ctx.context(), "Acme", "B");
    ed.windowDidLoad();
    // An unsaved edit on the deleted model must not move to the next one; the 16 checked below is
    // C's own value. C shows because it takes index 1, where B was.
    ed.setField(MiddevEditorPresenter::kRcvCh, "edited");
    ed.deleteEntry();
    EXPECT_EQ(ed.modelPopup(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(ed.selectedModel(), "C");
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kRcvCh), "16");

    // Runs while addEntry() has its sheet open, so it has to be queued first. The assistant starts
    // with the editor's manufacturer and model, and with a new model name a single next() writes
    // the entry and closes the sheet. Returning true counts as accepted.
    ctx.ui().sheetAnswers.push_back([](SheetPresenter& sheet) {
        auto& w = dynamic_cast<SetupWizardPresenter&>(sheet);
        EXPECT_EQ(w.title(), "Add to Device Database");
        EXPECT_EQ(w.mfgText(), "Acme");
        EXPECT_EQ(w.modelText(), "C");
        w.setModelText("D");
        w.next();
        EXPECT_TRUE(w.closed());
        return true;
    });
    ed.addEntry();
    EXPECT_EQ(ctx.ui().sheets, std::vector<std::string>{"SetupWizard"});
    EXPECT_EQ(ed.modelPopup(), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(ed.selectedModel(), "D");
    EXPECT_EQ(ed.field(MiddevEditorPresenter::kTransmitCh), "1");
}

// ---- setup assistant ----

TEST_F(PresenterTest, NewDeviceWithANewModelOfAKnownManufacturer) {
    // Walks the assistant through its steps, with a hole between A and C for the new model B.
    // before holds the file as it was, and it is compared again after the steps that must not
    // write.
    writeFile(f0 / "Acme.middev", middevFile("\n", {{"Acme", "A"}, {"Acme", "C"}}));
    ODDeviceDB& db = scan();
    Recorder caller;
    SetupWizardPresenter w(ctx.context());
    w.setCaller(&caller);
    EXPECT_EQ(w.title(), "New Device Setup Assistant");
    EXPECT_EQ(
        w.tab0msg(),
        "Your sequencer shows the patch names only of a model the MIDI device database lists under its "
        "manufacturer.\n\nSequencers match the names exactly, so pick them from the lists below when they "
        "are there and type new ones only when they are not.\n\nOndrelle adds the model to the device "
        "database when it is missing.");
    EXPECT_EQ(w.mfgItems(), std::vector<std::string>{"Acme"});
    EXPECT_FALSE(w.chSetViewVisible());

    // Both names are empty, but the model is checked first, so just that message appears; the
    // manufacturer is asked for once a model is there.
    w.next(); // empty names
    EXPECT_EQ(ctx.ui().messages(), std::vector<std::string>{"Enter a name for the model"});
    w.setModelText("B");
    w.next();
    EXPECT_EQ(ctx.ui().messages().back(), "Enter a name for the manufacturer");
    EXPECT_EQ(w.currentStep(), 0);

    // Picking a manufacturer also fills the model list and takes its first model, which is why B
    // has to be typed after this line.
    w.setMfg("Acme");
    EXPECT_EQ(w.modelItems(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(w.modelText(), "A");
    w.setModelText("B");
    const std::string before = fileText(f0 / "Acme.middev");
    w.next();
    EXPECT_EQ(w.page(), 1);
    // Announced, not yet written: Back and Cancel leave the database as it was.
    EXPECT_EQ(w.middevField(), "Go updates the device database for:\n           Acme");
    EXPECT_EQ(fileText(f0 / "Acme.middev"), before);
    EXPECT_TRUE(w.backEnabled());
    w.back();
    EXPECT_EQ(w.page(), 0);
    // Going back withdraws the announced entry, and the next() that follows announces it afresh.
    EXPECT_FALSE(w.entryPending());
    w.next();
    EXPECT_EQ(w.page(), 1);

    w.next(); // step 1 -> 2
    w.back();
    EXPECT_EQ(w.page(), 1);
    w.next();
    EXPECT_EQ(w.page(), 2);
    w.setChSetRadio(1);
    EXPECT_TRUE(w.chSetViewVisible());
    // 1 is too few for several sets, 17 is more than the sixteen MIDI channels, and x is no
    // number. After a refusal the step stays and the field is put back to 2.
    for (const char* bad : {"1", "17", "x"}) {
        w.setNumChSets(bad);
        w.next();
        EXPECT_EQ(w.currentStep(), 2) << bad;
        EXPECT_EQ(w.numChSets(), "2");
    }
    w.setNumChSets("3");
    w.next();
    EXPECT_EQ(w.page(), 3);
    EXPECT_EQ(w.chSets(),
              (std::vector<SetupWizardPresenter::ChannelSetRow>{{"ChannelSet 1", "Enter Channels Here"},
                                                                {"ChannelSet 2", "Enter Channels Here"},
                                                                {"ChannelSet 3", "Enter Channels Here"}}));
    // Replaces the placeholder in the channels column of the first row. Going back from the last
    // page and forward again must not build the rows anew, or the 1-8 would be lost.
    w.setChSetValue(0, "channels", "1-8");
    w.next();
    EXPECT_EQ(w.nextTitle(), "Go");
    w.back();
    EXPECT_EQ(w.page(), 3);
    EXPECT_EQ(w.nextTitle(), "Next");
    EXPECT_EQ(w.chSets()[0].channels, "1-8");
    w.next();
    EXPECT_TRUE(caller.results.empty());
    EXPECT_EQ(fileText(f0 / "Acme.middev"), before);
    w.next(); // Go
    EXPECT_EQ(w.middevField(), "Ondrelle has updated the device database for:\n           Acme");
    // B is written between A and C, so the file stays in model order whatever the order of entry.
    EXPECT_EQ(fileText(f0 / "Acme.middev"), middevFile("\n", {{"Acme", "A"}, {"Acme", "B"}, {"Acme", "C"}}));
    const auto b = db.entryForKey("AcmeB");
    EXPECT_EQ(b->transmits().maxChannels, "1");
    EXPECT_EQ(b->receives().maxChannels, "16");
    // 56 is bits 3, 4 and 5: a new entry starts with program changes and both bank selects on, in
    // the transmit and the receive word alike.
    EXPECT_EQ(b->transmits().flags, 56u);
    EXPECT_EQ(b->receives().flags, 56u);
    ASSERT_EQ(caller.results.size(), 1u);
    const Value& r = caller.results[0];
    EXPECT_EQ(r.find("mfg")->toString(), "Acme");
    EXPECT_EQ(r.find("model")->toString(), "B");
    // The flag is handed over as the text "false" and there is no path, since the device is new
    // and no file was chosen.
    EXPECT_EQ(r.find("useExisting")->toString(), "false");
    EXPECT_FALSE(r.find("path"));
    ASSERT_EQ(r.find("chSets")->asArray().size(), 3u);
    EXPECT_EQ(r.find("chSets")->asArray()[0].find("channels")->toString(), "1-8");
    EXPECT_TRUE(w.closed());
}

TEST_F(PresenterTest, NewDeviceThatExistsGoesToTheChannelSetsAndMayTakeAnExistingFile) {
    writeFile(f0 / "Acme.middev", middevFile("\n", {{"Acme", "A"}}));
    scan();
    const std::string before = fileText(f0 / "Acme.middev");
    {
        Recorder caller;
        SetupWizardPresenter w(ctx.context());
        w.setCaller(&caller);
        w.setMfg("Acme");
        w.next();
        // A known device needs no database entry, so next() goes from step 0 straight to step 2,
        // and the file stays as it was.
        EXPECT_EQ(w.currentStep(), 2);
        EXPECT_EQ(fileText(f0 / "Acme.middev"), before);
        // With a single set there are no rows to fill in: step 3 is skipped and one row named
        // Presets covers channels 1-16.
        w.next(); // one set
        EXPECT_EQ(w.chSets(), (std::vector<SetupWizardPresenter::ChannelSetRow>{{"Presets", "1-16"}}));
        EXPECT_EQ(w.currentStep(), 4);
        EXPECT_EQ(w.nextTitle(), "Go");
    }
    // A MIDNAM file of the device in the save format's folder is offered.
    writeFile(ctx.home() / "Patches" / "Acme" / "A.midnam", "<MIDINameDocument/>");
    // The answer is the index of the button: 1 is No and leaves the assistant open with nothing
    // handed over, 0 takes the file and finishes at once. No comes first, and the file is offered
    // again in the second round.
    for (int answer : {1, 0}) {
        Recorder caller;
        SetupWizardPresenter w(ctx.context());
        w.setCaller(&caller);
        w.setMfg("Acme");
        ctx.ui().chooseAnswers.push_back(answer);
        w.next();
        const auto& alert = ctx.ui().alerts.back();
        EXPECT_EQ(alert.message, "Ondrelle found a midnam file for this device");
        EXPECT_EQ(alert.info, "Do you want to use it? Its location is: " +
                                  (ctx.home() / "Patches" / "Acme" / "A.midnam").string());
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Yes, use it", "No"}));
        if (answer == 1) {
            EXPECT_TRUE(caller.results.empty());
            EXPECT_FALSE(w.closed());
        } else {
            ASSERT_EQ(caller.results.size(), 1u);
            EXPECT_EQ(caller.results[0].find("useExisting")->toString(), "true");
            EXPECT_EQ(caller.results[0].find("path")->toString(),
                      (ctx.home() / "Patches" / "Acme" / "A.midnam").string());
        }
    }
}

TEST_F(PresenterTest, CheckModeTakesTheEntrysCaseAndReopensTheFile) {
    writeFile(f0 / "Acme.middev", middevFile("\n", {{"Acme", "X1"}}));
    scan();
    Recorder caller;
    // In this mode the constructor already looks the device up without regard to case. ACME and x1
    // find Acme and X1, whose spelling replaces the one passed in, and the assistant starts at
    // step 5, so a single next() finishes.
    SetupWizardPresenter w(ctx.context(), SetupWizardPresenter::kCheckNames, "ACME", "x1");
    w.setCaller(&caller);
    EXPECT_EQ(w.title(), "Locate Device in Database");
    EXPECT_TRUE(w.tab0msg().starts_with("The device database has no entry for the model \"x1\" of "
                                        "\"ACME\".\n\nSequencers match the names exactly"));
    EXPECT_TRUE(w.closeMatchVisible());
    EXPECT_TRUE(log.contains("found match"));
    EXPECT_EQ(w.mfgText(), "Acme");
    EXPECT_EQ(w.modelText(), "X1");
    EXPECT_EQ(w.nextTitle(), "OK");
    EXPECT_EQ(w.currentStep(), 5);
    w.next();
    ASSERT_EQ(caller.results.size(), 1u);
    EXPECT_EQ(caller.results[0].find("useExisting")->toString(), "true");
    EXPECT_EQ(caller.results[0].find("mfg")->toString(), "Acme");
    EXPECT_EQ(caller.results[0].find("model")->toString(), "X1");

    // A model the database lacks: the entry is added, then OK reopens the file.
    Recorder other;
    SetupWizardPresenter v(ctx.context(), SetupWizardPresenter::kCheckNames, "Nova", "N1");
    v.setCaller(&other);
    EXPECT_FALSE(v.closeMatchVisible());
    EXPECT_EQ(v.mfgText(), "Nova");
    v.next();
    EXPECT_EQ(v.page(), 1);
    EXPECT_EQ(v.middevField(), "Ondrelle has added to the device database:\n           Nova");
    // The entry is written on the first next() in this mode, not held back until the end as for a
    // new device.
    EXPECT_TRUE(fs::exists(f0 / "Nova.middev"));
    v.next();
    ASSERT_EQ(other.results.size(), 1u);
    EXPECT_EQ(other.results[0].find("useExisting")->toString(), "true");
}

TEST_F(PresenterTest, CancelHandsNothingAndWritesNothing) {
    scan();
    Recorder caller;
    SetupWizardPresenter w(ctx.context());
    w.setCaller(&caller);
    EXPECT_FALSE(w.controlIsValidObject(""));
    EXPECT_EQ(ctx.ui().messages(), std::vector<std::string>{"Enter values for Manufacturer and Model"});
    // The first next() leaves a new entry announced. After cancel() a further next() must do
    // nothing, so neither the caller nor the database hears of Zed.
    w.setMfg("Zed");
    w.setModelText("Z1");
    w.next();
    w.cancel();
    w.next();
    EXPECT_TRUE(caller.results.empty());
    EXPECT_FALSE(ctx.context().instance<ODDeviceDB>().deviceExists("ZedZ1"));
}

TEST(SetupFormatter, RefusesQuotesAndBadFirstCharacters) {
    ODSetupFormatter f;
    struct Case {
        const char* text;
        std::optional<std::string> error;
    };
    // An empty result means the text is accepted. The first character is judged only while it is
    // the whole text: "-" is refused, "-X" passes. A lone quote therefore gets the message about
    // the first character, and a quote further on gets its own. The two bytes C3 A9 are one letter
    // and count as such.
    for (const auto& c : {Case{"A", {}}, Case{"7", {}}, Case{"\xC3\xA9", {}}, Case{"Acme 1", {}},
                          Case{" ", "Name must start with an alpha/numeric character"},
                          Case{"\"", "Name must start with an alpha/numeric character"},
                          Case{"-", "Name must start with an alpha/numeric character"},
                          Case{"X \"1\"", "Name cannot contain a quote"}, Case{"-X", {}}})
        EXPECT_EQ(f.isPartialStringValid(c.text), c.error) << c.text;
    EXPECT_EQ(f.stringForObjectValue(Value("x")), "x");
    // A value that is not text has no string form here, and the number 3 is not converted to "3".
    EXPECT_EQ(f.stringForObjectValue(Value(3)), std::nullopt);
    EXPECT_EQ(f.objectValueForString("y"), Value("y"));
}

// The first item in list order that begins with the typed text wins, so "R" gives Roland although
// Rhodes comes first alphabetically. Case is ignored beyond ASCII as well, as the accented letter
// shows. No match gives an empty string, whereas no list at all gives no value.
TEST(ComboCell, CompletesFromItsOwnItemsWithoutRegardToCase) {
    const std::vector<std::string> items = {"Roland", "Rhodes", "\xC3\x89mile"};
    EXPECT_EQ(ODComboCell::completedString("rh", &items), "Rhodes");
    EXPECT_EQ(ODComboCell::completedString("R", &items), "Roland");
    EXPECT_EQ(ODComboCell::completedString("\xC3\xA9m", &items), "\xC3\x89mile");
    EXPECT_EQ(ODComboCell::completedString("Yamaha", &items), "");
    EXPECT_EQ(ODComboCell::completedString("R", nullptr), std::nullopt);
}

TEST(MultiModelSheet, ChosenModelIsTheSelectedItem) {
    fakes::TestContext ctx;
    ctx.ui().sheetAnswers.push_back([](SheetPresenter& s) {
        auto& sheet = dynamic_cast<MultiModelSheetPresenter&>(s);
        EXPECT_EQ(sheet.modelPopup(), (std::vector<std::string>{"X1", "X2"}));
        sheet.selectItemAtIndex(1);
        sheet.ok();
        return true;
    });
    // Two answers are queued in this test, one before each of the first two calls. The third call
    // finds none and stands for a front end that does not show the sheet.
    EXPECT_EQ(MultiModelSheetPresenter::chooseModel(ctx.ui(), {"X1", "X2"}), "X2");
    // Cancel drops a selection made before it.
    ctx.ui().sheetAnswers.push_back([](SheetPresenter& s) {
        auto& sheet = dynamic_cast<MultiModelSheetPresenter&>(s);
        sheet.selectItemAtIndex(1);
        sheet.cancel();
        return false;
    });
    // The second item was selected before the cancel, yet the result is X1: the first model stands
    // unless the sheet is confirmed.
    EXPECT_EQ(MultiModelSheetPresenter::chooseModel(ctx.ui(), {"X1", "X2"}), "X1");
    // A front end that cannot show it leaves the first model.
    EXPECT_EQ(MultiModelSheetPresenter::chooseModel(ctx.ui(), {"X1", "X2"}), "X1");
    EXPECT_EQ(ctx.ui().sheets, (std::vector<std::string>{"ODMultiModel", "ODMultiModel", "ODMultiModel"}));
}

TEST_F(PresenterTest, DuplicatesListsTheRecordsAndOpensTheFile) {
    writeFile(f0 / "Acme.middev", middevFile("\n", {{"Acme", "A"}, {"Acme", "A"}}));
    ODDeviceDB& db = scan();
    std::vector<std::string> copied, opened;
    // The first callback copies the path and the second opens the file. Both refer to the vectors
    // above, which therefore have to exist before the presenter.
    DuplicatesPresenter d(db, {[&](const std::string& s) { copied.push_back(s); },
                               [&](const std::string& s) { opened.push_back(s); }});
    ASSERT_EQ(d.numberOfRows(), 1u);
    EXPECT_EQ(d.objectValue("model", 0), "A");
    EXPECT_EQ(d.objectValue("path", 0), (f0 / "Acme.middev").string());
    // A row past the end gives an empty text instead of reading beyond the single record.
    EXPECT_EQ(d.objectValue("path", 1), "");
    // Selecting a row does both at once: the path is copied and the same path is opened.
    d.selectRow(0);
    EXPECT_EQ(copied, std::vector<std::string>{(f0 / "Acme.middev").string()});
    EXPECT_EQ(opened, copied);
    EXPECT_STREQ(DuplicatesPresenter::title(), "Duplicate Middev Entries");
}
