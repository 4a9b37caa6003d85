#pragma once
#include "midi/MidiDevice.h"
#include "model/ModelTypes.h"
#include "model/ODAssociation.h"
#include "model/ODAssociationArray.h"
#include "model/ODReusableIndex.h"
#include "model/PatchListRegistry.h"
#include "undo/UndoHistory.h"
#include "util/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class SynthPrefs;
class DeviceTabPort;
class PatchFinderWindowPort;

/// The in-memory description of one MIDI instrument: identity, modes, channel name sets (which
/// own the banks), the registry of named patch name lists, note and control name lists, and the
/// system-exclusive device ID. Readers fill it, writers walk it, editors change it only through
/// these operations, which mark the document edited and post the model's notifications.
///
/// The device is the way its parts reach the program: every mode, channel name set, bank, patch
/// list, note list (and through those every patch and note) knows its device, and marks edits,
/// posts notifications, raises alerts and sends MIDI through it. A detached device (no context:
/// tests, readers) posts, alerts and sends nothing.
///
/// Notifications (object: the device unless said otherwise): "BanksUpdate" (updateAllBanks),
/// "UpdateBanks" (newUserBankNamed), "ChannelSetUpdate" (addChannelNameSet,
/// removeChannelNameSet), "noteListUpdate" (addNoteList and deleteNoteNameList unless reading),
/// "PatchlistUpdate" (the registry operations unless starting up).
class ODSynth final : public MidiDevice {
public:
    using PatchListRegistry = ondrelle::PatchListRegistry;

    /// A new device: starting up, empty, flavour 2, settings made for it; in a context, that
    /// context's drag record is emptied.
    explicit ODSynth(Context* context = nullptr);
    /// Returns the sequence numbers to the settings and gives up being the active device.
    ~ODSynth() override;
    ODSynth(const ODSynth&) = delete;
    ODSynth& operator=(const ODSynth&) = delete;

    // Identity and flags.
    [[nodiscard]] const std::string& manufacturer() const { return manufacturer_; }
    /// Ignores an equal value. Does not mark edits.
    void setManufacturer(const std::string& m);
    [[nodiscard]] const std::string& model() const { return model_; }
    /// Ignores an equal value; also records the name in `models` when new there.
    void setModel(const std::string& m);
    [[nodiscard]] const std::vector<std::string>& models() const { return models_; }
    [[nodiscard]] const std::string& freeMIDIHeader() const { return freeMIDIHeader_; }
    void setFreeMIDIHeader(const std::string& h) { freeMIDIHeader_ = h; }
    /// The owning document (not owned), told by the settings when the device is edited.
    [[nodiscard]] MidiDeviceDocument* document() const { return document_; }
    void setDocument(MidiDeviceDocument* d) { document_ = d; }
    [[nodiscard]] SynthPrefs& prefs() const { return *prefs_; }
    [[nodiscard]] DeviceTabPort* gui() const { return gui_; }
    void setGUI(DeviceTabPort* v) { gui_ = v; }
    [[nodiscard]] std::shared_ptr<PatchFinderWindowPort> fwc() const { return fwc_.lock(); }

    [[nodiscard]] std::int32_t midnamFlavor() const { return midnamFlavor_; }
    void setMidnamFlavor(std::int32_t f) { midnamFlavor_ = f; }
    /// A document of name lists for models that another document defines (read from
    /// ExtendingDeviceNames, with no channel name set of its own): its lists are its content, used
    /// by no bank of its own, and it is written back in that form.
    [[nodiscard]] bool extendsOtherDevices() const { return midnamFlavor_ == 1 && channelSets_.empty(); }
    [[nodiscard]] bool reading() const { return reading_; }
    void setReading(bool r) { reading_ = r; }
    [[nodiscard]] bool openWindow() const { return openWindow_; }
    void setOpenWindow(bool o) { openWindow_ = o; }
    void closingWindow() { openWindow_ = false; }
    [[nodiscard]] bool multiModel() const { return multiModel_; }
    void setMultiModel(bool m) { multiModel_ = m; }
    [[nodiscard]] bool startingUp() const { return startingUp_; }
    void setStartingUp(bool s) { startingUp_ = s; }

    // What the device's parts do through it.
    /// Marks the device's document edited, unless the device is starting up.
    void markEdited();
    /// Marks the device's document edited, whatever the device's state.
    void setDirty();
    /// Posts a notification through the context's centre (nothing when detached).
    void post(std::string_view name, const void* object) const;
    /// The one-button alert of the context (nothing when detached).
    void alert1(const std::string& message, const std::string& info) const;
    /// A control change / program change to the device's synth port, while MIDI output is on.
    void sendControl(int controller, int value);
    void sendProgram(int program);

    // System-exclusive ID.
    [[nodiscard]] std::uint8_t cnfgID() const { return cnfgID_; }
    void setCnfgID(std::uint8_t v) { cnfgID_ = v; }
    [[nodiscard]] std::uint8_t defaultID() const { return defaultID_; }
    void setDefaultID(std::uint8_t v) { defaultID_ = v; }
    [[nodiscard]] std::uint8_t idBase() const { return idBase_; }
    void setIdBase(std::uint8_t v) { idBase_ = v; }
    [[nodiscard]] std::int32_t userSysexID() const { return userSysexID_; }
    void setUserSysexID(std::int32_t v) { userSysexID_ = v; }
    /// (userSysexID - idBase) modulo 256: the byte put at the device-ID position of messages.
    [[nodiscard]] std::uint8_t sysexID() const;
    /// userSysexID from the routed port's configuration, else defaultID; then the device tab refreshes.
    void readSysexID();
    /// cnfgID from the routed port's device ID (255 when none or 0).
    void cnfgCheck();

    // Modes.
    [[nodiscard]] const std::vector<ODModePtr>& modes() const { return modes_; }
    [[nodiscard]] std::size_t countOfModes() const { return modes_.size(); }
    /// Null when there are no modes (or the index is outside).
    [[nodiscard]] ODModePtr objectInModesAtIndex(std::size_t i) const;
    [[nodiscard]] std::uint32_t indexOfMode(const ODMode* m) const;
    void insertObjectInModesAtIndex(const ODModePtr& m, std::size_t i);
    void addObjectToModes(const ODModePtr& m);
    void removeObjectFromModes(const ODMode* m);
    void removeObjectFromModesAtIndex(std::size_t i);
    void replaceObjectInModesAtIndexWithObject(std::size_t i, const ODModePtr& m);
    void setModes(const std::vector<ODModePtr>& modes);

    // Channel name sets.
    [[nodiscard]] const std::vector<ODChannelSetPtr>& channelSets() const { return channelSets_; }
    [[nodiscard]] std::size_t countOfChannelSets() const { return channelSets_.size(); }
    [[nodiscard]] ODChannelSetPtr objectInChannelSetsAtIndex(std::size_t i) const;
    [[nodiscard]] std::uint32_t indexOfChannelSet(const ODChannelSet* s) const;
    void insertObjectInChannelSetsAtIndex(const ODChannelSetPtr& s, std::size_t i);
    void addObjectToChannelSets(const ODChannelSetPtr& s);
    void removeObjectFromChannelSets(const ODChannelSet* s);
    void removeObjectFromChannelSetsAtIndex(std::size_t i);
    void replaceObjectInChannelSetsAtIndexWithObject(std::size_t i, const ODChannelSetPtr& s);
    void setChannelSets(const std::vector<ODChannelSetPtr>& sets);

    // Note name lists (indexed family).
    [[nodiscard]] const std::vector<ODNoteListPtr>& noteLists() const { return noteLists_; }
    [[nodiscard]] std::size_t countOfNoteLists() const { return noteLists_.size(); }
    [[nodiscard]] ODNoteListPtr objectInNoteListsAtIndex(std::size_t i) const;
    [[nodiscard]] std::uint32_t indexOfNoteList(const ODNoteList* l) const;
    void insertObjectInNoteListsAtIndex(const ODNoteListPtr& l, std::size_t i);
    void addObjectToNoteLists(const ODNoteListPtr& l);
    void removeObjectFromNoteLists(const ODNoteList* l);
    void removeObjectFromNoteListsAtIndex(std::size_t i);
    void replaceObjectInNoteListsAtIndexWithObject(std::size_t i, const ODNoteListPtr& l);
    void setNoteLists(const std::vector<ODNoteListPtr>& lists);

    // Control name lists.
    [[nodiscard]] const std::vector<ODControllerListPtr>& controllerLists() const { return controllerLists_; }
    [[nodiscard]] std::size_t countOfControllerLists() const { return controllerLists_.size(); }
    [[nodiscard]] ODControllerListPtr objectInControllerListsAtIndex(std::size_t i) const;
    [[nodiscard]] std::uint32_t indexOfControllerList(const ODControllerList* l) const;
    void insertObjectInControllerListsAtIndex(const ODControllerListPtr& l, std::size_t i);
    void addObjectToControllerLists(const ODControllerListPtr& l);
    void removeObjectFromControllerLists(const ODControllerList* l);
    void removeObjectFromControllerListsAtIndex(std::size_t i);
    void replaceObjectInControllerListsAtIndexWithObject(std::size_t i, const ODControllerListPtr& l);
    void setControllerLists(const std::vector<ODControllerListPtr>& lists);

    // Banks.
    /// Every bank of every channel name set, in channel-set order (rebuilt by updateAllBanks).
    [[nodiscard]] const ODBankArray& allBanks() const { return allBanks_; }
    [[nodiscard]] std::size_t countOfAllBanks() const { return allBanks_.size(); }
    /// Appends to the current channel name set (alert when there is none), then updateAllBanks.
    void addPatchBank(const ODBankPtr& bank);
    /// Takes the bank out of allBanks and of its channel name set; the registry entry of its
    /// list goes too when no other bank shares it. No updateAllBanks.
    void deletePatchBank(const ODBankPtr& bank);
    /// A user bank with its own registered list, added to the current channel name set.
    ODBankPtr newUserBankNamed(const std::string& name);
    ODBankPtr newBankNamedFromPatchArray(const std::string& name, const ODPatchArray& patches);
    [[nodiscard]] static ODBankPtr newDefaultPatchBank();
    [[nodiscard]] bool bankNameIsUnique(const std::string& name) const;
    /// Whether a bank may take the name: no other bank has it and no registered list other than
    /// the renamed bank's own carries it (a bank named like another bank's list would make the
    /// two easy to mix up in a saved file).
    [[nodiscard]] bool bankNameIsFree(const std::string& name, const ODBank* renamed = nullptr) const;
    /// The base, or the first of "base 2", "base 3", ... that bankNameIsFree.
    [[nodiscard]] std::string freeBankName(const std::string& base, const ODBank* renamed = nullptr) const;
    /// Banks with patches that are not collections / that are collections.
    [[nodiscard]] ODBankArray standardBanks() const;
    [[nodiscard]] std::vector<std::string> standardBankNames() const;
    [[nodiscard]] ODBankArray customBanks() const;
    /// Rebuilds allBanks and every set's range; posts "BanksUpdate".
    void updateAllBanks();
    void moveBankToIndex(const ODBankPtr& bank, std::size_t index);
    void moveBankToChannelSet(const ODBankPtr& bank, std::size_t channelSetIndex);

    // Channel name sets and the current one.
    /// A new set added with addChannelNameSet; posts "ChannelSetUpdate".
    void addChannelNameSet();
    /// Appends the set and makes it (and its mode) current. Posts nothing.
    void addChannelNameSet(const ODChannelSetPtr& set);
    /// Empties the set's slots in its mode and removes it; no current set afterwards. Posts
    /// "ChannelSetUpdate". The set's banks stay where they are.
    void removeChannelNameSet(const ODChannelSetPtr& set);
    /// The first set holding all the channels becomes current; false (and none current) otherwise.
    bool setCurrentChannelSetFromSet(const ODIndexSet& channels);
    void setCurrentChannelSetToIndex(std::size_t index);
    bool setCurrentChannelSetFromBank(const ODBankPtr& bank);
    [[nodiscard]] ODChannelSetPtr currentChannelSet() const { return currentChannelSet_.lock(); }
    /// The current mode; when none is stored, the first mode becomes it.
    ODModePtr currentMode();
    void setCurrentChannelSet(const ODChannelSetPtr& set);
    void setCurrentMode(const ODModePtr& mode) { currentMode_ = mode; }
    [[nodiscard]] std::vector<std::string> channelSetNames() const;
    [[nodiscard]] std::vector<std::string> channelSetStrings() const;
    /// The set holding the bank; null (after an alert) when none does.
    ODChannelSetPtr channelSetForBank(const ODBank* bank);
    /// Index of the set holding this very bank; -1 after an alert when none does.
    std::int32_t channelSetIndexForBank(const ODBank* bank);
    void transmitModeInitialization();

    // The patch list registry.
    [[nodiscard]] const PatchListRegistry& patchLists() const { return patchLists_; }
    [[nodiscard]] std::size_t countOfPatchLists() const { return patchLists_.size(); }
    [[nodiscard]] std::vector<std::string> patchListNames() const;
    /// The list registered under the name, or null.
    [[nodiscard]] ODPatchListPtr patchListNamed(std::string_view name) const;
    /// Whether a list is registered under the name.
    [[nodiscard]] bool patchListExists(std::string_view name) const {
        return patchLists_.find(name) != nullptr;
    }
    /// The base, or the first of "base 2", "base 3", ... under which no list is registered.
    [[nodiscard]] std::string freePatchListName(const std::string& base) const;
    /// Registers the list under its name, which stays its key. When another list has the name,
    /// the added one takes a free name instead (even a shared one), so no list is lost; only
    /// while a MIDNAM file is read does a later list of one name replace an earlier one that no
    /// bank holds yet. "PatchlistUpdate" unless starting up.
    void addPatchList(const ODPatchListPtr& list);
    /// Renames the unshared list registered under oldName to newName, or to a free name beside it
    /// when newName is taken, and registers it there; nothing when none is registered under
    /// oldName, the names are equal or the list is shared (it keeps its name and its entry).
    /// "PatchlistUpdate" unless starting up.
    void renamePatchList(const std::optional<std::string>& oldName, const std::string& newName);
    /// Removes the entry (the list itself is untouched). "PatchlistUpdate" unless starting up.
    void deletePatchNameList(const std::string& name);
    /// The bank's list; a bank without one gets the registered list its patch list name names,
    /// or one of its name that no bank holds, or else a new list of that name (a free name when
    /// another bank's list has it), registered.
    ODPatchListPtr newPatchNameListForBank(const ODBankPtr& bank);
    void addTempPatchList(const ODPatchListPtr& list) { tempPatchLists_.push_back(list); }
    [[nodiscard]] const std::vector<ODPatchListPtr>& tempPatchLists() const { return tempPatchLists_; }
    void clearTempPatchLists() { tempPatchLists_.clear(); }

    // Note name lists.
    /// Appends, gives the list this device, posts "noteListUpdate" unless reading.
    void addNoteList(const ODNoteListPtr& list);
    /// Tells the list's patches to drop it (on the next turn), then removes it; posts
    /// "noteListUpdate" unless reading.
    void deleteNoteNameList(const ODNoteListPtr& list);
    ODNoteListPtr newNoteNameList();
    [[nodiscard]] ODNoteListPtr noteListWithName(const std::string& name) const;
    [[nodiscard]] bool noteListExists(const std::string& name) const {
        return noteListWithName(name) != nullptr;
    }

    /// Pairs (note list key, patch) collected by a reader; made on first use.
    ODAssociationArray& noteReferences();
    [[nodiscard]] bool hasNoteReferences() const { return noteReferences_ != nullptr; }
    void discardNoteReferences();

    // Whole-device operations.
    /// Fills a new device from the setup assistant's answers ("mfg", "model", "chSets").
    void initNewWithData(const Value& data);
    /// Manufacturer and model from "mfg" and "model"; marks the device edited.
    void setNewSynthData(const Value& data);
    [[nodiscard]] ODPatchArray findAllPatchesContaining(const std::string& text) const;
    /// Opens a patch finder on this device.
    void showFinder();
    /// Runs the consistency checker; true when the user chose to stop and fix.
    bool containsProblems();

    // References by name, bound once a reader has read the whole file.
    /// Banks take the registered lists named by their patch list names.
    void bindPatchLists();
    /// Patches take the note lists their references name (by name, or by 1-based position).
    void bindNoteLists(bool byName);
    void addNoteReference(const ODAssociation& association);

    // Consistency after reading (ODSynthConsistency.cpp).
    /// Connects modes and channel name sets (MIDNAM files only) and moves an initialization that
    /// a whole mode shares into the mode.
    void postProcessFile(bool readingXML);
    /// Turns the set names in the modes' slots into channel name sets; makes the missing sets
    /// and modes, with alerts.
    void connectModesToChSets();

    [[nodiscard]] ODReusableIndex& modeSeqNum() { return modeSeqNum_; }
    [[nodiscard]] ODReusableIndex& cSetSeqNum() { return cSetSeqNum_; }

    /// The history of the device's edits: the Edit menu of every window of its document. After
    /// an undo or redo the bank list is rebuilt, open patch list windows reload and "UndoApplied"
    /// is posted with the device.
    [[nodiscard]] undo::UndoHistory& undoHistory() const { return *undoHistory_; }

    // What the MIDI layer asks of a device.
    [[nodiscard]] std::string deviceModelName() const override { return model_; }
    [[nodiscard]] SynthPrefs& devicePrefs() override { return *prefs_; }
    [[nodiscard]] MidiDeviceDocument* deviceDocument() const override { return document_; }
    [[nodiscard]] std::uint8_t deviceSysexID() const override { return sysexID(); }

private:
    friend struct ModelUndo;
    friend struct ModelUndoStates;
    void undoApplied();
    std::string manufacturer_;
    std::string model_;
    std::vector<std::string> models_;
    std::string freeMIDIHeader_;
    std::unique_ptr<SynthPrefs> prefs_;
    std::vector<ODModePtr> modes_;
    std::vector<ODChannelSetPtr> channelSets_;
    PatchListRegistry patchLists_;
    std::vector<ODPatchListPtr> tempPatchLists_;
    std::vector<ODNoteListPtr> noteLists_;
    std::vector<ODControllerListPtr> controllerLists_;
    ODBankArray allBanks_;
    ODReusableIndex modeSeqNum_;
    ODReusableIndex cSetSeqNum_;
    MidiDeviceDocument* document_ = nullptr;
    DeviceTabPort* gui_ = nullptr;
    std::weak_ptr<PatchFinderWindowPort> fwc_;
    std::unique_ptr<ODAssociationArray> noteReferences_;
    std::int32_t midnamFlavor_ = 2;
    bool reading_ = false;
    bool openWindow_ = false;
    bool multiModel_ = false;
    bool startingUp_ = true;
    std::uint8_t cnfgID_ = 255;
    std::uint8_t defaultID_ = 0;
    std::uint8_t idBase_ = 0;
    std::int32_t userSysexID_ = 0;
    std::weak_ptr<ODChannelSet> currentChannelSet_;
    std::weak_ptr<ODMode> currentMode_;
    std::unique_ptr<undo::UndoHistory> undoHistory_;
};

} // namespace ondrelle
