// Reading FreeMIDI device files: each kind of entry has its step on the FileReader.
#include "formats/ReaderEntries.h"
#include "formats/freemidi/FileReader.h"
#include "formats/freemidi/FreeMIDI.h"
#include "model/MIDIBlock.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODAssociationArray.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODChannels.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/StringExtensions.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace ondrelle {

namespace formats::freemidi {

namespace {

/// A bank entry as read, handed to the device to be placed into a mode and channel name set.
struct BankEntry {
    std::string channels = "1-16";
    std::string name;
    /// The mode number of the entry, -1 when it had none.
    std::int32_t mode = -1;
    ODBankPtr bank;
};

/// The numbering that runs from patch to patch within one bank while patch lines are read.
struct PatchState {
    bool first = true;
    std::int32_t program = 0;
    bool sawDisplay = false;
    std::string display;
};

/// The groups of a note list entry by the number they were given in its group block.
using NoteGroups = std::map<int, std::shared_ptr<NoteGroup>>;

// Keeps the low eight bits: 127 stays 127, 256 becomes 0 and -1 becomes 255.
std::uint8_t lowByte(int v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

// Up to `max` numbers that lie before the absolute offset `stop`.
int readNumbersBefore(FileReader& reader, std::size_t stop, int* out, int max) {
    // Each call goes on where the last number ended. A result below max means the stretch ran out,
    // and callers use the count to tell which form of entry they have.
    int count = 0;
    int v = 0;
    while (count < max && reader.getNumberBefore(v, stop))
        out[count++] = v;
    return count;
}

// The absolute offset of the first of the characters ahead of the marker on its line (the line's
// CR, or the end of the data, when none of them comes first).
std::size_t nextOf(const FileReader& reader, std::string_view chars) {
    // Works on the raw data, so a search limit has no effect, and the marker stays where it is.
    const std::string& data = reader.fileData();
    std::size_t p = reader.marker();
    while (p < data.size() && data[p] != '\r' && chars.find(data[p]) == std::string_view::npos)
        ++p;
    return p;
}

// Moves the marker past the next CR (to the end of the data when there is none).
void skipLine(FileReader& reader) {
    // jumpTo obeys a search limit, so callers cancel theirs first; a limit set at this CR would
    // hide it.
    if (reader.jumpTo('\r'))
        reader.inc();
    else
        reader.setMarker(reader.length());
}

} // namespace

// The reading of one file's data into one device, a step per kind of entry. A friend of the bank:
// a bank being made takes the name and bank select read as they stand, with no edit recorded.
class Reader {
public:
    Reader(FileReader& reader, ODSynth& synth)
        : reader_(reader)
        , synth_(synth) {}

    /// The header and every bank and note list entry.
    void readDevice();

private:
    /// Reads one note line into the note; false when the data ends before its name.
    bool readNote(Note& note, const NoteGroups& groups);
    /// A new note read from a note line ("(group note)  \"name\""); the group numbers are those
    /// of the list's group block.
    std::shared_ptr<Note> parseNote(const NoteGroups& groups);
    /// Reads a note list entry at the reader's marker (on its opening quote).
    void readNoteList(ODNoteList& list);
    /// Reads one patch line for the bank; false when the data ends before its name.
    bool readPatchInBank(ODPatch& patch, const ODBank& bank, PatchState& state);
    /// Reads up to `count` patch lines for the list's owning bank; "Unexpected End Of File" when
    /// the data ends first (the patches read so far stay).
    void readPatches(ODPatchList& list, std::int64_t count);
    /// Reads a bank entry at the reader's marker (on its opening quote), places the bank in the
    /// device and reads its patch lines.
    void readBank(ODBank& bank);
    /// Puts a bank read into the mode of its number and the first of that mode's channel name
    /// sets holding its channels, making either when missing.
    void addBank(const BankEntry& entry);

    FileReader& reader_;
    ODSynth& synth_;
};

// --- notes and note lists --------------------------------------------------------------------

bool Reader::readNote(Note& note, const NoteGroups& groups) {
    FileReader& reader = reader_;
    reader.setTokens("\"([");
    char token = 0;
    while (reader.getNextToken(token)) {
        switch (token) {
        case '(': {
            int n[2] = {};
            const std::size_t close = nextOf(reader, ")");
            const int count = readNumbersBefore(reader, close, n, 2);
            if (count == 1) {
                note.setMidiNote(n[0]);
            } else if (count == 2) {
                if (const auto it = groups.find(n[0]); it != groups.end()) note.setGroup(it->second);
                note.setMidiNote(n[1]);
            }
            reader.setMarker(close);
            break;
        }
        case '[': {
            std::string skipped;
            if (!reader.getStringTerminatedByMoveMark(skipped, ']', true)) return false;
            break;
        }
        case '"': {
            // Note names are taken as they stand (patch names are compacted).
            std::string name;
            if (!reader.getStringTerminatedByMoveMark(name, '"', true)) return false;
            note.setName(name);
            return true;
        }
        default:
            break;
        }
    }
    return false;
}

std::shared_ptr<Note> Reader::parseNote(const NoteGroups& groups) {
    auto note = std::make_shared<Note>();
    if (!readNote(*note, groups)) return nullptr;
    // The group was only noted while reading; now the group takes the note.
    if (auto group = note->group()) group->addNote(note);
    return note;
}

void Reader::readNoteList(ODNoteList& list) {
    FileReader& reader = reader_;
    const std::size_t entryStart = reader.marker();
    int count = 0;
    // The entry line.
    reader.stopSearchAtNext('\r');
    reader.setTokens("\"#{[(");
    char token = 0;
    while (reader.getNextToken(token)) {
        if (token == '#') {
            (void)reader.getNumber(count);
        } else if (token == '[') {
            std::string skipped;
            (void)reader.getStringTerminatedByMoveMark(skipped, ']', true);
        } else if (token == '"') {
            std::string name;
            if (reader.getStringTerminatedByMoveMark(name, '"', true)) list.setName(name);
        }
    }
    reader.cancelStop();
    reader.setMarker(entryStart);
    skipLine(reader);
    const std::size_t afterEntry = reader.marker();

    // The group block, when the next token opens one.
    NoteGroups groups;
    if (reader.getNextToken(token) && token == '{') {
        const bool limited = reader.stopSearchAtNext('}');
        reader.setTokens("(\"");
        std::shared_ptr<NoteGroup> last;
        while (reader.getNextToken(token)) {
            if (token == '(') {
                int number = 0;
                (void)reader.getNumberTerminatedBy(number, ')');
                last = list.newNoteGroup();
                groups[number] = last;
            } else if (token == '"') {
                std::string name;
                if (!reader.getStringTerminatedByMoveMark(name, '"', true)) break;
                if (last) last->setName(name);
            }
        }
        reader.cancelStop();
        if (limited && reader.jumpTo('}'))
            reader.inc();
        else
            reader.setMarker(reader.length());
    } else {
        reader.setMarker(afterEntry);
    }

    for (int i = 0; i < count && !reader.endOfFile(); ++i) {
        auto note = parseNote(groups);
        if (!note) break;
        list.addNote(note);
    }
    reader.inc();
}

// --- patches ---------------------------------------------------------------------------------

bool Reader::readPatchInBank(ODPatch& patch, const ODBank& bank, PatchState& state) {
    FileReader& reader = reader_;
    patch.setBankSelect(bank.bankSelect());
    if (state.first) {
        state.first = false;
        patch.setPatchNum(0);
    } else {
        patch.setPatchNum(state.program == INT32_MAX ? state.program : state.program + 1);
        if (state.sawDisplay) {
            std::string display = state.display;
            plusOne(display);
            patch.setDisplayID(display);
        }
    }
    reader.setTokens("\"([NC");
    char token = 0;
    bool done = false;
    while (!done && reader.getNextToken(token)) {
        switch (token) {
        case '(': {
            const std::size_t stop = nextOf(reader, ")NC");
            int n[3] = {};
            const int count = readNumbersBefore(reader, stop, n, 3);
            ODBankSelect bs = patch.bankSelect();
            if (count == 1) {
                patch.setPatchNum(n[0]);
            } else if (count == 2) {
                bs = ODBankSelect(lowByte(n[0]), bs.bs32());
                patch.setPatchNum(n[1]);
            } else if (count == 3) {
                bs = ODBankSelect(lowByte(n[0]), lowByte(n[1]));
                patch.setPatchNum(n[2]);
            }
            patch.setBankSelect(bs);
            reader.setMarker(stop);
            break;
        }
        case 'N': {
            int number = 0;
            if (reader.getNumberTerminatedBy(number, ')'))
                synth_.noteReferences().addAssociation({Value(number), patch.shared_from_this()});
            break;
        }
        case 'C': {
            int unused = 0;
            (void)reader.getNumberTerminatedBy(unused, ')');
            break;
        }
        case '[': {
            std::string display;
            if (!reader.getStringTerminatedByMoveMark(display, ']', true)) return false;
            patch.setDisplayID(display);
            state.sawDisplay = true;
            break;
        }
        case '"': {
            std::string name;
            if (!reader.getZappedStringTerminatedByMoveMark(name, '"', true)) return false;
            patch.setName(name);
            done = true;
            break;
        }
        default:
            break;
        }
    }
    state.program = patch.patchNum();
    state.display = patch.displayID();
    return done;
}

void Reader::readPatches(ODPatchList& list, std::int64_t count) {
    auto bank = list.bankOwner();
    if (!bank) bank = list.anyOwner();
    if (!bank) return;
    PatchState state;
    ODPatchArray read;
    while (static_cast<std::int64_t>(read.size()) < count) {
        auto patch = ODPatch::create();
        if (reader_.endOfFile() || !readPatchInBank(*patch, *bank, state)) {
            synth_.alert1("Unexpected End Of File",
                          "Last read Patch: " +
                              (read.empty() ? std::string() : std::string(read.back()->name())));
            break;
        }
        read.push_back(patch);
    }
    list.setPatches(read);
}

// --- banks -----------------------------------------------------------------------------------

void Reader::readBank(ODBank& bank) {
    FileReader& reader = reader_;
    const std::size_t entryStart = reader.marker();
    int count = 128;
    std::string channels = "1-16";
    int modeNumber = -1;
    reader.stopSearchAtNext('\r');
    reader.setTokens("\"#([{:");
    char token = 0;
    while (reader.getNextToken(token)) {
        switch (token) {
        case '"': {
            std::string name;
            if (reader.getStringTerminatedByMoveMark(name, '"', true)) bank.name_ = name;
            break;
        }
        case '#':
            (void)reader.getNumber(count);
            break;
        case '(': {
            int msb = 0;
            int lsb = 0;
            if (reader.getNumberTerminatedBy(msb, ')')) {
                ODBankSelect bs(lowByte(msb), ODBankSelect::kUnset);
                if (reader.getNumberTerminatedBy(lsb, ')')) bs = ODBankSelect(lowByte(msb), lowByte(lsb));
                bank.bankSelect_ = bs;
            }
            break;
        }
        case '[':
            (void)reader.getStringTerminatedByMoveMark(channels, ']', true);
            break;
        case '{': {
            std::string midi;
            if (reader.getZappedStringTerminatedByMoveMark(midi, '}', true))
                bank.midiInitialization().setFreeMIDI(midi);
            break;
        }
        case ':':
            (void)reader.getNumber(modeNumber);
            break;
        default:
            break;
        }
    }
    reader.cancelStop();
    reader.setMarker(entryStart);
    skipLine(reader);

    BankEntry entry;
    entry.channels = channels;
    entry.name = bank.name();
    entry.mode = modeNumber;
    entry.bank = bank.shared_from_this();
    addBank(entry);

    if (count >= 1) {
        auto self = bank.shared_from_this();
        auto list = synth_.newPatchNameListForBank(self);
        if (!list || list != bank.patchList()) {
            // Another bank of this name holds the list: this one gets a list of its own under a
            // free name, so its patch lines are read as patches and not taken for entries.
            list = ODPatchList::create();
            list->setName(formats::freePatchListNames(synth_).take(bank.name()));
            synth_.addPatchList(list);
            bank.setPatchList(list);
        }
        bank.setPatchListName(list->name());
        readPatches(*list, count);
        reader.inc();
    }
}

// --- the device ------------------------------------------------------------------------------

void Reader::addBank(const BankEntry& entry) {
    if (!entry.bank) return;
    const std::int32_t number = entry.mode == -1 ? 1 : entry.mode;
    ODModePtr mode;
    for (const auto& m : synth_.modes())
        if (m->modeNum() == number) {
            mode = m;
            break;
        }
    bool newMode = false;
    if (!mode) {
        mode = std::make_shared<ODMode>();
        mode->setName("Mode " + std::to_string(number));
        mode->setModeNum(number);
        mode->setMIDIInitialization(entry.bank->midiInitialization());
        newMode = true;
    }
    const ODIndexSet channels = ODChannels::channelsFromString(entry.channels).onChannels();
    ODChannelSetPtr set;
    for (const auto& s : mode->channelNameSets())
        if (s->containsSetOfChannels(channels)) {
            set = s;
            break;
        }
    if (!set) {
        set = ODChannelSet::initFromSet(channels);
        set->setMode(mode);
        mode->addChannelsFromSet(set);
        synth_.addChannelNameSet(set);
    }
    set->addBank(entry.bank);
    if (newMode) synth_.addObjectToModes(mode);
    synth_.setCurrentMode(mode);
    synth_.setCurrentChannelSet(set);
}

void Reader::readDevice() {
    FileReader& reader = reader_;
    bool needToBindNoteLists = false;
    std::string header;
    if (reader.getStringTerminatedByMoveMark(header, '"', false)) synth_.setFreeMIDIHeader(header);

    while (!reader.endOfFile()) {
        if (!reader.jumpTo('"')) break;
        const std::size_t quote = reader.marker();
        reader.inc();
        if (!reader.jumpTo('"')) break;
        const std::size_t closing = reader.marker();
        std::string rest;
        if (!reader.getStringTerminatedByMoveMark(rest, '\r', false))
            rest = reader.fileData().substr(closing);
        if (rest.find("-N") != std::string::npos) {
            reader.setMarker(quote);
            auto list = synth_.newNoteNameList();
            readNoteList(*list);
            needToBindNoteLists = true;
        } else if (rest.find("-C") != std::string::npos) {
            reader.setMarker(closing + 1);
        } else {
            reader.setMarker(quote);
            auto bank = ODSynth::newDefaultPatchBank();
            readBank(*bank);
        }
        // Every entry moves the reading on, whatever it held.
        if (reader.marker() <= closing) reader.setMarker(closing + 1);
    }

    synth_.updateAllBanks();
    // Patches name their note list by its 1-based position in the file.
    if (needToBindNoteLists) synth_.bindNoteLists(false);
    synth_.discardNoteReferences();
}

bool readFreeMIDI(ODSynth& synth, FileReader& reader) {
    Reader(reader, synth).readDevice();
    return true;
}

bool readFreeMIDI(ODSynth& synth, const std::filesystem::path& path) {
    synth.setManufacturer(path.parent_path().filename().string());
    std::string model = path.filename().string();
    replaceCharWithChar(model, ':', '/');
    synth.setModel(model);
    auto reader = FileReader::initWithContentsOfFile(path);
    return readFreeMIDI(synth, *reader);
}

} // namespace formats::freemidi

bool formats::parseFreeMIDI(ODSynth& synth, const std::filesystem::path& path) {
    if (!freemidi::readFreeMIDI(synth, path)) return false;
    finishRead(synth);
    return true;
}

} // namespace ondrelle
