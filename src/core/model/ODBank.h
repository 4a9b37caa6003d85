#pragma once
#include "model/ModelTypes.h"
#include "model/ModelUndo.h"
#include "model/ODBankSelect.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace ondrelle {

class MidiDevice;
namespace formats::freemidi {
class Reader;
}

/// A patch bank: a named group of patches selected with one bank select (optionally after
/// initialization messages). The patches live in a patch name list that several banks may share.
/// Banks are always held by shared_ptr (their list refers back to them weakly).
class ODBank : public std::enable_shared_from_this<ODBank> {
public:
    ODBank();
    [[nodiscard]] static ODBankPtr create() {
        auto made = std::make_shared<ODBank>();
        ModelUndo::created(made.get());
        return made;
    }
    ~ODBank();
    ODBank(const ODBank&) = delete;
    ODBank& operator=(const ODBank&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    /// Renames the bank; an unshared list is renamed with it (through the registry holding the
    /// list: the bank's own device's).
    void setName(const std::string& name);
    /// The name of the named list the bank uses, or nothing.
    [[nodiscard]] const std::optional<std::string>& patchListName() const { return patchListName_; }
    /// Ignores an equal value; marks the device edited; logs the change.
    void setPatchListName(const std::optional<std::string>& name);

    [[nodiscard]] const ODPatchListPtr& patchList() const { return patchList_; }
    /// Keeps both sides in step: the old list drops the bank, the new one takes it; a user bank
    /// records the list's name. Marks the device edited.
    void setPatchList(const ODPatchListPtr& list);
    /// The bank's list (made through its device's registry when it has none) takes exactly these
    /// patches. Marks the device edited.
    void setPatches(const ODPatchArray& patches);
    /// The list's patches; empty without a list.
    [[nodiscard]] const ODPatchArray& patches() const;
    [[nodiscard]] std::unordered_map<std::string, ODPatchPtr> patchDictionary() const;
    void deletePatchNumber(std::int32_t n);
    /// The patches, in order, whose name contains the text, ignoring case; an empty text finds none.
    [[nodiscard]] ODPatchArray patchesContaining(const std::string& text) const;
    [[nodiscard]] bool sharesPatchlist() const;
    [[nodiscard]] bool isCollection() const;
    /// Lists tell their owners they changed; a bank has nothing to do.
    void patchlistHasChanged() {}

    [[nodiscard]] MIDIBlock& midiInitialization() { return *midiInitialization_; }
    [[nodiscard]] const MIDIBlock& midiInitialization() const { return *midiInitialization_; }
    /// The block parsed from the message text form; marks the device edited.
    void setMIDIInitialization(const std::string& text);
    /// Ignores null and the bank's own block; otherwise a copy of it; marks the device edited.
    void setMidiBlock(const MIDIBlock* block);
    /// "" without messages, else the block's text form.
    [[nodiscard]] std::string sysex() const;

    [[nodiscard]] const ODBankSelect& bankSelect() const { return bankSelect_; }
    /// Ignores an equal bank select; the patches are not touched. Marks the device edited.
    void setBankSelect(const ODBankSelect& bs);
    /// Option 0: all patches take it (and the bank is no collection); 1: the patches without a
    /// bank select; 2: those with one; other: no patch. Posts "BanksUpdate" with the bank.
    void setBankSelectWithOption(const ODBankSelect& bs, int option);
    /// With MIDI output on: the initialization block, then the bank select, to the device.
    void transmit(MidiDevice& dest) const;

    /// The device whose channel name sets hold the bank (set by the set it is added to, cleared
    /// when it is taken out of the device); not owned.
    [[nodiscard]] ODSynth* synth() const { return synth_; }
    void setSynth(ODSynth* synth) { synth_ = synth; }

    [[nodiscard]] bool rom() const { return flags_ & kRom; }
    void setRom(int v) { setFlag(kRom, v); }
    [[nodiscard]] bool user() const { return flags_ & kUser; }
    void setUser(int v) { setFlag(kUser, v); }
    [[nodiscard]] bool collection() const { return flags_ & kCollectionFlag; }
    void setCollection(int v) { setFlag(kCollectionFlag, v); }
    [[nodiscard]] bool usesNamedPatchlist() const { return flags_ & kUsesNamed; }
    void setUsesNamedPatchlist(int v) { setFlag(kUsesNamed, v); }

    /// "%@ (%d patches)".
    [[nodiscard]] std::string description() const;
    /// A new bank with a deep copy of the list, registered with `dest` (the device copied into;
    /// the copied patches take their note lists from it), when given.
    [[nodiscard]] ODBankPtr copy(ODSynth* dest) const;

private:
    friend struct ModelUndo;
    friend struct ModelUndoStates;
    friend class formats::freemidi::Reader; // sets the name and bank select read, recording no edit
    enum : unsigned { kRom = 1, kUser = 2, kCollectionFlag = 4, kUsesNamed = 8 };
    void setFlag(unsigned bit, int v) {
        const unsigned flags = (v & 1) ? (flags_ | bit) : (flags_ & ~bit);
        if (flags == flags_) return;
        recordUndo(*this);
        flags_ = flags;
    }

    std::string name_ = "<NAME REQUIRED>";
    std::optional<std::string> patchListName_;
    std::unique_ptr<MIDIBlock> midiInitialization_;
    ODPatchListPtr patchList_;
    ODBankSelect bankSelect_;
    unsigned flags_ = 0;
    ODSynth* synth_ = nullptr;
};

} // namespace ondrelle
