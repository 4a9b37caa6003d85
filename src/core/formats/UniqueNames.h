#pragma once
// One way to make names unique, for the readers (banks, lists) and the writers (sections, files).
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ondrelle {

class ODSynth;

namespace formats {

/// Names made unique: the name itself while it is free, else the name followed by " 2", " 3" and
/// so on. A name is taken once this object gave it out, or when `takenElsewhere` says so (the
/// lists of a device). Each name's numbering goes on where it got to, so many names of one kind
/// are given out in linear time.
class UniqueNames {
public:
    using Taken = std::function<bool(const std::string&)>;
    /// Whether this object remembers the names it gave out, or leaves that to `takenElsewhere`
    /// (for a caller that makes each name taken there before it asks for the next, and where a
    /// name once taken stays taken: a reader that registers every list under the name it was
    /// given and removes none).
    enum class Given { Remembered, SeenElsewhere };
    UniqueNames() = default;
    explicit UniqueNames(Taken takenElsewhere, Given given = Given::Remembered)
        : elsewhere_(std::move(takenElsewhere))
        , remember_(given == Given::Remembered || !elsewhere_) {}

    [[nodiscard]] std::string take(const std::string& name);

private:
    [[nodiscard]] bool taken(const std::string& name) const;

    Taken elsewhere_;
    bool remember_ = true;
    std::unordered_set<std::string> given_;
    std::unordered_map<std::string, int> next_;
};

/// Names free among the patch lists of the device (two banks of one name in a file must never
/// share a registry entry, or the first one's patches are lost).
[[nodiscard]] UniqueNames freePatchListNames(const ODSynth& synth,
                                             UniqueNames::Given given = UniqueNames::Given::Remembered);
/// Names free among the banks and the patch lists of the device.
[[nodiscard]] UniqueNames freeBankNames(const ODSynth& synth);
/// Names free among the note name lists of the device.
[[nodiscard]] UniqueNames freeNoteListNames(const ODSynth& synth);

} // namespace formats
} // namespace ondrelle
