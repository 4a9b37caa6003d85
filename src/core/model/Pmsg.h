#pragma once
#include "model/MIDIMessage.h"

#include <memory>

namespace ondrelle {

/// A program change record.
class Pmsg final : public MIDIMessage {
public:
    /// Program number -1 (not set) until given one.
    explicit Pmsg(std::int32_t num = -1)
        : num_(midimsg::checkedDataValue(num)) {}
    [[nodiscard]] static std::shared_ptr<Pmsg> newProg(std::int32_t n) { return std::make_shared<Pmsg>(n); }

    [[nodiscard]] std::int32_t num() const { return num_; }
    /// Kept to 0-127; -1 means not set.
    void setNum(std::int32_t n) { num_ = midimsg::checkedDataValue(n); }

    /// Reads "[n]" from the text at its "[".
    midimsg::ReadResult readGUI(std::string_view text);
    /// Reads the FreeMIDI form "C0 pp" from the text at its "C"; 5 characters, 0 when the text
    /// ends first.
    std::size_t readFreeMIDI(std::string_view text);

    void transmit(MidiDevice& dest) const override;
    [[nodiscard]] std::string msgGUI() const override;
    [[nodiscard]] std::string msgFreeMIDI() const override;
    [[nodiscard]] int msgKind() const override { return Program; }

private:
    std::int32_t num_;
};

} // namespace ondrelle
