// Reading FreeMIDI device files: each model class reads its own entries on a FileReader.
#include "formats/ReaderEntries.h"
#include "formats/freemidi/FileReader.h"
#include "formats/freemidi/FreeMIDITypes.h"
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

namespace ondrelle {

namespace {

std::uint8_t lowByte(int v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

// Up to `max` numbers that lie before the absolute offset `stop`.
int readNumbersBefore(FileReader& reader, std::size_t stop, int* out, int max) {
    int count = 0;
    int v = 0;
    while (count < max && reader.getNumberBefore(v, stop))
        out[count++] = v;
    return count;
}

// The absolute offset of the first of the characters ahead of the marker on its line (the line's
// CR, or the end of the data, when none of them comes first).
std::size_t nextOf(const FileReader& reader, std::string_view chars) {
    const std::string& data = reader.fileData();
    std::size_t p = reader.marker();
    while (p < data.size() && data[p] != '\r' && chars.find(data[p]) == std::string_view::npos)
        ++p;
    return p;
}

// Moves the marker past the next CR (to the end of the data when there is none).
void skipLine(FileReader& reader) {
    if (reader.jumpTo('\r'))
        reader.inc();
    else
        reader.setMarker(reader.length());
}

} // namespace

// --- notes and note lists --------------------------------------------------------------------

bool Note::readFreeMIDIGroups(FileReader& reader, const FreeMIDINoteGroups& groups) {
    reader.setTokens("\"([");
    char token = 0;
    while (reader.getNextToken(token)) {
        switch (token) {
        case '(': {
            int n[2] = {};
            const std::size_t close = nextOf(reader, ")");
            const int count = readNumbersBefore(reader, close, n, 2);
            if (count == 1) {
                setMidiNote(n[0]);
            } else if (count == 2) {
                if (const auto it = groups.find(n[0]); it != groups.end()) setGroup(it->second);
                setMidiNote(n[1]);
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
            setName(name);
            return true;
        }
        default:
            break;
        }
    }
    return false;
}

std::shared_ptr<Note> Note::parseFreeMIDIGroups(FileReader& reader, const FreeMIDINoteGroups& groups) {
    auto note = std::make_shared<Note>();
    if (!note->readFreeMIDIGroups(reader, groups)) return nullptr;
    // The group was only noted while reading; now the group takes the note.
    if (auto group = note->group()) group->addNote(note);
    return note;
}

bool ODNoteList::readFreeMIDI(FileReader& reader) {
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
            if (reader.getStringTerminatedByMoveMark(name, '"', true)) setName(name);
        }
    }
    reader.cancelStop();
    reader.setMarker(entryStart);
    skipLine(reader);
    const std::size_t afterEntry = reader.marker();

    // The group block, when the next token opens one.
    FreeMIDINoteGroups groups;
    if (reader.getNextToken(token) && token == '{') {
        const bool limited = reader.stopSearchAtNext('}');
        reader.setTokens("(\"");
        std::shared_ptr<NoteGroup> last;
        while (reader.getNextToken(token)) {
            if (token == '(') {
                int number = 0;
                (void)reader.getNumberTerminatedBy(number, ')');
                last = newNoteGroup();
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
        auto note = Note::parseFreeMIDIGroups(reader, groups);
        if (!note) break;
        addNote(note);
    }
    reader.inc();
    return true;
}

// --- patches ---------------------------------------------------------------------------------

bool ODPatch::readFreeMIDIInBank(FileReader& reader, const ODBank& bank, FreeMIDIPatchState& state,
                                 ODSynth& synth) {
    setBankSelect(bank.bankSelect());
    if (state.first) {
        state.first = false;
        setPatchNum(0);
    } else {
        setPatchNum(state.program == INT32_MAX ? state.program : state.program + 1);
        if (state.sawDisplay) {
            std::string display = state.display;
            plusOne(display);
            setDisplayID(display);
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
            ODBankSelect bs = bankSelect_;
            if (count == 1) {
                setPatchNum(n[0]);
            } else if (count == 2) {
                bs = ODBankSelect(lowByte(n[0]), bs.bs32());
                setPatchNum(n[1]);
            } else if (count == 3) {
                bs = ODBankSelect(lowByte(n[0]), lowByte(n[1]));
                setPatchNum(n[2]);
            }
            setBankSelect(bs);
            reader.setMarker(stop);
            break;
        }
        case 'N': {
            int number = 0;
            if (reader.getNumberTerminatedBy(number, ')'))
                synth.noteReferences().addAssociation({Value(number), shared_from_this()});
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
            setDisplayID(display);
            state.sawDisplay = true;
            break;
        }
        case '"': {
            std::string name;
            if (!reader.getZappedStringTerminatedByMoveMark(name, '"', true)) return false;
            setName(name);
            done = true;
            break;
        }
        default:
            break;
        }
    }
    state.program = patchNum_;
    state.display = displayID();
    return done;
}

std::size_t ODPatchList::readFreeMIDICount(FileReader& reader, std::int64_t count, ODSynth& synth) {
    auto bank = bankOwner();
    if (!bank) bank = anyOwner();
    if (!bank) return 0;
    FreeMIDIPatchState state;
    ODPatchArray read;
    while (static_cast<std::int64_t>(read.size()) < count) {
        auto patch = ODPatch::create();
        if (reader.endOfFile() || !patch->readFreeMIDIInBank(reader, *bank, state, synth)) {
            synth.alert1("Unexpected End Of File",
                         "Last read Patch: " + (read.empty() ? std::string() : read.back()->name()));
            break;
        }
        read.push_back(patch);
    }
    setPatches(read);
    return read.size();
}

// --- banks -----------------------------------------------------------------------------------

bool ODBank::readFreeMIDI(FileReader& reader, ODSynth& synth) {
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
            if (reader.getStringTerminatedByMoveMark(name, '"', true)) name_ = name;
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
                bankSelect_ = bs;
            }
            break;
        }
        case '[':
            (void)reader.getStringTerminatedByMoveMark(channels, ']', true);
            break;
        case '{': {
            std::string midi;
            if (reader.getZappedStringTerminatedByMoveMark(midi, '}', true))
                midiInitialization_->setFreeMIDI(midi);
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

    FreeMIDIBankEntry entry;
    entry.channels = channels;
    entry.name = name_;
    entry.mode = modeNumber;
    entry.bank = shared_from_this();
    synth.addFreeMIDIBank(entry);

    if (count >= 1) {
        auto self = shared_from_this();
        auto list = synth.newPatchNameListForBank(self);
        if (!list || list != patchList_) {
            // Another bank of this name holds the list: this one gets a list of its own under a
            // free name, so its patch lines are read as patches and not taken for entries.
            list = ODPatchList::create();
            list->setName(formats::freePatchListNames(synth).take(name_));
            synth.addPatchList(list);
            setPatchList(list);
        }
        setPatchListName(list->name());
        list->readFreeMIDICount(reader, count, synth);
        reader.inc();
    }
    return true;
}

// --- the device ------------------------------------------------------------------------------

void ODSynth::addFreeMIDIBank(const FreeMIDIBankEntry& entry) {
    if (!entry.bank) return;
    const std::int32_t number = entry.mode == -1 ? 1 : entry.mode;
    ODModePtr mode;
    for (const auto& m : modes_)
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
        addChannelNameSet(set);
    }
    set->addBank(entry.bank);
    if (newMode) addObjectToModes(mode);
    setCurrentMode(mode);
    setCurrentChannelSet(set);
}

bool ODSynth::readFreeMIDI(FileReader& reader) {
    bool needToBindNoteLists = false;
    std::string header;
    if (reader.getStringTerminatedByMoveMark(header, '"', false)) freeMIDIHeader_ = header;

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
            auto list = newNoteNameList();
            list->readFreeMIDI(reader);
            needToBindNoteLists = true;
        } else if (rest.find("-C") != std::string::npos) {
            reader.setMarker(closing + 1);
        } else {
            reader.setMarker(quote);
            auto bank = newDefaultPatchBank();
            bank->readFreeMIDI(reader, *this);
        }
        // Every entry moves the reading on, whatever it held.
        if (reader.marker() <= closing) reader.setMarker(closing + 1);
    }

    updateAllBanks();
    // Patches name their note list by its 1-based position in the file.
    if (needToBindNoteLists) bindNoteLists(false);
    discardNoteReferences();
    return true;
}

bool ODSynth::readFreeMIDI(const std::filesystem::path& path) {
    setManufacturer(path.parent_path().filename().string());
    std::string model = path.filename().string();
    replaceCharWithChar(model, ':', '/');
    setModel(model);
    auto reader = FileReader::initWithContentsOfFile(path);
    return readFreeMIDI(*reader);
}

bool ODSynth::parseFreeMIDI(const std::filesystem::path& path) {
    if (!readFreeMIDI(path)) return false;
    formats::finishRead(*this);
    return true;
}

} // namespace ondrelle
