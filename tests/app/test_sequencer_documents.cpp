// The sequencer formats through the document: the reader chosen by extension or content, the
// instrument choice, export with its warning and side files; and round trips over the corpus.
#include "TestEnvironment.h"
#include "app/DeviceInfo.h"
#include "app/ODDeviceDocument.h"
#include "app/OpenDevice.h"
#include "app/SequencerExport.h"
#include "devicedb/MultiModelSheetPresenter.h"
#include "formats/SequencerFormats.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <tuple>

namespace ondrelle {
namespace {

namespace fs = std::filesystem;

// Each instrument refers to a list of its own: First reaches Piano through bank 0 and Second
// reaches Strings through bank 1. The patch names read back therefore tell which instrument was
// chosen.
const std::string kTwoInstruments =
    ".Patch Names\r\n[L]\r\n0=Piano\r\n[M]\r\n5=Strings\r\n"
    ".Instrument Definitions\r\n[First]\r\nPatch[0]=L\r\n[Second]\r\nPatch[1]=M\r\n";

class SequencerDocumentTest : public ::testing::Test {
protected:
    // The constructor body runs after ctx is built, so the override is in place before a test
    // opens its first device.
    SequencerDocumentTest() { ctx.settings().setOverride("OD_midiBackend", Value("virtual")); }

    // Missing parent folders are made, so a name such as "in/kit.ins" works. Binary mode keeps the
    // \r\n line ends as given, and the temporary stream closes at the end of its statement, so the
    // file is complete when the path is returned.
    fs::path write(const std::string& name, const std::string& bytes) {
        const auto path = ctx.home() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fakes::TestContext ctx;
};

TEST_F(SequencerDocumentTest, ReaderIsChosenByExtensionOrContentAndAsksForTheInstrument) {
    // Content in a .txt file is sniffed; the instrument choice goes through the model sheet.
    const auto txt = write("defs.txt", kTwoInstruments);
    // The cast to a reference throws if some other sheet is shown. The answer selects row 1 and
    // returns true without calling ok(), and the model expected below is that row, "Second".
    ctx.ui().sheetAnswers.push_back([](SheetPresenter& s) {
        dynamic_cast<MultiModelSheetPresenter&>(s).selectItemAtIndex(1);
        return true;
    });
    OpenedDevice chosen = openDeviceFile(Context::current(), txt);
    EXPECT_EQ(ctx.ui().sheets.size(), 1u);
    EXPECT_EQ(chosen.format, "ins");
    EXPECT_TRUE(chosen.ok) << chosen.error;
    EXPECT_EQ(chosen.synth->model(), "Second");
    EXPECT_EQ(chosen.synth->models(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(deviceFileFormat(txt), "ins");

    // A model given asks nothing.
    OpenedDevice given = openDeviceFile(Context::current(), txt, {std::string("First")});
    // The count stays at 1, the sheet of the first call.
    EXPECT_EQ(ctx.ui().sheets.size(), 1u);
    EXPECT_EQ(given.synth->model(), "First");
    // Only the list that First refers to becomes a bank; list M belongs to Second and is left out.
    ASSERT_EQ(given.synth->allBanks().size(), 1u);
    EXPECT_EQ(given.synth->allBanks()[0]->patches()[0]->name(), "Piano");

    // A bank file without a model comment takes its file name; the extension decides.
    OpenedDevice bank = openDeviceFile(Context::current(), write("Acme Box.reabank", "Bank 1 2 B\n0 P\n"));
    EXPECT_EQ(bank.format, "reabank");
    EXPECT_TRUE(bank.ok) << bank.error;
    EXPECT_EQ(bank.synth->model(), "Acme Box");

    // A file that does not read keeps what was read and says why.
    OpenedDevice bad =
        openDeviceFile(Context::current(), write("bad.reabank", "Bank 1 2 B\n0 P\nnonsense\n"));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error, "line 3: neither a bank line nor a program from 0 to 127: \"nonsense\"");
    EXPECT_EQ(bad.synth->allBanks().size(), 1u);
}

TEST_F(SequencerDocumentTest, ExportWritesTheFileAndSideFilesAfterTheWarning) {
    // The model name holds both a colon and a slash to exercise the file naming, and Key[0,0]=Kit
    // gives the patch Drums a note list, which a reabank file cannot hold itself.
    auto doc = ODDeviceDocument::initWithContentsOfFileOfType(
        Context::current(),
        write("in/kit.ins", ".Patch Names\r\n[L]\r\n0=Drums\r\n.Note Names\r\n[Kit]\r\n36=Kick\r\n"
                            ".Instrument Definitions\r\n[Acme: Box/2]\r\nPatch[0]=L\r\nKey[0,0]=Kit\r\n"),
        "");
    const auto& reabank = *formats::sequencerFormatById("reabank");
    // The slash would split the path, so it is turned into a colon; the colon already in the name
    // stays. The model inside the exported file keeps its slash.
    EXPECT_EQ(sequencerFileName(*doc->synth(), reabank), "Acme: Box:2.reabank");
    const fs::path out = ctx.home() / "out" / "kit.reabank";
    // The export does not make the target folder, as the last case of this test shows, so it has
    // to exist beforehand.
    fs::create_directories(out.parent_path());

    // Cancel in the warning writes nothing.
    ctx.ui().panelAnswers.push_back(PanelResult{{out.string()}, 0});
    // The false answer is the cancel. The panel has already supplied a path by then, which is why
    // the absence of the file is checked as well as the return value.
    ctx.ui().alertAnswers.push_back(false);
    EXPECT_FALSE(exportDocument(*doc, reabank));
    ASSERT_EQ(ctx.ui().panels.size(), 1u);
    EXPECT_EQ(ctx.ui().panels[0].fileName, "Acme: Box:2.reabank");
    // The panel starts in the folder the document was read from, not in the one finally picked.
    EXPECT_EQ(ctx.ui().panels[0].directory, (ctx.home() / "in").string());
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message,
              "REAPER bank/program files: the note name lists of 1 patch not written (the note names go in "
              "files of their own)");
    EXPECT_FALSE(fs::exists(out));

    // The same path is given again, but no alert answer is queued this time, and the export is
    // expected to go through.
    ctx.ui().panelAnswers.push_back(PanelResult{{out.string()}, 0});
    EXPECT_TRUE(exportDocument(*doc, reabank));
    EXPECT_EQ(
        readFileBytes(out).value_or(""),
        "// REAPER bank/program file written by Ondrelle\n// Model: Acme: Box/2\n\nBank 0 0 L\n0 Drums\n");
    // The side file lies beside the export. Its name joins the cleaned model name and the note
    // list's name, and its single line holds the note number and the note's name.
    EXPECT_EQ(readFileBytes(out.parent_path() / "Acme: Box:2 - Kit.txt").value_or(""), "36 Kick\n");

    // A folder that cannot be written gets the alert.
    ctx.ui().panelAnswers.push_back(PanelResult{{(ctx.home() / "missing" / "x.ins").string()}, 0});
    // The folder "missing" is never created, so the write fails. The last alert is checked because
    // the list still holds the earlier warning.
    EXPECT_FALSE(exportDocument(*doc, *formats::sequencerFormatById("ins")));
    EXPECT_EQ(ctx.ui().alerts.back().message, "Could not write the file");
}

// --- corpus round trips --------------------------------------------------------------------------

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    // A string that is empty or all blanks leaves first at npos, and substr would throw on that
    // start position.
    if (first == std::string::npos) return {};
    // For "  ab " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Every patch of a device as (bank select key, program, name), bank selects as the format holds
// them: the patch's own, else its bank's; with `unsetIsZero` a missing value is 0, with
// `completeParts` a missing half of a bank select that sets the other is 0.
using Triple = std::tuple<int, int, std::string>;

std::vector<Triple> patchTriples(const ODSynth& s, bool unsetIsZero, bool completeParts) {
    std::vector<Triple> out;
    for (const auto& set : s.channelSets())
        for (const auto& bank : set->banks())
            for (const auto& p : bank->patches()) {
                // The choice is made for the bank select as a whole: a patch with an assigned
                // select does not borrow a missing half from its bank.
                ODBankSelect bs = p->bankSelect().assigned() ? p->bankSelect() : bank->bankSelect();
                int msb = bs.bs0(), lsb = bs.bs32();
                // With completeParts alone, a bank select that sets neither half stays unset,
                // while one that sets just one half gets 0 for the other. With unsetIsZero both
                // cases end up as numbers.
                if (unsetIsZero || (completeParts && bs.assigned())) {
                    if (msb == ODBankSelect::kUnset) msb = 0;
                    if (lsb == ODBankSelect::kUnset) lsb = 0;
                }
                // A program outside 0 to 127 is left out on both sides of a comparison, so it
                // cannot cause a mismatch.
                if (p->patchNum() < 0 || p->patchNum() > 127) continue;
                // The two halves are packed into one key: 1 and 2 give 1 * 256 + 2 = 258. An unset
                // half that was not replaced goes into the sum as it is, so the flags must suit
                // both sides being compared.
                out.emplace_back(msb * 256 + lsb, p->patchNum(), trimmed(std::string(p->name())));
            }
    return out;
}

// (bank select key, program) -> name of the first patch of each bank select and program, over all
// channel name sets: what a device flattened into one bank list keeps.
using Kept = std::map<std::pair<int, int>, std::string>;

// A map's emplace leaves an existing key alone, so the first patch met wins, in the order of
// channel sets, then banks, then patches. Assigning with [] would keep the last one instead.
Kept keptPatches(const ODSynth& s, bool unsetIsZero, bool completeParts) {
    Kept kept;
    for (const auto& [key, program, name] : patchTriples(s, unsetIsZero, completeParts))
        kept.emplace(std::make_pair(key, program), name);
    return kept;
}

// Searches the writer's loss messages for a piece of text, so the tests depend on their wording.
bool mentions(const formats::ExportOutput& out, const std::string& text) {
    for (const auto& n : out.notWritten)
        if (n.find(text) != std::string::npos) return true;
    return false;
}

// Each instrument is read, written alone to a new file and read again. The two readings are then
// compared as strictly as the writer's own list of losses allows.
TEST_F(SequencerDocumentTest, CorpusInsInstrumentsRoundTripThroughTheWriter) {
    const fs::path dir = fs::path(OD_CORPUS_DIR) / "ins";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    const auto& ins = *formats::sequencerFormatById("ins");
    std::size_t instruments = 0, exact = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".ins" && e.path().extension() != ".txt") continue;
        const auto names = ins.instruments(readFileBytes(e.path()).value());
        for (const auto& name : names) {
            SCOPED_TRACE(e.path().filename().string() + " / " + name);
            // Passing the name picks the instrument without the model sheet, for which no answer
            // is queued here.
            OpenedDevice first = openDeviceFile(Context::current(), e.path(), {name});
            ASSERT_TRUE(first.ok) << first.error;
            const formats::ExportOutput out = ins.write(*first.synth);
            // Copies are numbered rather than named after the instrument, so equal names in
            // different files do not overwrite each other. The same counter gives the total
            // checked at the end.
            const fs::path copy = ctx.home() / "ins" / (std::to_string(instruments++) + ".ins");
            fs::create_directories(copy.parent_path());
            ASSERT_TRUE(writeFileAtomically(copy, out.bytes));
            // The copy must list exactly this instrument, which is why it can be opened next
            // without naming one.
            EXPECT_EQ(ins.instruments(out.bytes), std::vector<std::string>{name});
            OpenedDevice back = openDeviceFile(Context::current(), copy);
            ASSERT_TRUE(back.ok) << back.error;
            // Banks of one bank select are merged on writing; everything else comes back as read
            // (but the names of the file's other instruments).
            Value before = deviceInfo(*first.synth, "ins", true);
            // The source reports the names of all its instruments while the copy has one, so the
            // expected info is the source's with the model list cut down to that name.
            EXPECT_EQ(before.find("models")->asArray().size(), names.size());
            Value::Dict expected = before.asDict();
            expected["models"] = Value::Array{Value(name)};
            exact += out.notWritten.empty();
            // With nothing reported lost, the whole device info has to match as JSON. Otherwise
            // only the first patch of each bank select and program is compared, since later ones
            // may have been dropped.
            if (out.notWritten.empty())
                EXPECT_EQ(toJson(deviceInfo(*back.synth, "ins", true)), toJson(Value(std::move(expected))));
            else
                EXPECT_EQ(keptPatches(*back.synth, false, false), keptPatches(*first.synth, false, false))
                    << out.notWritten.front();
        }
    }
    std::cout << "[ corpus   ] " << instruments << " instruments written and read back, " << exact
              << " of them with the same info\n";
    EXPECT_EQ(instruments, 20u);
}

TEST_F(SequencerDocumentTest, CorpusMidnamKeepsNamesProgramsAndBankSelects) {
    const fs::path dir = fs::path(OD_CORPUS_DIR) / "midnam";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".midnam") files.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes the runs repeatable.
    std::sort(files.begin(), files.end());
    const fs::path out = ctx.home() / "converted";
    fs::create_directories(out);
    std::map<std::string, std::size_t> patches, devicesWithLoss, clashes;
    std::size_t flavour2 = 0, inFiles = 0, instrumentsWritten = 0;
    for (const auto& file : files) {
        OpenedDevice in = openDeviceFile(Context::current(), file);
        // Files that give no synth are passed over as well, so such a failure shows only in the
        // final count of flavour-2 files.
        if (!in.synth || in.synth->midnamFlavor() != 2) continue;
        ++flavour2;
        for (const auto& b : in.synth->allBanks())
            inFiles += b->patches().size();
        for (const char* id : {"ins", "reabank"}) {
            SCOPED_TRACE(file.filename().string() + " -> " + id);
            const auto& f = *formats::sequencerFormatById(id);
            const formats::ExportOutput written = f.write(*in.synth);
            // The two exports of one device share the stem and differ in extension, so neither
            // overwrites the other.
            const fs::path copy = out / (file.stem().string() + f.extension);
            ASSERT_TRUE(writeFileAtomically(copy, written.bytes));
            const bool reabank = std::string(id) == "reabank";
            // The writer says when it filled in a missing half of a bank select with 0. The
            // expected triples have to be completed in the same way, or their keys would differ
            // from those read back.
            const bool completed = mentions(written, "written with 0");
            if (reabank) {
                // One list of banks: the first patch of each bank select and program.
                OpenedDevice back = openDeviceFile(Context::current(), copy);
                ASSERT_TRUE(back.synth);
                EXPECT_TRUE(back.ok) << back.error;
                EXPECT_EQ(back.format, id);
                const Kept got = keptPatches(*back.synth, false, false);
                // A bank line in this format carries both numbers, so an unset select in the
                // source comes back as 0. The source side is therefore read with unsetIsZero.
                EXPECT_EQ(got, keptPatches(*in.synth, true, false));
                patches[id] += got.size();
            } else {
                // Channel name sets that disagree are instruments of their own: together the
                // instruments hold only patches of the device, and a patch for every bank select
                // and program the device has.
                std::set<Triple> got;
                std::set<std::pair<int, int>> gotKeys;
                const auto instruments = f.instruments(written.bytes);
                ASSERT_FALSE(instruments.empty());
                for (const auto& name : instruments) {
                    OpenedDevice back = openDeviceFile(Context::current(), copy, {name});
                    ASSERT_TRUE(back.synth);
                    EXPECT_TRUE(back.ok) << back.error;
                    EXPECT_EQ(back.format, id);
                    const auto triples = patchTriples(*back.synth, false, false);
                    patches[id] += triples.size();
                    for (const auto& t : triples) {
                        got.insert(t);
                        gotKeys.emplace(std::get<0>(t), std::get<1>(t));
                    }
                }
                std::set<std::pair<int, int>> expectedKeys;
                std::set<Triple> expected;
                // Unset selects are kept here, unlike in the reabank branch, because this format
                // can leave them out; only half-set ones are completed, and only if the writer
                // reported it.
                for (const auto& t : patchTriples(*in.synth, false, completed)) {
                    expected.insert(t);
                    expectedKeys.emplace(std::get<0>(t), std::get<1>(t));
                }
                // Names are checked in one direction, because a patch whose bank select and
                // program are taken may be dropped. The keys must match in both directions, so no
                // slot may vanish or appear.
                for (const auto& t : got)
                    EXPECT_TRUE(expected.count(t))
                        << std::get<0>(t) << "/" << std::get<1>(t) << " " << std::get<2>(t);
                EXPECT_EQ(gotKeys, expectedKeys);
                instrumentsWritten += instruments.size();
            }
            if (!written.notWritten.empty()) ++devicesWithLoss[id];
            // The phrase begins with the number of patches left out, which stoul reads up to the
            // first non-digit; it would throw if the wording stopped starting with a number.
            for (const auto& phrase : written.notWritten)
                if (phrase.find("another patch has the same") != std::string::npos)
                    clashes[id] += std::stoul(phrase);
        }
    }
    std::cout << "[ corpus   ] " << flavour2 << " flavour-2 MIDNAM files, " << inFiles
              << " patches in their banks; patches kept: ins " << patches["ins"] << ", reabank "
              << patches["reabank"] << "; exports with a warning: ins " << devicesWithLoss["ins"]
              << ", reabank " << devicesWithLoss["reabank"]
              << "; patches left out for a taken bank select and program: ins " << clashes["ins"]
              << ", reabank " << clashes["reabank"] << "; instruments written: " << instrumentsWritten
              << "\n";
    // Fixes the corpus size, so a file that stops being recognised fails the test instead of
    // quietly shrinking the sample.
    EXPECT_EQ(flavour2, 378u);
}

} // namespace
} // namespace ondrelle
