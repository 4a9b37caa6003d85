// An independent second reading of every corpus MIDNAM file, compared with what our reader and
// repair leave in the device. The second reading is a small tree built straight over expat here,
// with the MIDNAM rules written out again from the format, not through any of our reading code:
//
// - every ChannelNameSet of the document, in document order, holds its PatchBank children;
// - a bank's bank select is the last ControlChange 0 and 32 (values 0-127) of its MIDICommands;
// - a bank's patches are those of its own PatchNameList when that holds any, else those of the
//   document-level PatchNameList its UsesPatchNameList names (the last one of that name);
// - a patch's program is its ProgramChange attribute, replaced by a ProgramChange inside its
//   PatchMIDICommands; its effective bank select is its own ControlChange 0 / 32 when it has any,
//   else its bank's.
//
// One difference is a repair the reading makes on purpose and the comparison applies it too: bank
// names are unique in a device (banks are found and saved by name), so a bank whose name an earlier
// bank of the document took gets ".1" appended while the name is taken (A, A.1, A.1.1); past eight
// links a counted suffix (A.2, A.3, ...) keeps a hostile file from growing its names without
// bound.
//
// The second is a rule of the model the comparison states too: a patch name of one blank is no
// name (the patch editor gives a cleared cell as " "), so such a patch reads unnamed.
#include "TestEnvironment.h"
#include "app/OpenDevice.h"
#include "app/SaveFormatPresets.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace ondrelle;
namespace fs = std::filesystem;

namespace {

// The sanitizer build runs the corpus many times slower; it compares the files as read only (the
// conformance test already reads back everything written there).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// --- a minimal DOM over expat ------------------------------------------------------------------

struct Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;

    [[nodiscard]] const std::string* attribute(const std::string& key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return &v;
        return nullptr;
    }
    [[nodiscard]] std::vector<const Node*> childrenNamed(const std::string& n) const {
        std::vector<const Node*> out;
        for (const auto& c : children)
            if (c->name == n) out.push_back(c.get());
        return out;
    }
    [[nodiscard]] const Node* firstChild(const std::string& n) const {
        for (const auto& c : children)
            if (c->name == n) return c.get();
        return nullptr;
    }
    void collect(const std::string& n, std::vector<const Node*>& out) const {
        if (name == n) out.push_back(this);
        for (const auto& c : children)
            c->collect(n, out);
    }
};

struct Dom {
    std::unique_ptr<Node> root;
    Node* open = nullptr;
    std::string error;

    static void XMLCALL start(void* user, const XML_Char* name, const XML_Char** atts) {
        auto* dom = static_cast<Dom*>(user);
        auto node = std::make_unique<Node>();
        node->name = name;
        for (const XML_Char** a = atts; a && a[0] && a[1]; a += 2)
            node->attributes.emplace_back(a[0], a[1]);
        Node* raw = node.get();
        if (!dom->open) {
            dom->root = std::move(node);
        } else {
            raw->parent = dom->open;
            dom->open->children.push_back(std::move(node));
        }
        dom->open = raw;
    }
    static void XMLCALL end(void* user, const XML_Char*) {
        auto* dom = static_cast<Dom*>(user);
        dom->open = dom->open ? dom->open->parent : nullptr;
    }

    explicit Dom(const std::string& bytes) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &start, &end);
        if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) != XML_STATUS_OK)
            error = XML_ErrorString(XML_GetErrorCode(parser));
        XML_ParserFree(parser);
    }
};

// --- the second reading ------------------------------------------------------------------------

constexpr int kUnset = 255;

struct Patch {
    std::string name;
    long program = 0;
    int msb = kUnset;
    int lsb = kUnset;
    bool operator==(const Patch&) const = default;
};
struct Bank {
    std::string name;
    std::vector<Patch> patches;
};
struct Set {
    std::string name;
    std::vector<Bank> banks;
};

// A number attribute as a decimal integer: blanks, a sign, digits; 0 without digits.
long number(const Node& n, const std::string& key) {
    const std::string* v = n.attribute(key);
    return v ? std::strtol(v->c_str(), nullptr, 10) : 0;
}

// The last bank select values of the ControlChange elements directly in `commands`.
void bankSelectOf(const Node* commands, int& msb, int& lsb) {
    if (!commands) return;
    for (const Node* cc : commands->childrenNamed("ControlChange")) {
        const long control = number(*cc, "Control");
        const long value = number(*cc, "Value");
        if (value < 0 || value > 127) continue;
        if (control == 0) msb = int(value);
        if (control == 32) lsb = int(value);
    }
}

std::vector<Patch> patchesOf(const Node* list) {
    std::vector<Patch> out;
    if (!list) return out;
    for (const Node* p : list->childrenNamed("Patch")) {
        Patch patch;
        if (const std::string* n = p->attribute("Name"); n && *n != " ") patch.name = *n;
        patch.program = number(*p, "ProgramChange");
        if (const Node* commands = p->firstChild("PatchMIDICommands")) {
            for (const Node* pc : commands->childrenNamed("ProgramChange"))
                patch.program = number(*pc, "Number");
            bankSelectOf(commands, patch.msb, patch.lsb);
        }
        out.push_back(std::move(patch));
    }
    return out;
}

// The unique-name repair the reading applies (see the top of the file).
std::string uniqueName(const std::string& name, std::set<std::string>& taken) {
    std::string candidate = name;
    for (int links = 0; links <= 8 && taken.count(candidate); ++links)
        candidate += ".1";
    for (long n = 2; taken.count(candidate); ++n)
        candidate = name + "." + std::to_string(n);
    taken.insert(candidate);
    return candidate;
}

std::vector<Set> secondReadingSets(const Node& root) {
    std::vector<const Node*> lists;
    root.collect("PatchNameList", lists);
    std::map<std::string, const Node*> documentLists;
    for (const Node* l : lists)
        if (l->parent && l->parent->name != "PatchBank")
            if (const std::string* n = l->attribute("Name")) documentLists[*n] = l;

    std::vector<const Node*> setNodes;
    root.collect("ChannelNameSet", setNodes);
    std::vector<Set> sets;
    std::set<std::string> bankNames;
    for (const Node* s : setNodes) {
        Set set;
        if (const std::string* n = s->attribute("Name")) set.name = *n;
        for (const Node* b : s->childrenNamed("PatchBank")) {
            Bank bank;
            bank.name = uniqueName(b->attribute("Name") ? *b->attribute("Name") : std::string(), bankNames);
            int msb = kUnset, lsb = kUnset;
            bankSelectOf(b->firstChild("MIDICommands"), msb, lsb);
            std::vector<Patch> patches = patchesOf(b->firstChild("PatchNameList"));
            if (patches.empty())
                if (const Node* uses = b->firstChild("UsesPatchNameList"))
                    if (const std::string* n = uses->attribute("Name"))
                        if (auto it = documentLists.find(*n); it != documentLists.end())
                            patches = patchesOf(it->second);
            for (auto& p : patches)
                if (p.msb == kUnset && p.lsb == kUnset) {
                    p.msb = msb;
                    p.lsb = lsb;
                }
            bank.patches = std::move(patches);
            set.banks.push_back(std::move(bank));
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

// --- what the device holds ---------------------------------------------------------------------

Patch devicePatch(const ODBank& bank, const ODPatch& p) {
    // A bank whose patches share one bank select sends its own; a collection's patches send theirs.
    const ODBankSelect& bs = bank.isCollection() ? p.bankSelect() : bank.bankSelect();
    return {std::string(p.name()), p.patchNum(), bs.bs0(), bs.bs32()};
}

std::string describe(const Patch& p) {
    return "\"" + p.name + "\" program " + std::to_string(p.program) + " bank select " +
           std::to_string(p.msb) + "/" + std::to_string(p.lsb);
}

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    for (const char* folder : {"midnam", "midnam-extra"}) {
        const fs::path dir = fs::path(OD_CORPUS_DIR) / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".midnam") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Each list of the device by name: its patches with name, program and their own bank select.
std::map<std::string, std::vector<Patch>> deviceLists(const ODSynth& synth) {
    std::map<std::string, std::vector<Patch>> out;
    for (const auto& [name, list] : synth.patchLists()) {
        auto& patches = out[name];
        for (const auto& p : list->patches())
            patches.push_back(
                {std::string(p->name()), p->patchNum(), p->bankSelect().bs0(), p->bankSelect().bs32()});
    }
    return out;
}

struct Counts {
    std::size_t sets = 0, banks = 0, patches = 0, differences = 0;
};

// Compares the device with the second reading; at most five differences of a file are shown.
void compare(const ODSynth& synth, const std::vector<Set>& expected, Counts& counts) {
    const auto& sets = synth.channelSets();
    // The repair may add sets (for a mode naming none); they come last and hold no bank.
    ASSERT_GE(sets.size(), expected.size());
    for (std::size_t i = expected.size(); i < sets.size(); ++i)
        EXPECT_TRUE(sets[i]->banks().empty()) << sets[i]->storedName();
    std::size_t shown = 0;
    auto differ = [&](const std::string& what) {
        ++counts.differences;
        if (++shown <= 5) ADD_FAILURE() << what;
    };
    for (std::size_t s = 0; s < expected.size(); ++s) {
        const Set& want = expected[s];
        const ODChannelSet& set = *sets[s];
        ++counts.sets;
        if (set.storedName() != want.name)
            differ("set " + std::to_string(s) + " is \"" + set.storedName() + "\"");
        if (set.banks().size() != want.banks.size()) {
            differ("set \"" + want.name + "\" has " + std::to_string(set.banks().size()) + " banks, not " +
                   std::to_string(want.banks.size()));
            continue;
        }
        for (std::size_t b = 0; b < want.banks.size(); ++b) {
            const Bank& wantBank = want.banks[b];
            const ODBank& bank = *set.banks()[b];
            ++counts.banks;
            if (bank.name() != wantBank.name)
                differ("bank \"" + bank.name() + "\" for \"" + wantBank.name + "\"");
            const auto& patches = bank.patches();
            if (patches.size() != wantBank.patches.size()) {
                differ("bank \"" + wantBank.name + "\" holds " + std::to_string(patches.size()) +
                       " patches, not " + std::to_string(wantBank.patches.size()));
                continue;
            }
            for (std::size_t p = 0; p < patches.size(); ++p) {
                ++counts.patches;
                const Patch got = devicePatch(bank, *patches[p]);
                if (!(got == wantBank.patches[p]))
                    differ("bank \"" + wantBank.name + "\" patch " + std::to_string(p) + ": " +
                           describe(got) + ", expected " + describe(wantBank.patches[p]));
            }
        }
    }
}

} // namespace

// The device as read, and the device read again from what we wrote, against the second reading.
TEST(MidnamCrossCheck, EveryBankAndPatchMatchesASecondReading) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << OD_CORPUS_DIR;
    fakes::TestContext ctx;
    applySaveFormatPreset(ctx.settings(), 0);
    const fs::path out = ctx.home() / "written";
    fs::create_directories(out);

    Counts read, written;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const auto bytes = readFileBytes(file);
        ASSERT_TRUE(bytes);
        const Dom dom(*bytes);
        ASSERT_TRUE(dom.root && dom.error.empty()) << dom.error;
        const std::vector<Set> expected = secondReadingSets(*dom.root);

        OpenedDevice in = openDeviceFile(Context::current(), file);
        ASSERT_TRUE(in.synth && in.ok) << in.error;
        compare(*in.synth, expected, read);
        if (kSanitized) continue;
        ASSERT_TRUE(writeFileAtomically(out / name,
                                        midnam::XMLdescription(*in.synth, 0, midnamWriteOptions(*in.synth))));
        in.synth.reset();

        SCOPED_TRACE("written and read again");
        OpenedDevice back = openDeviceFile(Context::current(), out / name);
        ASSERT_TRUE(back.synth && back.ok) << back.error;
        compare(*back.synth, expected, written);
    }
    std::cout << "[ crosscheck ] " << files.size() << " files, " << read.sets << " channel name sets, "
              << read.banks << " banks, " << read.patches << " patches compared; " << read.differences
              << " differences as read, " << written.differences << " once written and read again"
              << (kSanitized ? " (not read again in this build)\n" : "\n");
    RecordProperty("patches", static_cast<int>(read.patches));
    EXPECT_EQ(read.differences, 0u);
    EXPECT_EQ(written.differences, 0u);
    if (!kSanitized) {
        EXPECT_EQ(written.patches, read.patches);
    }
}

TEST(MidnamCrossCheck, DocumentsExtendingOtherDevicesRoundTripEveryListAndPatch) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << OD_CORPUS_DIR;
    fakes::TestContext ctx;
    applySaveFormatPreset(ctx.settings(), 0);
    const fs::path out = ctx.home() / "extending";
    fs::create_directories(out);

    std::size_t documents = 0, lists = 0, patches = 0;
    for (const auto& file : files) {
        const auto bytes = readFileBytes(file);
        ASSERT_TRUE(bytes);
        const Dom dom(*bytes);
        ASSERT_TRUE(dom.root);
        if (!dom.root->firstChild("ExtendingDeviceNames")) continue;
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        ++documents;

        // The second reading: the document's lists by name, with their patches as the file has them.
        std::map<std::string, std::vector<Patch>> expected;
        std::size_t models = 0;
        for (const Node* ext : dom.root->childrenNamed("ExtendingDeviceNames")) {
            for (const Node* l : ext->childrenNamed("PatchNameList"))
                expected[l->attribute("Name") ? *l->attribute("Name") : std::string()] = patchesOf(l);
            models += ext->childrenNamed("Model").size();
        }

        OpenedDevice in = openDeviceFile(Context::current(), file);
        ASSERT_TRUE(in.synth && in.ok) << in.error;
        EXPECT_TRUE(in.synth->extendsOtherDevices());
        EXPECT_EQ(deviceLists(*in.synth), expected) << "read";
        const std::vector<std::string> readModels = in.synth->models();
        EXPECT_EQ(readModels.size(), models); // distinct names: setting the model keeps each once
        const std::string text = midnam::XMLdescription(*in.synth, 0, midnamWriteOptions(*in.synth));
        in.synth.reset();
        ASSERT_TRUE(writeFileAtomically(out / name, text));

        OpenedDevice back = openDeviceFile(Context::current(), out / name);
        ASSERT_TRUE(back.synth && back.ok) << back.error;
        EXPECT_TRUE(back.synth->extendsOtherDevices());
        EXPECT_EQ(deviceLists(*back.synth), expected) << "written and read again";
        EXPECT_EQ(back.synth->models(), readModels);
        lists += expected.size();
        for (const auto& [n, l] : expected)
            patches += l.size();
    }
    std::cout << "[ crosscheck ] " << documents << " documents extending other devices: " << lists
              << " lists, " << patches << " patches round-trip\n";
    EXPECT_EQ(documents, 74u);
}
