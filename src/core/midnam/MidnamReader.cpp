#include "midnam/MidnamReader.h"

#include "util/StringExtensions.h"

#include "midi/SynthPrefs.h"
#include "model/Cmsg.h"
#include "model/MIDIBlock.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODAssociation.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODController.h"
#include "model/ODControllerList.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "model/Pmsg.h"
#include "model/SXmsg.h"
#include "ui/Context.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace ondrelle {

using namespace midnam;

namespace {
// Channels count from 1 in the files, so 0 and 17 are both refused.
bool isChannel(int c) {
    return c >= 1 && c <= 16;
}
bool isDataByte(int v) {
    return v >= 0 && v <= 127;
}
// Strips blanks, tabs and line ends from the tail only; leading ones stay, and a string of nothing
// else comes back empty.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}
// Makes names unique as files have always been read: ".1" is appended while the name is taken
// (A, A.1, A.1.1). That chain grows by two characters per duplicate, so a hostile file of
// thousands of banks of one name would make names, memory and reading quadratic in the file.
// After kChain links a counted suffix takes over (A.2, A.3, ...), continuing from the last number
// given to that name, so every name costs a bounded number of lookups. Real files never come
// near the bound.
class UniqueNamer {
public:
    static constexpr int kChain = 8;

    // The class remembers counters, not the names it gave out, so taken must know the names in
    // use. The caller has to record a result before asking again, or the same name may be given
    // twice.
    template <class Taken> std::string unique(const std::string& name, const Taken& taken) {
        std::string candidate = name;
        // Nine candidates are tried here: the bare name, then one to eight links. With A and A.1
        // taken, the third candidate A.1.1 is returned.
        for (int i = 0; i <= kChain; ++i, candidate += ".1")
            if (!taken(candidate)) return candidate;
        // A new entry starts at 0, and the step up to 2 leaves .1 to the chain above.
        long long& n = next_[name];
        if (n < 2) n = 2;
        for (;; ++n) {
            candidate = name + "." + std::to_string(n);
            // Since n refers into the map, the increment is kept: after A.2 is given the entry
            // holds 3, where the next call starts.
            if (!taken(candidate)) return ++n, candidate;
        }
    }

private:
    std::unordered_map<std::string, long long> next_;
};

} // namespace

// Each kind of object being read has one handler that acts on the most recent object of its
// kind. That is the hand-over of the element table: the last object to register for an element
// receives every later element of that name until another takes it over, so an element standing
// where its usual owner does not listen reaches the last object of that kind read.
struct MidnamReader::State {
    ODSynth& synth;
    XMLReader& reader;
    Context* context = nullptr;
    std::int32_t noteListsRead = 0; // the numbering without a context
    // These two flags are raised when the device role meets a note list or a patch list; without
    // one, run skips the matching bind step.
    bool needToBindNoteLists = false;
    bool needToBindPatchLists = false;
    std::vector<std::string> modelNames;
    // The names of the device's banks, kept here so a bank's name is checked in constant time.
    std::unordered_set<std::string> bankNames;
    UniqueNamer bankNamer;
    UniqueNamer listNamer;

    struct Role : XMLHandler {
        State* s = nullptr;
    };

    // Collects one SysEx message and adds it to the block of the role that asked. target is a bare
    // pointer into a bank or mode which that role keeps alive, so it is dropped at the end of the
    // element.
    struct SysExRole : Role {
        std::shared_ptr<SXmsg> msg;
        XMLHandler* owner = nullptr;
        MIDIBlock* target = nullptr;
        // Called from the owner's start of a SysEx element. Taking kSysEx over here makes the
        // matching end arrive at this role, which then passes the element back to the owner for
        // its next message.
        void begin(XMLHandler& ownerRole, MIDIBlock& block) {
            msg = std::make_shared<SXmsg>();
            owner = &ownerRole;
            target = &block;
            s->reader.setHandlerForElement(*this, kSysEx);
            s->reader.setHandlerForElement(*this, kSysExDeviceID);
        }
        void startingElem(XMLElement& e, XMLReader&) override {
            // A device-ID element without an Offset is taken as offset 0, which lets the end
            // handler accept the text after it.
            if (e.index() == kSysExDeviceID && msg)
                msg->setOffset(e.hasField("Offset") ? e.iField("Offset") : 0);
        }
        void endingElem(XMLElement& e, XMLReader& r) override {
            if (e.index() != kSysEx) return;
            if (msg) {
                // The blank before a device-ID element separates, it is no part of the bytes.
                if (auto first = e.textAt(0)) msg->setSX1(trimmed(*first));
                // Text piece 0 stands before the device-ID element and piece 1 after it; the
                // second is taken only when the offset is zero or more.
                if (msg->offset() >= 0)
                    if (auto second = e.textAt(1)) msg->setSX2(trimmed(*second));
                if (target) target->addMsg(msg);
            }
            msg.reset();
            target = nullptr;
            if (owner) r.setHandlerForElement(*owner, kSysEx);
        }
    } sysex;

    struct BlockRole : Role {
        MIDIBlock* block = nullptr;
        ODModePtr holder; // keeps the block's mode alive while it is read into
        void begin(const ODModePtr& mode) {
            holder = mode;
            block = &mode->midiInitialization();
            block->setBlock(nullptr);
            for (int el : {kSysEx, kControlChange, kProgramChange})
                s->reader.setHandlerForElement(*this, el);
        }
        void startingElem(XMLElement& e, XMLReader&) override {
            if (!block) return;
            switch (e.index()) {
            case kProgramChange:
                block->addMsg(Pmsg::newProg(e.iField("Number")));
                break;
            case kControlChange:
                block->addMsg(Cmsg::newCtlValue(e.iField("Control"), e.iField("Value")));
                break;
            case kSysEx:
                s->sysex.begin(*this, *block);
                break;
            default:
                break;
            }
        }
    } block;

    struct ModeRole : Role {
        ODModePtr mode;
        void begin(XMLElement& e) {
            mode = std::make_shared<ODMode>();
            if (auto n = e.sField("Name")) mode->setName(*n);
            for (int el :
                 {kChannelNameSetAssignments, kChannelNameSetAssign, kDeviceModeEnable, kMIDICommands})
                s->reader.setHandlerForElement(*this, el);
        }
        void startingElem(XMLElement& e, XMLReader&) override {
            if (!mode) return;
            if (e.index() == kChannelNameSetAssign) {
                const int c = e.iField("Channel");
                auto set = e.sField("NameSet");
                // The channel number itself is the index, so slots 1 to 16 can be written and 0 is
                // not. A missing, empty or "(null)" name leaves the slot as it was.
                if (isChannel(c) && set && !set->empty() && *set != "(null)")
                    mode->replaceObjectInChNameSetAssignsAtIndexWithObject(std::size_t(c), *set);
            } else if (e.index() == kMIDICommands) {
                s->block.begin(mode);
            }
        }
    } mode;

    struct PatchRole : Role {
        ODPatchPtr patch;
        // Claims controller and program changes from the bank and UsesNoteNameList from the
        // channel set. BankRole takes the first two back when its list ends, ChannelSetRole the
        // last when the bank ends; without that, later elements would land on the last patch.
        void begin(XMLElement& e) {
            patch = patchFromElement(e);
            for (int el : {kPatchMIDICommands, kControlChange, kProgramChange, kUsesNoteNameList})
                s->reader.setHandlerForElement(*this, el);
        }
        void startingElem(XMLElement& e, XMLReader&) override {
            if (patch) readPatchChild(e, *patch, s->synth);
        }
    } patch;

    // Patches are collected and handed to their list in one step when the list ends, so a long
    // list is not re-examined after every patch (and patches sharing a key are all kept).
    struct PatchListRole : Role {
        ODPatchListPtr list;
        ODPatchArray pending;
        bool collecting = false;
        void begin(XMLElement& e, const ODPatchListPtr& l) {
            finish();
            list = l;
            collecting = true;
            if (auto n = e.sField("Name")) list->setName(*n);
            s->reader.setHandlerForElement(*this, kPatch);
        }
        void finish() {
            if (!collecting) return;
            collecting = false;
            if (list && !pending.empty()) list->setPatches(std::move(pending));
            pending.clear();
        }
        void startingElem(XMLElement& e, XMLReader&) override {
            if (!list || e.index() != kPatch) return;
            s->patch.begin(e);
            if (collecting)
                pending.push_back(s->patch.patch);
            else
                list->insertPatchAtIndex(s->patch.patch, list->count());
        }
    } patchList;

    struct BankRole : Role {
        ODBankPtr bank;
        void begin(XMLElement& e) {
            bank = ODSynth::newDefaultPatchBank();
            // A missing Name counts as an empty one and passes the same check. A second bank
            // called Piano becomes Piano.1, and the chosen name is recorded at once so that the
            // next bank sees it.
            const std::string name =
                s->bankNamer.unique(e.sField("Name").value_or(std::string()),
                                    [&](const std::string& n) { return s->bankNames.count(n) != 0; });
            s->bankNames.insert(name);
            bank->setName(name);
            if (e.hasField("ROM")) bank->setRom(e.bField("ROM"));
            // ProgramChange too: a program change in the bank's own commands is part of selecting
            // the bank (some devices switch banks by a program number), not a patch's program.
            for (int el :
                 {kMIDICommands, kSysEx, kControlChange, kProgramChange, kUsesPatchNameList, kPatchNameList})
                s->reader.setHandlerForElement(*this, el);
        }
        void startingElem(XMLElement& e, XMLReader&) override {
            if (!bank) return;
            switch (e.index()) {
            case kControlChange: {
                const int control = e.iField("Control");
                const int value = e.iField("Value");
                // Controllers 0 and 32 are the two halves of MIDI bank select, so they change the
                // bank's selection and not its command block. Control 32 with value 5 goes to the
                // selection, while control 7 with value 100 becomes a message. A bank select value
                // outside 0 to 127 is dropped.
                if (control == 0 || control == 32) {
                    if (isDataByte(value)) {
                        ODBankSelect bs = bank->bankSelect();
                        bs.setBankSelectFromInt(control, value);
                        bank->setBankSelect(bs);
                    }
                } else {
                    bank->midiInitialization().addMsg(Cmsg::newCtlValue(control, value));
                }
                break;
            }
            case kProgramChange:
                if (const int program = e.iField("Number"); isDataByte(program))
                    bank->midiInitialization().addMsg(Pmsg::newProg(program));
                break;
            case kSysEx:
                s->sysex.begin(*this, bank->midiInitialization());
                break;
            case kUsesPatchNameList:
                // Only the name is kept here, as the list may come later in the file;
                // bindPatchLists looks it up after parsing.
                bank->setPatchListName(e.sField("Name"));
                break;
            case kPatchNameList: {
                auto list = ODPatchList::create();
                bank->setPatchList(list);
                s->patchList.begin(e, list);
                break;
            }
            default:
                break;
            }
        }
        void endingElem(XMLElement& e, XMLReader& r) override {
            if (!bank || e.index() != kPatchNameList) return;
            // Commands after the list are still the bank's, not its last patch's.
            r.setHandlerForElement(*this, kControlChange);
            r.setHandlerForElement(*this, kProgramChange);
            // The collected patches must be handed over before hasPatches is asked, as until then
            // the list would seem empty and be taken off the bank.
            s->patchList.finish();
            ODPatchListPtr list = bank->patchList();
            if (!list) return;
            if (list->hasPatches()) {
                if (list->name().empty()) {
                    list->setName(bank->name());
                    bank->setPatchListName(bank->name());
                }
                s->registerEmbedded(list);
                list->update();
            } else {
                bank->setPatchList(nullptr);
            }
        }
    } bank;

    struct ChannelSetRole : Role {
        ODChannelSetPtr set;
        // The note list each set names, bound by name once every list is read.
        std::vector<std::pair<ODChannelSetPtr, std::string>> noteListNames;
        void begin(XMLElement& e) {
            set = std::make_shared<ODChannelSet>();
            s->synth.addChannelNameSet(set);
            if (auto n = e.sField("Name")) set->setName(*n);
            for (int el : {kAvailableChannel, kPatchBank, kUsesNoteNameList})
                s->reader.setHandlerForElement(*this, el);
        }
        void startingElem(XMLElement& e, XMLReader&) override {
            if (!set) return;
            if (e.index() == kAvailableChannel) {
                const int c = e.iField("Channel");
                if (isChannel(c) && e.bField("Available")) set->setAvailableForChannel(true, c);
            } else if (e.index() == kPatchBank) {
                s->bank.begin(e);
                s->synth.addPatchBank(s->bank.bank);
            } else if (e.index() == kUsesNoteNameList) {
                if (auto n = e.sField("Name")) noteListNames.emplace_back(set, *n);
            }
        }
        void endingElem(XMLElement& e, XMLReader& r) override {
            // The set's own UsesNoteNameList may also follow its banks; their patches took it.
            if (set && e.index() == kPatchBank) r.setHandlerForElement(*this, kUsesNoteNameList);
        }
        // Called by run after parsing. A name that matches no list is skipped, and if one set
        // named two existing lists, the later name is set last.
        void bindNoteLists() {
            for (const auto& [owner, name] : noteListNames)
                if (auto list = s->synth.noteListWithName(name)) owner->setNoteList(list);
            noteListNames.clear();
        }
    } channelSet;

    struct NoteListRole : Role {
        NoteListReader content;
        void begin(XMLElement& e) {
            auto list = s->synth.newNoteNameList();
            if (auto n = e.sField("Name")) list->setName(*n);
            list->setIndex(s->nextNoteListIndex());
            content.begin(list, s->reader);
        }
    } noteList;

    // Fills in the slots of a controller list. The start keeps the attributes in readCtrl and the
    // end copies them to the slot of that number, so the existing entry is altered, not replaced.
    // Numbers outside 0 to 127 and empty slots are passed over.
    struct ControlListRole : Role {
        ODControllerListPtr list;
        ODController readCtrl;
        void startingElem(XMLElement& e, XMLReader&) override {
            if (e.index() != kControl) return;
            readCtrl =
                ODController(e.sField("Number").value_or(std::string()),
                             e.sField("Name").value_or(std::string()), e.sField("Type").value_or("7bit"));
        }
        void endingElem(XMLElement& e, XMLReader&) override {
            if (!list || e.index() != kControl) return;
            const int n = e.iField("Number");
            ODController* c = isDataByte(n) ? list->objectInControllersAtIndex(std::size_t(n)) : nullptr;
            if (!c) return;
            c->setNumber(std::to_string(n));
            c->setName(readCtrl.name());
            c->setType(readCtrl.type());
        }
    } controlList;

    // Handles the elements at device level and starts the other roles. The flavor follows the last
    // of three elements met: 1 for ExtendingDeviceNames, 2 for CustomDeviceMode, 3 for
    // StandardDeviceMode.
    struct SynthRole : Role {
        void startingElem(XMLElement& e, XMLReader& r) override {
            ODSynth& synth = s->synth;
            switch (e.index()) {
            case kExtendingDeviceNames:
                synth.setMidnamFlavor(1);
                break;
            case kStandardDeviceMode:
                synth.setMidnamFlavor(3);
                break;
            case kCustomDeviceMode:
                s->mode.begin(e);
                synth.setMidnamFlavor(2);
                synth.addObjectToModes(s->mode.mode);
                break;
            case kChannelNameSet:
                s->channelSet.begin(e);
                break;
            case kNoteNameList:
                s->noteList.begin(e);
                s->needToBindNoteLists = true;
                break;
            case kPatchNameList: {
                auto list = ODPatchList::create();
                s->patchList.begin(e, list);
                // A list a bank embedded earlier under this name keeps its patches under a new one:
                // the banks that name this list mean the one listed here.
                if (auto taken = synth.patchListNamed(list->name());
                    taken && taken != list && !taken->isOrphan()) {
                    // The old entry goes first, then the embedded list is registered with the new
                    // list's name reserved. If a bank embedded Main and the device lists Main too,
                    // the embedded one becomes Main.1 and the listed one keeps Main.
                    synth.deletePatchNameList(taken->name());
                    s->registerEmbedded(taken, list->name());
                }
                synth.addPatchList(list);
                s->needToBindPatchLists = true;
                break;
            }
            case kControlNameList: {
                auto list = std::make_shared<ODControllerList>();
                synth.addObjectToControllerLists(list);
                if (auto n = e.sField("Name")) list->setName(*n);
                s->controlList.list = list;
                r.setHandlerForElement(s->controlList, kControl);
                break;
            }
            default:
                break;
            }
        }
        void endingElem(XMLElement& e, XMLReader& r) override {
            switch (e.index()) {
            case kManufacturer:
                if (auto t = e.text()) s->synth.setManufacturer(*t);
                break;
            case kModel:
                if (auto t = e.text()) s->modelNames.push_back(*t);
                break;
            case kChannelNameSet:
                // Banks in the set claimed PatchNameList for their embedded lists; taking it back
                // sends the lists that follow to the device.
                r.setHandlerForElement(*this, kPatchNameList);
                break;
            case kPatchNameList:
                s->patchList.finish();
                break;
            default:
                break;
            }
        }
    } device;

    // Registers a bank's own list under its name, made unique (".1") when another list holds that
    // name already, so neither list is lost from the registry the writer walks.
    void registerEmbedded(const ODPatchListPtr& list, const std::string& reserved = {}) {
        const std::string name = listNamer.unique(list->name(), [&](const std::string& n) {
            auto holder = synth.patchListNamed(n);
            return (holder && holder != list) || (!reserved.empty() && n == reserved);
        });
        if (name != list->name()) list->setName(name);
        synth.addPatchList(list);
    }

    std::int32_t nextNoteListIndex() {
        return context ? context->instance<NoteListCounter>().next() : ++noteListsRead;
    }

    State(ODSynth& syn, XMLReader& r, Context* c)
        : synth(syn)
        , reader(r)
        , context(c) {
        for (Role* role : std::initializer_list<Role*>{&sysex, &block, &mode, &patch, &patchList, &bank,
                                                       &channelSet, &noteList, &controlList, &device})
            role->s = this;
        for (const auto& b : synth.allBanks())
            bankNames.insert(b->name());
        for (int el : {kManufacturer, kModel, kCustomDeviceMode, kChannelNameSet, kMIDINameDocument,
                       kStandardDeviceMode, kExtendingDeviceNames, kMasterDeviceNames, kNoteNameList,
                       kPatchNameList, kControlNameList})
            reader.setHandlerForElement(device, el);
    }
};

MidnamReader::MidnamReader(ODSynth& synth)
    : MidnamReader(synth, Options{}) {}

MidnamReader::MidnamReader(ODSynth& synth, Options options)
    : synth_(synth)
    , options_(std::move(options)) {}

MidnamReader::~MidnamReader() = default;

bool MidnamReader::readFile(const std::filesystem::path& path) {
    return run([&](XMLReader& r) { return r.readFile(path); });
}

bool MidnamReader::readData(std::string_view data, const std::string& fileName) {
    return run([&](XMLReader& r) {
        r.setFileName(fileName);
        return r.readData(data);
    });
}

bool MidnamReader::run(const std::function<bool(XMLReader&)>& parse) {
    XMLReader reader(ODXMLRead());
    reader.setShowsAlerts(options_.showsAlerts);
    if (options_.context) reader.setUserInterface(&options_.context->ui());
    State state(synth_, reader, options_.context);
    synth_.setMidnamFlavor(0);

    const bool ok = parse(reader);
    lastError_ = reader.lastError();
    state.patchList.finish(); // a list cut off by a parse error keeps what was read of it
    reader.finishedReading();

    synth_.updateAllBanks();
    if (state.needToBindNoteLists) synth_.bindNoteLists(true);
    state.channelSet.bindNoteLists();
    if (state.needToBindPatchLists) synth_.bindPatchLists();

    synth_.setMultiModel(false);
    const auto& names = state.modelNames;
    for (const auto& n : names)
        synth_.setModel(n); // every name is kept in `models`, in file order
    if (names.size() == 1) {
        synth_.setModel(names.front());
    } else if (names.size() > 1) {
        std::string chosen;
        if (options_.preferredModel &&
            std::find(names.begin(), names.end(), *options_.preferredModel) != names.end()) {
            chosen = *options_.preferredModel;
        } else if (options_.chooseModel && synth_.midnamFlavor() != 1) {
            // A document extending other devices names the models its lists are for; it is
            // written back with all of them, so there is nothing to choose.
            chosen = options_.chooseModel(names);
        }
        if (std::find(names.begin(), names.end(), chosen) == names.end()) chosen = names.front();
        synth_.setModel(chosen);
        synth_.setMultiModel(true);
    }
    return ok;
}

namespace {
// Passes a failed parse on at once. The SysEx ID and the preferences are read only for a device
// that was filled by a good one.
bool finishParse(ODSynth& synth, bool ok) {
    if (!ok) return false;
    synth.setReading(false);
    synth.readSysexID();
    synth.prefs().readPrefsFor(&synth);
    return true;
}
} // namespace

bool parseMidnamFile(ODSynth& synth, const std::filesystem::path& path,
                     const MidnamReader::Options& options) {
    synth.setReading(true);
    MidnamReader reader(synth, options);
    return finishParse(synth, reader.readFile(path));
}

bool parseMidnamData(ODSynth& synth, std::string_view data, const MidnamReader::Options& options,
                     const std::string& fileName) {
    synth.setReading(true);
    MidnamReader reader(synth, options);
    return finishParse(synth, reader.readData(data, fileName));
}

ODPatchPtr patchFromElement(const XMLElement& e) {
    // The values straight from the element unless they hold entities to contract (sField's copy
    // would be one more block per patch).
    // One pass over the attributes finds the three (the first of each name, as raw() would).
    // The attributes are read where the parser holds them.
    std::optional<std::string_view> n, d, program;
    e.forEachAttribute([&](std::string_view key, std::string_view value) {
        if (!n && key == "Name")
            n = value;
        else if (!d && key == "Number")
            d = value;
        else if (!program && key == "ProgramChange")
            program = value;
    });
    std::string contractedName, contractedID;
    std::string_view name, id;
    if (n) {
        name = *n;
        if (containsChar(*n, '&')) name = contractedName = contractAmps(*n);
    }
    if (d) {
        id = *d;
        if (containsChar(*d, '&')) id = contractedID = contractAmps(*d);
    }
    return ODPatch::createWith(name, d ? &id : nullptr, program ? intValue(*program) : 0);
}

std::shared_ptr<Note> noteFromElement(const XMLElement& e) {
    const int number = e.iField("Number");
    if (!isDataByte(number)) return nullptr;
    return std::make_shared<Note>(number, e.sField("Name").value_or(std::string()));
}

void NoteListReader::begin(const ODNoteListPtr& list, XMLReader& reader) {
    list_ = list;
    inGroup_ = false;
    reader.setHandlerForElement(*this, kNoteGroup);
    reader.setHandlerForElement(*this, kNote);
}

void NoteListReader::startingElem(XMLElement& e, XMLReader&) {
    if (e.index() == kNoteGroup) {
        if (!list_) return;
        group_ = std::make_shared<NoteGroup>(e.sField("Name").value_or(std::string()));
        list_->addNoteGroup(group_);
        inGroup_ = true;
    } else if (e.index() == kNote) {
        if (inGroup_) {
            if (auto note = noteFromElement(e)) group_->addNote(note);
        } else if (list_) {
            if (auto note = noteFromElement(e)) list_->addNote(note);
        }
    }
}

void NoteListReader::endingElem(XMLElement& e, XMLReader&) {
    if (!list_ || e.index() != kNoteGroup) return;
    inGroup_ = false;
    if (group_) list_->setNotes(group_->notes());
}

// True means the element is of a known kind, even if nothing was stored: control 32 with value 200
// leaves the bank select alone and still gives true. PatchMIDICommands, which PatchRole also
// forwards, falls to the default and gives false.
bool readPatchChild(const XMLElement& e, ODPatch& patch, ODSynth& synth) {
    switch (e.index()) {
    case kProgramChange:
        patch.setPatchNum(e.iField("Number"));
        return true;
    case kControlChange: {
        const int control = e.iField("Control");
        const int value = e.iField("Value");
        if ((control == 0 || control == 32) && isDataByte(value)) {
            ODBankSelect bs = patch.bankSelect();
            bs.setBankSelectFromInt(control, value);
            patch.setBankSelect(bs);
        }
        return true;
    }
    case kUsesNoteNameList:
        // The note list may not have been read yet, so the patch is filed under its name for
        // bindNoteLists. shared_from_this needs a patch already owned by a shared pointer, as one
        // from patchFromElement is.
        if (auto n = e.sField("Name"))
            synth.addNoteReference(ODAssociation(Value(*n), patch.shared_from_this()));
        return true;
    default:
        return false;
    }
}

} // namespace ondrelle
