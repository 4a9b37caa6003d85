/*
 * Turns bracketed patch script text into the modes, channel name sets, banks, patches and note
 * lists of a device, and writes a device back as such text. Reading hands the text line by line to
 * a CubaseReader, which picks a handler by the tag and collects patches and notes until a later
 * line shows that their bank or patch is complete. Because of this delay finish has to run after
 * the last line, or the last bank's patches are lost. Writing walks the device directly and shares
 * no state with the reader.
 */
#include "formats/cubase/ODCubaseModule.h"

#include "formats/ReaderEntries.h"
#include "formats/SequencerMapping.h"
#include "formats/TextDecoding.h"
#include "model/Note.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace ondrelle {

namespace {

// The byte is taken as signed: 5 gives "5" and 255 gives "-1", which bankByte turns into an unset
// byte on reading.
std::string signedByte(std::uint8_t b) {
    return std::to_string(static_cast<int>(static_cast<std::int8_t>(b)));
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A bank select byte of a patch tag: 0-127, or not set for -1 (what the writer puts for "none")
// and for any value a controller cannot carry.
std::uint8_t bankByte(int v) {
    return v >= 0 && v <= 127 ? static_cast<std::uint8_t>(v) : ODBankSelect::kUnset;
}

// Which line reader a line goes to: the first tag text found anywhere in the line decides.
enum class LineKind { Ignored, Patch, Key, Group, Mode, Model, Manufacturer };

LineKind kindOfLine(std::string_view line) {
    if (line.find('[') == std::string_view::npos) return LineKind::Ignored;
    static constexpr std::pair<std::string_view, LineKind> kTests[] = {
        {"[p", LineKind::Patch},   {"[k", LineKind::Key},          {"[g", LineKind::Group},
        {"[mode", LineKind::Mode}, {"[device n", LineKind::Model}, {"[device m", LineKind::Manufacturer},
    };
    // Table order decides, not the position in the line. "[p" also matches "[parser version
    // 0001]"; readPatch drops that line because no number follows the "[p".
    for (const auto& [text, kind] : kTests)
        if (line.find(text) != std::string_view::npos) return kind;
    return LineKind::Ignored;
}

// One read: the device being filled and what is pending from line to line.
class CubaseReader {
public:
    explicit CubaseReader(ODSynth& synth)
        : synth_(synth)
        // Every name given out is registered at once (readGroup makes its bank with it).
        , freeNames_(formats::freePatchListNames(synth, formats::UniqueNames::Given::SeenElsewhere)) {}

    void readLine(std::string_view line) {
        switch (kindOfLine(line)) {
        case LineKind::Manufacturer:
            synth_.setManufacturer(ODCubaseModule::lineName(line));
            break;
        case LineKind::Model:
            synth_.setModel(ODCubaseModule::lineName(line));
            break;
        case LineKind::Mode:
            // The old bank is closed before readMode touches the modes: patches that came without
            // a group get their bank from the mode and channel set current at that moment.
            closeNotes();
            closeBank();
            readMode(line);
            break;
        case LineKind::Group:
            closeNotes();
            closeBank();
            readGroup(line);
            break;
        case LineKind::Patch:
            // Pending notes belong to the patch before this line, which is still the last one in
            // patches_ until readPatch adds another.
            closeNotes();
            readPatch(line);
            break;
        case LineKind::Key:
            readKey(line);
            break;
        case LineKind::Ignored:
            break;
        }
    }

    void finish() {
        // Notes go first, since closeBank empties patches_ and closeNotes needs the last patch to
        // attach them to.
        closeNotes();
        closeBank();
    }

private:
    ODModePtr newMode(const std::string& name) {
        auto mode = std::make_shared<ODMode>();
        mode->setName(name);
        synth_.addObjectToModes(mode);
        return mode;
    }

    void addSet(const ODChannelSetPtr& set, const ODModePtr& mode) {
        set->setMode(mode);
        synth_.addChannelNameSet(set);
        mode->addChannelsFromSet(set);
    }

    // A script may start its groups or patches without a mode line; their banks still need a
    // channel name set to go into.
    void ensureChannelSet() {
        if (synth_.currentChannelSet()) return;
        formats::addDefaultModeAndSet(synth_);
    }

    // A numbered line such as "[mode 10] Drums" adds a set on channel 10 to the current mode and
    // makes a mode only when there is none. A line without a usable number, such as "[mode] Multi"
    // or "[mode 17] Multi", starts a new mode with a set on channels 1-16, and is skipped when it
    // has no name.
    void readMode(std::string_view line) {
        int n[4] = {};
        const std::string name = ODCubaseModule::lineName(line);
        auto set = std::make_shared<ODChannelSet>();
        ODModePtr mode;
        // A channel outside 1-16 is ignored: the line reads as a mode line without a number.
        if (ODCubaseModule::matchPattern(line, "[mode%d]", n) >= 1 && n[0] >= 1 && n[0] <= 16) {
            set->setName(name);
            set->setChannels(std::to_string(n[0]));
            mode = synth_.currentMode();
            if (!mode) mode = newMode(name);
        } else {
            if (name.empty()) return;
            set->setName(name);
            set->setChannels("1-16");
            mode = newMode(name);
        }
        addSet(set, mode);
    }

    void readGroup(std::string_view line) {
        int n[4] = {};
        if (ODCubaseModule::matchPattern(line, "[g%d]", n) < 1) return;
        ensureChannelSet();
        std::string name = ODCubaseModule::lineName(line);
        // With "Drums" already registered and a current mode "Kit", the next group "Drums" becomes
        // "Kit: Drums" and the one after it "Kit: Drums 2".
        if (synth_.patchListExists(name)) {
            auto mode = synth_.currentMode();
            // A third group of one name would share the second's registry entry and lose a list.
            name = freeNames_.take((mode ? mode->name() : std::string()) + ": " + name);
        }
        patches_.clear();
        bank_ = synth_.newUserBankNamed(name);
    }

    void readPatch(std::string_view line) {
        int n[4] = {};
        // The first number is read but not used; the second is the program. For "[p2, 5, 1025]"
        // matching stops at the "]", where the pattern wants a comma, so the count is 3 and bank
        // 1025 splits into 8 and 1 (8 * 128 + 1).
        const int count = ODCubaseModule::matchPattern(line, "[p%d,%d,%d,%d]", n);
        ODBankSelect bs;
        if (count == 4) {
            bs = ODBankSelect(bankByte(n[2]), bankByte(n[3]));
        } else if (count == 3) {
            // A 14-bit bank number; anything else sets no bank select.
            if (n[2] >= 0 && n[2] <= 16383) bs = ODBankSelect(bankByte(n[2] / 128), bankByte(n[2] % 128));
        } else {
            return;
        }
        auto patch = ODPatch::create();
        patch->setName(ODCubaseModule::lineName(line));
        patch->setPatchNum(n[1]);
        // The shown number is one above the program. The sum is made in long long because
        // matchPattern can return INT_MAX, where adding 1 to an int would overflow.
        patch->setDisplayID(std::to_string(static_cast<long long>(n[1]) + 1));
        patch->setBankSelect(bs);
        patches_.push_back(patch);
        // Has an effect only for the first patch of a bank: notes read before it had no patch to
        // go to and are given to it now.
        closeNotes();
    }

    void readKey(std::string_view line) {
        int n[4] = {};
        if (ODCubaseModule::matchPattern(line, "[k%d]", n) < 1) return;
        notes_.push_back(std::make_shared<Note>(n[0], ODCubaseModule::lineName(line)));
    }

    // Without a patch the notes stay pending, even across a group or mode line, until readPatch
    // adds one. Clearing them after use keeps them out of the next patch's list.
    void closeNotes() {
        if (notes_.empty() || patches_.empty()) return;
        auto list = synth_.newNoteNameList();
        list->setNotes(notes_);
        list->setName(std::string(patches_.back()->name()) + " Notes");
        patches_.back()->setNoteList(list);
        notes_.clear();
    }

    // The bank gets its patches here in one call, not as they are read. Patches that came without
    // a group line get a bank named after the current mode. Resetting bank_ keeps patches that
    // follow a mode line out of the previous bank.
    void closeBank() {
        if (!patches_.empty()) {
            if (!bank_) {
                ensureChannelSet();
                auto mode = synth_.currentMode();
                bank_ = synth_.newUserBankNamed(mode ? mode->name() : std::string());
            }
            bank_->setPatches(patches_);
        }
        patches_.clear();
        bank_.reset();
    }

    ODSynth& synth_;
    formats::UniqueNames freeNames_;
    ODBankPtr bank_;
    ODPatchArray patches_;
    std::vector<std::shared_ptr<Note>> notes_;
};

} // namespace

// Matching starts at the first character of the line. Numbers read before a mismatch still count,
// so "[g1" without its bracket gives 1 for "[g%d]"; entries of `numbers` past the count keep what
// the caller put there.
int ODCubaseModule::matchPattern(std::string_view line, std::string_view pattern, int numbers[4]) {
    int count = 0;
    std::size_t p = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
            ++i;
            while (p < line.size() && isSpace(line[p]))
                ++p;
            std::size_t q = p;
            bool negative = false;
            if (q < line.size() && (line[q] == '-' || line[q] == '+')) negative = line[q++] == '-';
            if (q >= line.size() || line[q] < '0' || line[q] > '9') return count;
            long long v = 0;
            // The value stops growing at INT_MAX + 1, so a long run of digits cannot overflow,
            // while -2147483648 can still be reached. "99999999999" ends as 2147483648 and the
            // clamp below makes it INT_MAX.
            for (; q < line.size() && line[q] >= '0' && line[q] <= '9'; ++q)
                v = std::min<long long>(v * 10 + (line[q] - '0'), static_cast<long long>(INT_MAX) + 1);
            if (negative) v = -v;
            if (count < 4) numbers[count] = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
            ++count;
            p = q;
            if (count == 4) return count;
        } else {
            if (p >= line.size() || line[p] != pattern[i]) return count;
            ++p;
        }
    }
    return count;
}

std::string ODCubaseModule::lineName(std::string_view line) {
    const auto close = line.find(']');
    if (close == std::string_view::npos) return {};
    std::size_t p = close + 1;
    while (p < line.size() && isSpace(line[p]))
        ++p;
    std::string out;
    out.reserve(line.size() - p);
    for (; p < line.size(); ++p) {
        char c = line[p];
        // Has to come before the control character test, which would drop the tab and join the
        // words on either side of it.
        if (c == '\t') c = ' ';
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 128 up are parts of UTF-8 characters and belong to the name.
        if (u < 32 || u == 127) continue;
        out += c;
    }
    return out;
}

bool ODCubaseModule::readTextForSynth(std::string_view text, ODSynth& synth) {
    // A script has at least three lines (two breaks); lines are read where they stand.
    const bool lf = text.find('\n') != std::string_view::npos;
    // CR counts as the line break only in text without any LF; cubaseFileString ends its lines
    // with CR.
    const char lineBreak = lf ? '\n' : '\r';
    if (const auto first = text.find(lineBreak);
        first == std::string_view::npos || text.find(lineBreak, first + 1) == std::string_view::npos)
        return false;
    // While reading, banks arriving in the last channel set are appended to the list of all
    // banks instead of rebuilding it per group.
    const bool wasReading = synth.reading();
    synth.setReading(true);
    CubaseReader reader(synth);
    forEachLine(text, lf, [&reader](std::string_view line) { reader.readLine(line); });
    // Runs while the reading flag is still set, since it may make the last bank and set its
    // patches.
    reader.finish();
    // The earlier value is put back rather than false, so a caller that had already set the flag
    // keeps it.
    synth.setReading(wasReading);
    return true;
}

bool ODCubaseModule::readFileNamedForSynth(const std::filesystem::path& path, ODSynth& synth) {
    const auto bytes = readFileBytes(path);
    if (!bytes) return false;
    return readTextForSynth(formats::decodeText(*bytes), synth);
}

std::string ODCubaseModule::cubaseFileString(ODSynth& synth) {
    std::string s;
    s += "[cubase parse file]\r\r[parser version 0001]\r[creators first name] Ondrelle\r[creators last name] "
         "Ondrelle\r\r";
    // Of the header lines, the reader takes back just the manufacturer and the device name.
    s += "[device manufacturer] " + synth.manufacturer() + "\r";
    s += "[device name] " + synth.model() + "\r";
    s += "[script name] " + synth.manufacturer() + " " + synth.model() + "\r";
    s += "[script version] 1.00\r\r";
    s += "[define patchnames]\r";
    for (const auto& mode : synth.modes()) {
        for (const auto& set : mode->channelNameSets()) {
            s += "\r";
            // A set on exactly one channel carries its number; any other is written without one,
            // which readMode takes as channels 1-16.
            if (set->channelsSet().size() == 1)
                s += "[mode " + set->channelsString() + "] " + set->name() + "\r";
            else
                s += "[mode] " + set->name() + "\r";
            for (const auto& bank : set->banks()) {
                const auto& patches = bank->patches();
                if (patches.empty()) continue;
                // The group number is a constant 1: readGroup wants a number there but does not
                // use its value.
                s += "\r[g1] " + bank->name() + "\r\r";
                for (const auto& patch : patches) {
                    // Program 5 with bank bytes 0 and 255 becomes "[p2, 5, 0, -1]". Both bytes are
                    // written even when unset, so readPatch sees four numbers and does not take
                    // the third for a 14-bit bank.
                    s += "[p2, " + std::to_string(patch->patchNum()) + ", " +
                         signedByte(patch->bankSelect().bs0()) + ", " +
                         signedByte(patch->bankSelect().bs32()) + "] " + std::string(patch->name()) + "\r";
                    auto list = patch->noteList();
                    if (!list || list->notes().empty()) continue;
                    // Sorting works on a copy, so the order in the device's list stays as it is;
                    // notes with the same number keep their order among themselves.
                    auto notes = list->notes();
                    std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) {
                        return a->midiNote() < b->midiNote();
                    });
                    s += "\r";
                    for (const auto& note : notes)
                        s += "[k " + std::to_string(note->midiNote()) + "] " + note->name() + "\r";
                    s += "\r";
                }
            }
        }
    }
    // The reader ignores this tag and closes its last bank at the end of the text instead.
    s += "\r[end]";
    return s;
}

} // namespace ondrelle
