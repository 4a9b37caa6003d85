// The sequencer formats against real files: every Cakewalk, Rosegarden and MusE file of the
// corpus reads, writes and reads back to the same device description, and every flavour-2 MIDNAM
// file of the corpus keeps its patch names, programs, bank selects (and note names where the
// format binds them) through each format.
#include "TestEnvironment.h"
#include "app/DeviceInfo.h"
#include "app/OpenDevice.h"
#include "formats/ReaderEntries.h"
#include "formats/SequencerFormats.h"
#include "formats/SequencerMapping.h"
#include "formats/rgd/RgdGzip.h"
#include "midi/GlobalPrefs.h"
#include "model/Note.h"
#include "model/ODBank.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <tuple>

using namespace ondrelle;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<ODSynth> newDevice() {
    auto s = std::make_unique<ODSynth>();
    Context::current().instance<GlobalPrefs>().setActiveSynth(s.get());
    return s;
}

std::unique_ptr<ODSynth> readBack(const formats::SequencerFormat& f, std::string_view bytes,
                                  const std::string& instrument, std::string& error) {
    auto s = newDevice();
    if (!f.read(*s, bytes, instrument, error)) return nullptr;
    formats::finishRead(*s);
    return s;
}

std::vector<fs::path> corpusFiles(const std::string& sub, const std::set<std::string>& extensions) {
    std::vector<fs::path> files;
    const fs::path dir = fs::path(OD_CORPUS_DIR) / sub;
    if (!fs::is_directory(dir)) return files;
    for (const auto& e : fs::directory_iterator(dir))
        if (extensions.count(e.path().extension().string())) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct Fixture : ::testing::Test {
    fakes::TestContext ctx;
    Fixture() { ctx.settings().setOverride("OD_midiBackend", Value("virtual")); }
};

using SequencerCorpus = Fixture;

TEST_F(SequencerCorpus, EveryRealFileReadsWritesAndReadsBackToTheSameInfo) {
    // One of the Cakewalk files is a .txt, as its maker ships it.
    for (const auto& [id, extensions] :
         {std::pair<std::string, std::set<std::string>>{"ins", {".ins", ".txt"}},
          {"rgd", {".rgd"}},
          {"idf", {".idf"}}}) {
        const auto files = corpusFiles(id, extensions);
        if (files.empty()) continue;
        const auto& format = *formats::sequencerFormatById(id);
        std::size_t devices = 0;
        for (const auto& file : files) {
            SCOPED_TRACE(file.filename().string());
            const auto bytes = readFileBytes(file);
            ASSERT_TRUE(bytes);
            for (const auto& name : format.instruments(*bytes)) {
                std::string error;
                auto first = readBack(format, *bytes, name, error);
                ASSERT_TRUE(first) << name << ": " << error;
                const auto out = format.write(*first);
                // One device written: one instrument, of the device's name.
                EXPECT_EQ(format.instruments(out.bytes), std::vector<std::string>{name});
                auto second = readBack(format, out.bytes, "", error);
                ASSERT_TRUE(second) << name << ": " << error;
                EXPECT_EQ(toJson(deviceInfo(*second, id, true)), toJson(deviceInfo(*first, id, true)))
                    << name;
                ++devices;
            }
        }
        std::cout << "[ corpus   ] " << id << ": " << files.size() << " files, " << devices
                  << " devices round-tripped\n";
    }
}

// A patch as every format must keep it: name, program, the bank select it is called up with and
// the names of its notes (with the list's name where the format holds it).
// An instrument file holds note names as element text, which the XML reader takes with its white
// space cleaned: no leading or trailing blanks, runs of blanks as one.
std::string blanksShrunk(const std::string& name) {
    std::string out;
    for (char c : name) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

using Kept = std::tuple<std::string, int, int, int, std::string>;

// The calls (bank select key * 256 + program) that patches with different note lists share; an
// instrument file binds its drum maps by call, so there only the names are compared.
std::set<std::int32_t> sharedCalls(const ODSynth& s) {
    std::map<std::int32_t, std::set<const ODNoteList*>> lists;
    for (const auto& bank : s.allBanks())
        for (const auto& p : bank->patches())
            if (auto l = p->noteList())
                lists[formats::effectiveBankSelect(*bank, *p).bankSelectKey() * 256 + p->patchNum()].insert(
                    l.get());
    std::set<std::int32_t> out;
    for (const auto& [call, l] : lists)
        if (l.size() > 1) out.insert(call);
    return out;
}

std::vector<Kept> keptPatches(const ODSynth& s, bool rgd, const std::set<std::int32_t>& shared = {}) {
    std::vector<Kept> out;
    for (const auto& bank : s.allBanks())
        for (const auto& p : bank->patches()) {
            if (p->patchNum() < 0 || p->patchNum() > 127) continue;
            ODBankSelect bs = formats::effectiveBankSelect(*bank, *p);
            // A device file always gives both bank select bytes; an unset one is written as 0.
            auto byte = [&](std::uint8_t b) { return rgd && b == ODBankSelect::kUnset ? 0 : int(b); };
            std::string notes;
            if (auto list = p->noteList(); list && !shared.count(bs.bankSelectKey() * 256 + p->patchNum())) {
                if (rgd) notes = list->name() + ":";
                auto sorted = list->notes();
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [](const auto& a, const auto& b) { return a->midiNote() < b->midiNote(); });
                for (const auto& n : sorted)
                    if (!n->name().empty())
                        notes += " " + std::to_string(n->midiNote()) + "=" +
                                 (rgd ? n->name() : blanksShrunk(n->name()));
            }
            out.emplace_back(p->name(), p->patchNum(), byte(bs.bs0()), byte(bs.bs32()), notes);
        }
    std::sort(out.begin(), out.end());
    return out;
}

// The calls of a device (MSB, LSB, program; an unset byte as 0, as the formats keyed by bank
// select write it) with the names of the patches on each.
using Calls = std::map<std::tuple<int, int, int>, std::set<std::string>>;

// Names as a line of a text format holds them (no line breaks, no blanks at the ends).
void addCalls(const ODSynth& s, Calls& calls) {
    for (const auto& bank : s.allBanks())
        for (const auto& p : bank->patches()) {
            if (p->patchNum() < 0 || p->patchNum() > 127) continue;
            const ODBankSelect bs = formats::zeroForUnset(formats::effectiveBankSelect(*bank, *p));
            calls[{bs.bs0(), bs.bs32(), p->patchNum()}].insert(formats::oneLine(std::string(p->name())));
        }
}

// A format keyed by bank select keeps every call, each with one of the names patches had on it
// (the others are counted in its export warning); Cakewalk files hold several instruments.
void expectCallsKept(const formats::SequencerFormat& format, const ODSynth& in,
                     const formats::ExportOutput& out) {
    Calls expected, got;
    addCalls(in, expected);
    auto instruments = format.instruments(out.bytes);
    if (instruments.empty()) instruments.emplace_back(); // a bank file holds one device
    for (const auto& name : instruments) {
        std::string error;
        auto back = readBack(format, out.bytes, name, error);
        ASSERT_TRUE(back) << format.id << ": " << error;
        addCalls(*back, got);
    }
    ASSERT_EQ(got.size(), expected.size()) << format.id;
    for (const auto& [call, names] : got) {
        const auto it = expected.find(call);
        ASSERT_NE(it, expected.end()) << format.id;
        for (const auto& n : names)
            EXPECT_TRUE(it->second.count(n)) << format.id << ": " << n;
    }
}

TEST_F(SequencerCorpus, FlavourTwoMidnamFilesKeepNamesProgramsAndBankSelects) {
    const auto files = corpusFiles("midnam", {".midnam"});
    if (files.empty()) GTEST_SKIP() << "no MIDNAM corpus";
    std::size_t flavour2 = 0;
    std::size_t patches = 0;
    std::map<std::string, std::size_t> warned;
    const fs::path written = ctx.home() / "written";
    fs::create_directories(written);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        OpenedDevice in = openDeviceFile(Context::current(), file);
        ASSERT_TRUE(in.synth) << in.error;
        if (in.synth->midnamFlavor() != 2) continue;
        ++flavour2;
        for (const char* id : {"ins", "reabank"}) {
            const auto out = formats::sequencerFormatById(id)->write(*in.synth);
            if (!out.notWritten.empty()) ++warned[id];
            expectCallsKept(*formats::sequencerFormatById(id), *in.synth, out);
            Context::current().instance<GlobalPrefs>().setActiveSynth(in.synth.get());
        }
        for (const char* id : {"rgd", "idf"}) {
            const auto& format = *formats::sequencerFormatById(id);
            const bool rgd = std::string(id) == "rgd";
            const auto shared = rgd ? std::set<std::int32_t>() : sharedCalls(*in.synth);
            const auto expected = keptPatches(*in.synth, rgd, shared);
            const auto out = format.write(*in.synth);
            if (!out.notWritten.empty()) ++warned[id];
            const std::string stem = file.stem().string();
            ASSERT_TRUE(writeFileAtomically(written / (stem + "." + id), out.bytes));
            if (rgd) {
                std::string gzError;
                const auto xml = formats::rgd::gunzip(out.bytes, gzError);
                ASSERT_TRUE(xml) << gzError;
                ASSERT_TRUE(writeFileAtomically(written / (stem + ".rgd.xml"), *xml));
            }
            std::string error;
            auto back = readBack(format, out.bytes, "", error);
            ASSERT_TRUE(back) << id << ": " << error;
            const auto got = keptPatches(*back, rgd, shared);
            if (got != expected) {
                // The first patch that differs says more than two long lists.
                std::vector<Kept> missing, extra;
                std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                                    std::back_inserter(missing));
                std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(),
                                    std::back_inserter(extra));
                auto show = [](const std::vector<Kept>& v) {
                    if (v.empty()) return std::string("none");
                    const auto& [n, p, m, l, notes] = v.front();
                    return std::to_string(v.size()) + ", first " + n + " " + std::to_string(p) + " " +
                           std::to_string(m) + "/" + std::to_string(l) + notes;
                };
                ADD_FAILURE() << id << ": missing " << show(missing) << "; extra " << show(extra);
            }
            if (rgd) patches += expected.size();
            Context::current().instance<GlobalPrefs>().setActiveSynth(in.synth.get());
        }
    }
    // Checked from outside: gzip tests every device file, xmllint parses every instrument file and
    // the XML unpacked from every device file (one run each, over the whole folder).
    if (std::system("command -v xmllint >/dev/null 2>&1 && command -v gzip >/dev/null 2>&1") == 0) {
        const std::string dir = "'" + written.string() + "'";
        EXPECT_EQ(std::system(("cd " + dir + " && gzip -t *.rgd").c_str()), 0);
        EXPECT_EQ(std::system(("cd " + dir + " && xmllint --nonet --noout *.idf").c_str()), 0);
        EXPECT_EQ(std::system(("cd " + dir + " && xmllint --nonet --noout *.rgd.xml").c_str()), 0);
    }
    std::cout << "[ corpus   ] MIDNAM: " << flavour2 << " flavour-2 files, " << patches
              << " patches through rgd and idf, every call through ins and reabank; with an export warning: "
              << "ins " << warned["ins"] << ", reabank " << warned["reabank"] << ", rgd " << warned["rgd"]
              << ", idf " << warned["idf"] << "\n";
    EXPECT_GE(flavour2, 300u);
}

} // namespace
