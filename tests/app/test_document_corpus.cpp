// FreeMIDI round trips over the shared corpus, when it is there: the MIDNAM files converted from
// FreeMIDI keep their banks, patches and drum notes; every MIDNAM file keeps its names in order;
// real FreeMIDI files read back the names we read from them.
#include "TestEnvironment.h"
#include "app/ODDeviceDocument.h"
#include "model/Note.h"
#include "model/ODBank.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ondrelle {
namespace {

namespace fs = std::filesystem;

// FreeMIDI patch names are read compacted: control characters dropped, runs of blanks made one.
std::string compacted(const std::string& name) {
    // The cast matters where char is signed: a byte of 0x80 or above would be negative, pass the
    // test for less than 32 and be dropped, taking non-ASCII letters with it.
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) continue;
        // Control characters are gone before this test, so "A \t B" becomes "A B". One leading and
        // one trailing blank survive, since only a blank after a kept blank is skipped.
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    }
    return out;
}

// Banks with patches, in order: name, bank select, and each patch's name, program, bank select
// and drum notes.
std::string contents(ODSynth& s) {
    // The result is compared as one string, so anything left out here is not checked by the round
    // trip test.
    std::string out;
    for (const auto& b : s.allBanks()) {
        // A bank without patches leaves no trace, so losing one on the way through FreeMIDI does
        // not count as a difference.
        if (b->patches().empty()) continue;
        out += "bank " + b->name() + "\n";
        for (const auto& p : b->patches()) {
            out += "  " + compacted(std::string(p->name())) + " " + std::to_string(p->patchNum()) + " " +
                   std::to_string(p->bankSelect().bs0()) + "/" + std::to_string(p->bankSelect().bs32());
            if (auto l = p->noteList()) {
                // A copy is sorted, which leaves the order in the synth alone. Notes 38 Snare and
                // 36 Kick come out as " 36=Kick 38=Snare"; with the stable sort, two names on one
                // note keep their relative order, so a swap of those still shows.
                auto notes = l->notes();
                std::stable_sort(notes.begin(), notes.end(),
                                 [](const auto& a, const auto& b) { return a->midiNote() < b->midiNote(); });
                for (const auto& n : notes)
                    out += " " + std::to_string(n->midiNote()) + "=" + n->name();
            }
            out += "\n";
        }
    }
    return out;
}

// Picks the rows of AUTHORS.tsv that carry the phrase and returns their first tab-separated column
// as the file name. An unreadable table gives an empty list, which the caller catches by its
// count.
std::vector<std::string> convertedFromFreeMIDI(const fs::path& dir) {
    std::vector<std::string> files;
    std::ifstream authors(dir / "AUTHORS.tsv");
    for (std::string line; std::getline(authors, line);)
        if (line.find("converted from FreeMIDI") != std::string::npos)
            files.push_back(line.substr(0, line.find('\t')));
    return files;
}

TEST(DocumentCorpus, FilesConvertedFromFreeMIDISurviveAFreeMIDIRoundTrip) {
    const fs::path dir = fs::path(OD_CORPUS_DIR) / "midnam";
    if (!fs::exists(dir / "AUTHORS.tsv")) GTEST_SKIP() << "no corpus at " << dir;
    fakes::TestContext ctx;
    ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
    LogCapture quiet;
    const auto files = convertedFromFreeMIDI(dir);
    // The exact count keeps the loop from passing on a short or empty list. Adding or removing a
    // converted file in the corpus, or rewording its row in AUTHORS.tsv, means changing this
    // number.
    ASSERT_EQ(files.size(), 292u);
    int same = 0;
    std::vector<std::string> differing;
    for (const auto& name : files) {
        auto first = ODDeviceDocument::initWithContentsOfFileOfType(Context::current(), dir / name, "");
        ASSERT_TRUE(first->readerSucceeded()) << name;
        // Format 3 is the FreeMIDI one; saveName below must be given the same number so that text
        // and file name belong together.
        const auto text = first->textForFormat(3);
        ASSERT_TRUE(text) << name;
        // FreeMIDI keeps the manufacturer in the folder name and the model in the file name.
        std::string maker = first->synth()->manufacturer();
        // A slash would split the name into two folders, so "A/B" becomes "A:B".
        std::replace(maker.begin(), maker.end(), '/', ':');
        // With an empty manufacturer the folder would be "freemidi" itself, and that would then
        // stand where the manufacturer's name belongs; "none" takes its place.
        const auto folder = ctx.home() / "freemidi" / (maker.empty() ? std::string("none") : maker);
        fs::create_directories(folder);
        const auto path = folder / *first->saveName(3);
        ASSERT_TRUE(writeFileAtomically(path, *text)) << name;
        auto second = ODDeviceDocument::initWithContentsOfFileOfType(Context::current(), path, "");
        // Both files are opened with an empty type, so this shows that the FreeMIDI reader took
        // the written file and that the comparison below really tests it.
        EXPECT_EQ(second->readerUsed(), ODDeviceDocument::kFreeMIDI) << name;
        EXPECT_EQ(second->synth()->model(), first->synth()->model()) << name;
        const std::string a = contents(*first->synth());
        const std::string b = contents(*second->synth());
        // Differences are collected instead of failing at once, so one run reports all the files
        // that changed.
        if (a == b) {
            ++same;
        } else {
            std::size_t at = 0;
            // Stops at the first differing character, or at the end of the shorter text when one
            // is the beginning of the other.
            while (at < a.size() && at < b.size() && a[at] == b[at])
                ++at;
            const std::size_t from = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
            // The excerpt starts at the line of the difference, but at most 40 characters before
            // it. With a line starting at 100, a difference at 110 gives 100 and one at 160 gives
            // 120. The test for 40 keeps the unsigned subtraction from wrapping.
            const std::size_t start = std::max(from, at > 40 ? at - 40 : 0);
            // Both texts are cut at the same position, so the two excerpts line up for reading.
            differing.push_back(name + ": ..." + a.substr(start, 80) + " | ..." + b.substr(start, 80));
        }
        // The context serves the whole loop, so alerts would otherwise pile up from file to file.
        ctx.ui().alerts.clear();
    }
    std::ostringstream list;
    for (const auto& d : differing)
        list << d << "\n";
    EXPECT_TRUE(differing.empty()) << same << " of " << files.size() << " kept; differing:\n" << list.str();
}

// The names a FreeMIDI file carries, as it carries them: bank names, and patch names (compacted,
// a double quote written as an apostrophe, as the format has no escape) with their programs.
std::string names(ODSynth& s, bool asWritten) {
    // With asWritten the result is what a document should look like after FreeMIDI; without it,
    // the names as they stand. Bank select and drum notes are left out, unlike in contents().
    std::string out;
    for (const auto& b : s.allBanks()) {
        if (b->patches().empty()) continue;
        std::string bank = b->name();
        if (asWritten) std::replace(bank.begin(), bank.end(), '"', '\'');
        out += "bank " + bank + "\n";
        for (const auto& p : b->patches()) {
            // Only patch names are compacted; a bank name must come back with its blanks
            // unchanged.
            std::string name = asWritten ? compacted(std::string(p->name())) : std::string(p->name());
            if (asWritten) std::replace(name.begin(), name.end(), '"', '\'');
            out += "  " + name + " " + std::to_string(p->patchNum()) + "\n";
        }
    }
    return out;
}

// Writes the document as FreeMIDI below `home` and opens what was written.
std::unique_ptr<ODDeviceDocument> freeMIDIRoundTrip(ODDeviceDocument& first, const fs::path& home) {
    // A null result means that no text could be made or the file could not be written; callers
    // assert on it before they use the document.
    const auto text = first.textForFormat(3);
    if (!text) return nullptr;
    std::string maker = first.synth()->manufacturer();
    std::replace(maker.begin(), maker.end(), '/', ':');
    const auto folder = home / "freemidi" / (maker.empty() ? std::string("none") : maker);
    fs::create_directories(folder);
    const auto path = folder / *first.saveName(3);
    if (!writeFileAtomically(path, *text)) return nullptr;
    return ODDeviceDocument::initWithContentsOfFileOfType(Context::current(), path, "");
}

TEST(DocumentCorpus, EveryMidnamFileKeepsItsNamesInOrderThroughFreeMIDI) {
    const fs::path root = fs::path(OD_CORPUS_DIR);
    if (!fs::exists(root / "midnam")) GTEST_SKIP() << "no corpus at " << root;
    fakes::TestContext ctx;
    ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
    LogCapture quiet;
    int files = 0, withQuotes = 0;
    std::vector<std::string> differing;
    for (const char* sub : {"midnam", "midnam-extra"}) {
        std::vector<fs::path> paths;
        for (const auto& e : fs::directory_iterator(root / sub))
            if (e.path().extension() == ".midnam") paths.push_back(e.path());
        // Directory iteration has no fixed order; sorting keeps the failure list the same from run
        // to run.
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths) {
            ++files;
            auto first = ODDeviceDocument::initWithContentsOfFileOfType(Context::current(), path, "");
            ASSERT_TRUE(first->readerSucceeded()) << path;
            auto second = freeMIDIRoundTrip(*first, ctx.home());
            ASSERT_TRUE(second) << path;
            const std::string want = names(*first->synth(), true);
            // The quotes are looked for in the unconverted names, as the expected text has none
            // left. This counts files, not names.
            if (names(*first->synth(), false).find('"') != std::string::npos) ++withQuotes;
            // The document read back is taken as it stands, so it must already hold the converted
            // form: a patch Say "Hi" with program 5 has to return as Say 'Hi' 5.
            if (names(*second->synth(), false) != want) differing.push_back(path.filename().string());
            ctx.ui().alerts.clear();
        }
    }
    // A lower bound lets the corpus grow but fails when files go missing.
    EXPECT_GE(files, 455);
    EXPECT_GE(withQuotes, 3) << "the corpus files with a double quote in a name";
    std::ostringstream list;
    for (const auto& d : differing)
        list << d << "\n";
    EXPECT_TRUE(differing.empty()) << differing.size() << " of " << files << " differ:\n" << list.str();
}

// Real FreeMIDI files, when the corpus holds any: what we write of one reads back with the
// names we read from it.
TEST(DocumentCorpus, FreeMIDIFilesReadBackTheirNamesAfterOurWrite) {
    const fs::path dir = fs::path(OD_CORPUS_DIR) / "freemidi";
    std::vector<fs::path> paths;
    // A missing folder leaves the list empty, which leads to the skip below. Notes and tables are
    // left out by extension; other files are sorted out by the reader that accepts them.
    if (fs::exists(dir))
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() != ".md" && e.path().extension() != ".tsv")
                paths.push_back(e.path());
    if (paths.empty()) GTEST_SKIP() << "no FreeMIDI files at " << dir;
    fakes::TestContext ctx;
    ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
    LogCapture quiet;
    for (const auto& path : paths) {
        auto first = ODDeviceDocument::initWithContentsOfFileOfType(Context::current(), path, "");
        // A file taken by another reader is passed over without failing.
        if (first->readerUsed() != ODDeviceDocument::kFreeMIDI) continue;
        auto second = freeMIDIRoundTrip(*first, ctx.home());
        ASSERT_TRUE(second) << path;
        // Neither side is converted: the first names already came through the FreeMIDI reader, so
        // any change is a real one.
        EXPECT_EQ(names(*second->synth(), false), names(*first->synth(), false)) << path;
        ctx.ui().alerts.clear();
    }
}

} // namespace
} // namespace ondrelle
