#pragma once
#include "model/MIDIMessage.h"

#include <memory>

namespace ondrelle {

/// A control change record.
class Cmsg final : public MIDIMessage {
public:
    /// Controller and value -1 (not set) until given.
    Cmsg() = default;
    /// `initCtl:value:`.
    Cmsg(std::int32_t controller, std::int32_t value)
        : num_(midimsg::checkedDataValue(controller))
        , value_(midimsg::checkedDataValue(value)) {}
    [[nodiscard]] static std::shared_ptr<Cmsg> newCtlValue(std::int32_t controller, std::int32_t value) {
        return std::make_shared<Cmsg>(controller, value);
    }

    [[nodiscard]] std::int32_t num() const { return num_; }
    [[nodiscard]] std::int32_t val() const { return value_; }
    /// Both kept to 0-127; -1 means not set.
    void setNum(std::int32_t n) { num_ = midimsg::checkedDataValue(n); }
    void setVal(std::int32_t v) { value_ = midimsg::checkedDataValue(v); }
    [[nodiscard]] bool isValid() const { return value_ >= 0; }

    /// Reads "(controller,value)" from the text at its "(".
    midimsg::ReadResult readGUI(std::string_view text);
    /// Reads the FreeMIDI form "B0 cc vv" from the text at its "B"; 8 characters, 0 when the text
    /// ends first.
    std::size_t readFreeMIDI(std::string_view text);

    void transmit(MidiDevice& dest) const override;
    [[nodiscard]] std::string msgGUI() const override;
    [[nodiscard]] std::string msgFreeMIDI() const override;
    [[nodiscard]] int msgKind() const override { return Control; }

private:
    std::int32_t num_ = -1;
    std::int32_t value_ = -1;
};

} // namespace ondrelle
