/*
 * Checks that edits to a middev file change just the bytes they have to, and that the index of
 * record positions and lengths held in memory keeps up with them. A test writes a file, indexes it
 * and edits it by key; the result is then compared as bytes and, for most edits, with a second
 * index read afresh from disk. A parameterized test repeats this with random edits against a
 * reference that works out the expected layout on its own. The last test does one insertion and
 * its deletion on copies of real files.
 */
#include "devicedb/ODDeviceFile.h"
#include "midnam/XMLReader.h"
#include "util/Unicode.h"

#include "DeviceDbTestSupport.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

using namespace ondrelle;
using namespace ondrelle::testing;
namespace fs = std::filesystem;

namespace {

struct DeviceFileTest : ::testing::Test {
    fakes::TestContext ctx;
    fs::path path = ctx.home() / "Acme.middev";

    // Each call overwrites the same path, so a file object from an earlier call no longer matches
    // the disk and must not be edited any more.
    std::shared_ptr<ODDeviceFile> open(const std::string& bytes) {
        writeFile(path, bytes);
        return ODDeviceFile::deviceFileAtPath(path);
    }
    /// Every record's position and length equal those of a fresh read of the file.
    void expectInStepWithDisk(const ODDeviceFile& f) {
        auto fresh = ODDeviceFile::deviceFileAtPath(f.path());
        // A differing count ends the helper here, before the loop could index past the shorter
        // list.
        ASSERT_EQ(fresh->countOfEntries(), f.countOfEntries());
        for (std::size_t i = 0; i < f.countOfEntries(); ++i) {
            EXPECT_EQ(f.entries()[i]->filePos(), fresh->entries()[i]->filePos()) << "record " << i;
            EXPECT_EQ(f.entries()[i]->length(), fresh->entries()[i]->length()) << "record " << i;
        }
    }
};

} // namespace

TEST_F(DeviceFileTest, IndexesRecordsAndDetectsTheLineBreak) {
    const std::string lf = middevFile("\n", {{"Acme", "A"}, {"Acme", "C"}});
    auto f = open(lf);
    ASSERT_EQ(f->countOfEntries(), 2u);
    EXPECT_EQ(f->newline(), "\n");
    const std::size_t first = lf.find("<MIDIDeviceType ");
    EXPECT_EQ(f->positionForKey("AcmeA"), first);
    EXPECT_EQ(f->lengthForKey("AcmeA"), entryText("Acme", "A", "\n").size());
    EXPECT_EQ(f->recordNumForKey("AcmeC"), 1u);
    // The gap after A is two breaks and a tab, 3 bytes. C is the last record and has a gap of 0,
    // because the breaks in front of the closing tag are not counted as its own.
    EXPECT_EQ(f->gapAfterRecord(0), 3u);
    EXPECT_EQ(f->gapAfterRecord(1), 0u);
    EXPECT_FALSE(f->entryForKey("AcmeB"));
    EXPECT_EQ(f->middevEntryForKey("AcmeC")->receives().maxChannels, "16");

    struct Case {
        std::string bytes, newline;
    };
    // A single CRLF decides for CRLF even when a lone LF follows it, and a file with no break at
    // all is given a carriage return.
    for (const auto& c : {Case{"<MIDIDeviceTypes>\r\n\n</MIDIDeviceTypes>", "\r\n"},
                          Case{"<MIDIDeviceTypes>\r</MIDIDeviceTypes>", "\r"},
                          Case{"<MIDIDeviceTypes></MIDIDeviceTypes>", "\r"}})
        EXPECT_EQ(open(c.bytes)->newline(), c.newline);

    // A file is read as far as its markers go.
    EXPECT_EQ(open("<MIDIDeviceType Manufacturer=\"A\" Model=\"B\"></MIDIDeviceType>")->countOfEntries(), 0u);
    // Records may touch each other and may name the model first. The key is the manufacturer
    // followed by the model in either case, so the second record is CB and not BC.
    EXPECT_EQ(open("<MIDIDeviceTypes><MIDIDeviceType Manufacturer=\"A\" Model=\"B\"></MIDIDeviceType>"
                   "<MIDIDeviceType Model=\"B\" Manufacturer=\"C\"></MIDIDeviceType>"
                   "<MIDIDeviceType Manufacturer=\"D\" Model=\"E\"></MIDIDeviceType></MIDIDeviceTypes>")
                  ->keys(),
              (std::vector<std::string>{"AB", "CB", "DE"}));
    // A missing file still gives a file object, one without records, so callers get no null
    // pointer here.
    EXPECT_EQ(ODDeviceFile::deviceFileAtPath(ctx.home() / "missing.middev")->countOfEntries(), 0u);
}

TEST_F(DeviceFileTest, NamesComeFromTheEntrysOwnStartTag) {
    // Either attribute order and quote, an empty-element entry, an attribute whose name ends
    // in "Model", an element whose name only begins like an entry's, and encoded names.
    auto f =
        open("<MIDIDeviceTypes>\n"
             "<MIDIDeviceTypeList Manufacturer=\"No\" Model=\"No\"></MIDIDeviceTypeList>\n"
             "<MIDIDeviceType Model='X1' SubModel=\"Q\" Manufacturer='Acme'/>\n"
             "<MIDIDeviceType\n  Manufacturer=\"Allen &amp; Heath\"\n  Model=\"Q&#49;\">\n</MIDIDeviceType>\n"
             "<MIDIDeviceType Model=\"Lost\"></MIDIDeviceType>\n"
             "<MIDIDeviceType Manufacturer=\"After\" Model=\"Stop\"></MIDIDeviceType>\n"
             "</MIDIDeviceTypes>");
    // The entities are decoded before the key is made: "&amp;" becomes "&" and "&#49;" becomes
    // "1", hence "Allen & HeathQ1". The entry without a manufacturer ends the reading, so the
    // complete entry behind it is not indexed either.
    EXPECT_EQ(f->keys(), (std::vector<std::string>{"AcmeX1", "Allen & HeathQ1"}));
    // The record of an empty element ends with its own "/>"; searching for a closing tag instead
    // would swallow the entry that follows.
    EXPECT_EQ(f->entries()[0]->length(),
              std::string("<MIDIDeviceType Model='X1' SubModel=\"Q\" Manufacturer='Acme'/>").size());
    ASSERT_TRUE(f->deleteEntryforKey("AcmeX1"));
    expectInStepWithDisk(*f);
}

TEST_F(DeviceFileTest, InsertInTheMiddleShiftsLaterRecordsByEntryAndSeparator) {
    auto f = open(middevFile("\n", {{"Acme", "A"}, {"Acme", "C"}}));
    // The position is copied out before the insertion, since the edit moves the record in the
    // index.
    const auto oldC = *f->positionForKey("AcmeC");
    ASSERT_TRUE(f->insertEntryForKey(makeEntry("Acme", "B"), "AcmeB"));
    EXPECT_EQ(fileText(path), middevFile("\n", {{"Acme", "A"}, {"Acme", "B"}, {"Acme", "C"}}));
    // C moves by the new entry's length plus 3 bytes, the two line feeds and the tab that part B
    // from C.
    EXPECT_EQ(*f->positionForKey("AcmeC"), oldC + entryText("Acme", "B", "\n").size() + 3);
    EXPECT_EQ(f->recordNumForKey("AcmeB"), 1u);
    expectInStepWithDisk(*f);
}

TEST_F(DeviceFileTest, InsertAfterEveryKeyGoesBehindTheLastRecord) {
    auto f = open(middevFile("\n", {{"Acme", "A"}}));
    ASSERT_TRUE(f->insertEntryForKey(makeEntry("acme", "Z"), "acmeZ"));
    EXPECT_EQ(fileText(path), middevFile("\n", {{"Acme", "A"}, {"acme", "Z"}}));
    expectInStepWithDisk(*f);

    // A closing tag right behind the last record gets a separator in front of it too.
    auto g = open("<MIDIDeviceTypes>" + entryText("Acme", "A", "\n") + "</MIDIDeviceTypes>");
    ASSERT_TRUE(g->insertEntryForKey(makeEntry("Acme", "B"), "AcmeB"));
    // The new record needs two separators here: one parts it from A, the other parts it from the
    // closing tag that used to touch A.
    EXPECT_EQ(fileText(path), "<MIDIDeviceTypes>" + entryText("Acme", "A", "\n") + "\n\n\t" +
                                  entryText("Acme", "B", "\n") + "\n\n\t</MIDIDeviceTypes>");
    expectInStepWithDisk(*g);
}

TEST_F(DeviceFileTest, InsertIntoAnUnsortedFileGoesInFrontOfTheNextKeyInSortedOrder) {
    auto f = open(middevFile("\n", {{"Acme", "M"}, {"Acme", "D"}, {"Acme", "T"}}));
    // The keys that sort after Acmee are AcmeM and AcmeT. The lower of them, AcmeM, decides the
    // place, and it is the first record, so the new one also lands in front of AcmeD.
    ASSERT_TRUE(f->insertEntryForKey(makeEntry("Acme", "e"), "Acmee")); // sorts after D, before M
    EXPECT_EQ(fileText(path), middevFile("\n", {{"Acme", "e"}, {"Acme", "M"}, {"Acme", "D"}, {"Acme", "T"}}));
    expectInStepWithDisk(*f);
}

TEST_F(DeviceFileTest, CarriageReturnFilesGetCarriageReturns) {
    auto f = open(middevFile("\r", {{"Acme", "A"}, {"Acme", "C"}}));
    EXPECT_EQ(f->newline(), "\r");
    ASSERT_TRUE(f->insertEntryForKey(makeEntry("Acme", "B"), "AcmeB"));
    ASSERT_TRUE(f->insertEntryForKey(makeEntry("Acme", "D"), "AcmeD"));
    EXPECT_EQ(fileText(path), middevFile("\r", {{"Acme", "A"}, {"Acme", "B"}, {"Acme", "C"}, {"Acme", "D"}}));
    expectInStepWithDisk(*f);

    // Mixed CRLF and LF is CRLF.
    std::string mixed = middevFile("\n", {{"Acme", "A"}});
    // One CRLF in a comment at the top is enough to make the whole file count as CRLF.
    mixed.insert(0, "<!-- x -->\r\n");
    auto g = open(mixed);
    ASSERT_TRUE(g->insertEntryForKey(makeEntry("Acme", "B"), "AcmeB"));
    std::string expected = middevFile("\n", {{"Acme", "A"}});
    // Only the added separator and the added entry use CRLF; the line feeds already in the file
    // stay as they are.
    expected.insert(expected.rfind("\n\n</MIDIDeviceTypes>"), "\r\n\r\n\t" + entryText("Acme", "B", "\r\n"));
    EXPECT_EQ(fileText(path), "<!-- x -->\r\n" + expected);
}

TEST_F(DeviceFileTest, LongerReplacementShiftsOnlyLaterRecords) {
    auto f = open(middevFile("\r\n", {{"Acme", "A"}, {"Acme", "B"}, {"Acme", "C"}}));
    const auto a = *f->positionForKey("AcmeA"), b = *f->positionForKey("AcmeB"),
               c = *f->positionForKey("AcmeC");
    ODMiddevEntry longer = makeEntry("Acme", "B", "16");
    // The device ID lengthens the entry's text, so the record behind it has to move.
    longer.deviceID() = {"1", "16", "1", "1"};
    ASSERT_TRUE(f->updateEntryForKey(longer, "AcmeB"));
    const std::string before = middevFile("\r\n", {{"Acme", "A"}, {"Acme", "B"}, {"Acme", "C"}});
    std::string expected = before;
    // The position b was taken before the update, so it still locates the old record within the
    // original text.
    expected.replace(b, entryText("Acme", "B", "\r\n").size(), longer.xmlDescriptionWithBreak("\r\n"));
    EXPECT_EQ(fileText(path), expected);
    EXPECT_EQ(*f->positionForKey("AcmeA"), a);
    EXPECT_EQ(*f->positionForKey("AcmeB"), b);
    // The new length is added before the old one is subtracted, which keeps the unsigned sum from
    // dropping below zero on the way.
    EXPECT_EQ(*f->positionForKey("AcmeC"),
              c + longer.xmlDescriptionWithBreak("\r\n").size() - entryText("Acme", "B", "\r\n").size());
    expectInStepWithDisk(*f);
    // An update never adds a record: an unknown key is refused.
    EXPECT_FALSE(f->updateEntryForKey(longer, "AcmeQ"));
}

TEST_F(DeviceFileTest, DeleteTakesTheFollowingGapAndTheLastLeavesItsSeparator) {
    auto f = open(middevFile("\n", {{"Acme", "A"}, {"Acme", "B"}, {"Acme", "C"}}));
    ASSERT_TRUE(f->deleteEntryforKey("AcmeB"));
    // B goes together with the gap behind it, so the file looks as if B had never been in it.
    EXPECT_EQ(fileText(path), middevFile("\n", {{"Acme", "A"}, {"Acme", "C"}}));
    expectInStepWithDisk(*f);
    ASSERT_TRUE(f->deleteEntryforKey("AcmeC"));
    EXPECT_EQ(fileText(path), middevFile("\n", {{"Acme", "A"}})
                                  .insert(middevFile("\n", {{"Acme", "A"}}).rfind("\n\n</"), "\n\n\t"));
    // C had no gap of its own to take along. The separator that stood in front of it therefore
    // stays, followed by the two breaks that already preceded the closing tag.
    EXPECT_TRUE(fileText(path).ends_with("</MIDIDeviceType>\n\n\t\n\n</MIDIDeviceTypes>"));
    EXPECT_FALSE(f->deleteEntryforKey("AcmeC"));
    ASSERT_TRUE(f->deleteEntryforKey("AcmeA"));
    EXPECT_EQ(f->countOfEntries(), 0u);
    // An empty list still takes an insertion, right after its opening tag.
    ASSERT_TRUE(f->insertEntryForKey(makeEntry("Acme", "N"), "AcmeN"));
    EXPECT_EQ(ODDeviceFile::deviceFileAtPath(path)->keys(), std::vector<std::string>{"AcmeN"});
    expectInStepWithDisk(*f);
}

TEST_F(DeviceFileTest, DuplicatesIndexTheLaterRecord) {
    std::string text = middevFile("\n", {{"Acme", "A"}, {"Acme", "A"}});
    auto f = open(text);
    EXPECT_EQ(f->countOfEntries(), 2u);
    EXPECT_TRUE(f->hasDuplicates());
    EXPECT_EQ(f->keys().size(), 1u);
    // Both records count as entries, but the key can lead to only one of them: the later, record
    // 1. The earlier one cannot be reached by key.
    EXPECT_EQ(f->recordNumForKey("AcmeA"), 1u);
}

TEST_F(DeviceFileTest, FailedEditsLeaveFileAndIndexAsTheyWere) {
    const std::string text = middevFile("\n", {{"Acme", "A"}, {"Acme", "C"}});
    auto f = open(text);
    ::chmod(path.c_str(), 0444);
    // Write permission is tested rather than assumed, because root passes this check in spite of
    // the mode and the edits below would then succeed.
    if (::access(path.c_str(), W_OK) != 0) { // (root may write anyway)
        EXPECT_FALSE(f->insertEntryForKey(makeEntry("Acme", "B"), "AcmeB"));
        EXPECT_FALSE(f->deleteEntryforKey("AcmeA"));
        EXPECT_EQ(fileText(path), text);
        EXPECT_EQ(f->countOfEntries(), 2u);
        EXPECT_FALSE(f->entryForKey("AcmeB"));
    }
    ::chmod(path.c_str(), 0644);

    // Another program changed the file after it was indexed: editing by stale positions would
    // damage it, so nothing is written.
    const std::string changed = "<!-- edited -->" + text;
    // The comment put in front is 15 bytes long, so every record now lies 15 bytes behind the
    // position that f still holds.
    writeFile(path, changed);
    EXPECT_FALSE(f->updateEntryForKey(makeEntry("Acme", "A", "8"), "AcmeA"));
    EXPECT_EQ(fileText(path), changed);
}

TEST_F(DeviceFileTest, EditsKeepPermissionBitsAndSymbolicLinks) {
    const fs::path real = ctx.home() / "store" / "Acme.middev";
    writeFile(real, middevFile("\n", {{"Acme", "A"}}));
    ::chmod(real.c_str(), 0640);
    fs::create_symlink(real, path);
    auto f = ODDeviceFile::deviceFileAtPath(path);
    // The edit is made through the link. Replacing the path itself would turn the link into a
    // plain file and leave the real file unchanged.
    ASSERT_TRUE(f->insertEntryForKey(makeEntry("Acme", "B"), "AcmeB"));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fileText(real), middevFile("\n", {{"Acme", "A"}, {"Acme", "B"}}));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask drops the file type, which st_mode holds beside the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator()), 1);
}

// ---- model-based test: random edits against a reference built from the operations ----

namespace {

/// The file as prefix, records with the gaps between them, and suffix.
struct Reference {
    // The prefix ends with the tab in front of the first record, and the suffix starts right
    // behind the last record's closing tag; joined with the records and gaps they give the whole
    // file.
    std::string prefix, suffix, newline;
    struct Rec {
        std::string key, text;
    };
    std::vector<Rec> recs;
    std::vector<std::string> gaps; ///< gaps[i] follows recs[i]; one fewer than recs

    [[nodiscard]] std::string bytes() const {
        std::string s = prefix;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            s += recs[i].text;
            if (i + 1 < recs.size()) s += gaps[i];
        }
        return s + suffix;
    }
    [[nodiscard]] std::string sep() const { return newline + newline + "\t"; }

    void insert(const std::string& key, const std::string& text) {
        // In front of the first record whose key sorts after it, without regard to case.
        const std::string folded = caseFold(key);
        std::optional<std::size_t> before;
        std::string best;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            const std::string f = caseFold(recs[i].key);
            // Of all keys that sort after the new one the lowest wins, wherever it stands. With
            // BoltC, AcmeA, ZedZ in the file, AcmeX1 goes in front of BoltC. On equal folded keys
            // the strict comparison keeps the earlier record.
            if (f > folded && (!before || f < best)) {
                before = i;
                best = f;
            }
        }
        if (before) {
            recs.insert(recs.begin() + static_cast<std::ptrdiff_t>(*before), {key, text});
            // The new gap belongs behind the new record, so it takes the same index. Inserting B
            // at 1 between A and C gives the gaps {old, new}: the old one still follows A and the
            // new one follows B.
            gaps.insert(gaps.begin() + static_cast<std::ptrdiff_t>(*before), sep());
            return;
        }
        if (recs.empty()) {
            // Right after the list's opening tag; what followed it becomes part of the suffix.
            const std::size_t open = prefix.find("<MIDIDeviceTypes>") + 17;
            std::string rest = prefix.substr(open);
            prefix.erase(open);
            prefix += sep();
            // Text that starts with a tag would touch the new record and gets a separator; text
            // that starts with a break is left as it is.
            if (!rest.empty() && rest.front() == '<') rest = sep() + rest;
            suffix = rest + suffix;
        } else {
            if (!suffix.empty() && suffix.front() == '<') suffix = sep() + suffix;
            // The gap is added before the record below, which keeps one gap fewer than there are
            // records.
            gaps.push_back(sep());
        }
        recs.push_back({key, text});
    }
    void update(std::size_t i, const std::string& text) { recs[i].text = text; }
    void erase(std::size_t i) {
        // A record that has a successor takes the gap behind it along, including any comment or
        // foreign element in that gap. A sole record has no gap, so prefix and suffix stay
        // untouched.
        if (i + 1 < recs.size()) {
            gaps.erase(gaps.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (i > 0) {
            suffix = gaps.back() + suffix; // the gap in front of the last record stays
            gaps.pop_back();
        }
        recs.erase(recs.begin() + static_cast<std::ptrdiff_t>(i));
    }
};

// One starting file for the random edits. The name also seeds the random numbers and names both
// the file and the test, so it has to be unique.
struct Layout {
    const char* name;
    std::string newline;
    bool sorted;
    bool foreignGaps;
};

} // namespace

class DeviceFileModel : public ::testing::TestWithParam<Layout> {};

TEST_P(DeviceFileModel, RandomEditsMatchTheReferenceAfterEveryStep) {
    fakes::TestContext ctx;
    const Layout layout = GetParam();
    const std::string nl = layout.newline;
    // The names include pairs that differ only in case, one of them outside ASCII, so sorting
    // meets equal folded keys while the exact keys stay distinct. "A&B" has to be escaped in the
    // file but not in the key.
    const std::vector<std::string> mfgs = {"Acme",         "acme",         "Bolt", "Zed",
                                           "\xC3\x89mile", "\xC3\xA9mile", "A&B"};
    const std::vector<std::string> models = {"A", "b", "C", "X1", "x1", "Pro 12", "Z"};
    // The seed comes from the layout's name and not from a clock, so each layout has its own
    // sequence of edits. The exact sequence depends on the standard library's hash and
    // distribution.
    std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(layout.name)));
    // Gives an index from 0 to n - 1. It must not be called with 0, since n - 1 would wrap around;
    // the test for an empty record list below prevents that.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

    Reference ref;
    ref.newline = nl;
    ref.prefix = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nl + "<!-- kept -->" + nl +
                 "<MIDIDeviceTypes>" + nl + "\t<Author>T</Author>" + nl + nl + "\t";
    ref.suffix = nl + nl + "</MIDIDeviceTypes>" + nl;
    std::vector<std::string> startKeys = {"BoltC", "AcmeA", "ZedZ", "AcmeX1"};
    if (layout.sorted)
        std::sort(startKeys.begin(), startKeys.end(),
                  [](auto& a, auto& b) { return caseFold(a) < caseFold(b); });
    for (std::size_t i = 0; i < startKeys.size(); ++i) {
        const std::string& k = startKeys[i];
        // The starting keys are split again by their known manufacturer: "AcmeX1" gives "Acme" and
        // the model "X1".
        const std::string mfg = k.starts_with("Acme") ? "Acme" : k.starts_with("Bolt") ? "Bolt" : "Zed";
        ref.recs.push_back({k, entryText(mfg, k.substr(mfg.size()), nl)});
        // Foreign gaps hold a comment and an unknown element, which must survive edits to the
        // records around them.
        if (i + 1 < startKeys.size())
            ref.gaps.push_back(layout.foreignGaps ? nl + "\t<!-- note " + std::to_string(i) + " -->" + nl +
                                                        "\t<Foreign a=\"1\"/>" + nl + "\t"
                                                  : ref.sep());
    }
    const fs::path path = ctx.home() / (std::string(layout.name) + ".middev");
    writeFile(path, ref.bytes());
    auto file = ODDeviceFile::deviceFileAtPath(path);

    for (int step = 0; step < 150; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int op = static_cast<int>(pick(3));
        if (op == 0 || ref.recs.empty()) {
            const std::string mfg = mfgs[pick(mfgs.size())], model = models[pick(models.size())];
            const std::string key = mfg + model;
            // A key already present is not inserted again, as the reference looks for records by
            // exact key and would then hold two. Nothing has changed, so the checks of this step
            // are skipped as well.
            if (file->entryForKey(key)) continue;
            // The step number serves as the channel count, so entries of the same name made in
            // different steps have different texts.
            const ODMiddevEntry e = makeEntry(mfg, model, std::to_string(step));
            ASSERT_TRUE(file->insertEntryForKey(e, key));
            ref.insert(key, e.xmlDescriptionWithBreak(nl));
        } else {
            const std::size_t i = pick(ref.recs.size());
            const std::string key = ref.recs[i].key;
            if (op == 1) {
                // 0 to 39 digits make the replacement shorter or longer than the old text, so
                // later records move both ways. With the key as manufacturer and an empty model, a
                // fresh read arrives at the same key again.
                ODMiddevEntry e = makeEntry("M", "N", std::string(pick(40), '7'));
                e.midiDeviceType().manufacturer = key; // any names: the record's key stays
                e.midiDeviceType().model = "";
                if (pick(2)) e.deviceID() = {"1", "2", "3", "4"};
                ASSERT_TRUE(file->updateEntryForKey(e, key));
                ref.update(i, e.xmlDescriptionWithBreak(nl));
            } else {
                ASSERT_TRUE(file->deleteEntryforKey(key));
                ref.erase(i);
            }
        }
        const std::string bytes = fileText(path);
        // The first difference ends the test, because each later step would build on the wrong
        // bytes and hide the edit that caused it.
        ASSERT_EQ(bytes, ref.bytes());
        auto fresh = ODDeviceFile::deviceFileAtPath(path);
        ASSERT_EQ(fresh->countOfEntries(), file->countOfEntries());
        for (std::size_t r = 0; r < file->countOfEntries(); ++r) {
            ASSERT_EQ(file->entries()[r]->filePos(), fresh->entries()[r]->filePos()) << "record " << r;
            ASSERT_EQ(file->entries()[r]->length(), fresh->entries()[r]->length()) << "record " << r;
        }
        // Equal bytes only show agreement with the reference; reading the file as XML also shows
        // that it is still well formed. Alerts are off so that an error is reported by the
        // assertion.
        XMLReader reader(ODmiddevRead());
        reader.setShowsAlerts(false);
        ASSERT_TRUE(reader.readData(bytes)) << reader.lastError();
    }
}

// Together the layouts cover the three line breaks, sorted and unsorted starting records, and
// plain and foreign gaps. Test names may hold only letters, digits and underscores, which the
// layout names respect.
INSTANTIATE_TEST_SUITE_P(Layouts, DeviceFileModel,
                         ::testing::Values(Layout{"lf_sorted", "\n", true, false},
                                           Layout{"crlf_unsorted", "\r\n", false, false},
                                           Layout{"cr_foreign", "\r", true, true},
                                           Layout{"lf_unsorted_foreign", "\n", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- real files ----

TEST(DeviceFileCorpus, RealMiddevFilesSurviveAnInsertAndADelete) {
    const fs::path dir = fs::path(OD_CORPUS_DIR) / "middev";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    fakes::TestContext ctx;
    int files = 0;
    for (const auto& item : fs::directory_iterator(dir)) {
        if (item.path().extension() != ".middev") continue;
        ++files;
        SCOPED_TRACE(item.path().filename().string());
        const std::string original = fileText(item.path());
        const fs::path copy = ctx.home() / item.path().filename();
        // The edits are made on a copy, so the corpus itself is never changed.
        writeFile(copy, original);
        auto f = ODDeviceFile::deviceFileAtPath(copy);
        // This also guards the front() call below, which must not be used on an empty list.
        ASSERT_GT(f->countOfEntries(), 0u);
        const auto first = f->entries().front();
        // "!!New" sorts before every real key: it goes in front of the record that sorts first.
        std::uint32_t firstPos = 0;
        std::string lowest;
        for (const auto& k : f->keys())
            if (lowest.empty() || caseFold(k) < caseFold(lowest)) lowest = k;
        // The position is taken before the insertion, while it still fits the original bytes used
        // to build the expected text.
        firstPos = *f->positionForKey(lowest);
        const std::string mfg = first->manufacturer();
        auto parsed = f->middevEntryForKey(mfg + first->model());
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->manufacturer(), mfg);
        EXPECT_TRUE(ctx.ui().alerts.empty());

        // Only the new bytes and their separator appear.
        const ODMiddevEntry added = makeEntry(mfg, "!!New");
        ASSERT_TRUE(f->insertEntryForKey(added, mfg + "!!New"));
        const std::string sep = f->separator();
        std::string expected = original;
        // The new entry takes over the old record's place and indentation, and the separator
        // behind it indents the old record anew.
        expected.insert(firstPos, added.xmlDescriptionWithBreak(f->newline()) + sep);
        EXPECT_EQ(fileText(copy), expected);
        // Deleting it again gives back the original bytes.
        ASSERT_TRUE(f->deleteEntryforKey(mfg + "!!New"));
        // The deletion takes the gap behind the record, which is just the separator that the
        // insertion added.
        EXPECT_EQ(fileText(copy), original);
        auto fresh = ODDeviceFile::deviceFileAtPath(copy);
        ASSERT_EQ(fresh->countOfEntries(), f->countOfEntries());
        for (std::size_t r = 0; r < f->countOfEntries(); ++r)
            EXPECT_EQ(f->entries()[r]->filePos(), fresh->entries()[r]->filePos());
    }
    // A corpus folder without a single middev file fails here instead of passing with nothing
    // tested.
    EXPECT_GT(files, 0);
}
