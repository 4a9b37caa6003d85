#pragma once
#include <any>
#include <map>
#include <string>
#include <string_view>

namespace ondrelle {

class Context;
class ODSynth;

/// The record of the drag or copy in progress, shared by every window of the process. Drag
/// sources fill it afresh; drop targets store "destSynth" (an ODSynth*) before copying, and the
/// model's copy operations register what they copy with that device.
///
/// Keys in use: "kind" ("PatchType", "PatchBankType", "NoteListType", "NoteType"), "rows",
/// "sender", "patchData", "noteData", "sourceSynth", "destSynth", "optionDrag", "sourceTV",
/// "sourceBank", "sourceBanks", "single", "lastWindow". A device being destroyed is taken out of
/// the record so a later copy never reaches it.
class ODDragDictionary {
public:
    using Dict = std::map<std::string, std::any, std::less<>>;

    explicit ODDragDictionary(Context&) {}
    [[nodiscard]] static ODDragDictionary& sharedInstance();

    Dict& dd() { return dd_; }
    [[nodiscard]] const Dict& dd() const { return dd_; }
    /// Empties the record.
    void reset() { dd_.clear(); }
    void startup() { dd_.clear(); }

    void set(std::string_view key, std::any value) {
        dd_.insert_or_assign(std::string(key), std::move(value));
    }
    void remove(std::string_view key);
    [[nodiscard]] bool contains(std::string_view key) const { return dd_.find(key) != dd_.end(); }
    /// The value under `key` when it holds a T, else nullptr.
    template <class T> [[nodiscard]] const T* get(std::string_view key) const {
        auto it = dd_.find(key);
        return it == dd_.end() ? nullptr : std::any_cast<T>(&it->second);
    }

    /// The current context's "destSynth", or nullptr (also without a context).
    [[nodiscard]] static ODSynth* currentDestSynth();
    /// The device under "destSynth", or nullptr.
    [[nodiscard]] ODSynth* destSynth() const;
    void setDestSynth(ODSynth* synth) { set("destSynth", synth); }
    /// Removes every entry that names this device.
    void forgetSynth(const ODSynth* synth);

private:
    Dict dd_;
};

} // namespace ondrelle
