#pragma once
#include "model/MIDIMessage.h"

#include <memory>
#include <vector>

namespace ondrelle {

/// A system-exclusive record. Without a device ID (`offset` -1) the whole message is `sx1`; with
/// one, `sx1` holds the bytes before the ID byte and `sx2` those after it, and `offset` is the
/// number written after the ID word (0 when none). Bytes are hexadecimal pairs separated by
/// single spaces.
class SXmsg final : public MIDIMessage {
public:
    SXmsg() = default;
    /// A message without device ID.
    explicit SXmsg(std::string_view bytes) { setSX1(bytes); }
    /// A message with the device ID between `before` and `after`.
    SXmsg(std::string_view before, std::int32_t offset, std::string_view after);

    [[nodiscard]] const std::string& sx1() const { return sx1_; }
    [[nodiscard]] const std::string& sx2() const { return sx2_; }
    [[nodiscard]] std::int32_t offset() const { return offset_; }
    [[nodiscard]] bool hasDeviceID() const { return offset_ != -1; }
    /// Store the text cleaned (leading blanks dropped, runs of blanks made one, control
    /// characters inside words dropped).
    void setSX1(std::string_view text);
    void setSX2(std::string_view text);
    /// -1 removes the device-ID position; other negative values count as 0.
    void setOffset(std::int32_t offset) { offset_ = offset < -1 ? 0 : offset; }

    /// Reads "<...F7>" from the text at its "<".
    midimsg::ReadResult readGUI(std::string_view text);
    /// Reads the message body (the text form without its "<", or the FreeMIDI form): everything
    /// through the first F7, with an ID word (id, id+05) marking the device-ID position. Returns
    /// the characters used, 0 when there is no F7. Any length is accepted.
    std::size_t readBody(std::string_view text);
    /// Reads the FreeMIDI form from the text at its "F0" (the body without brackets).
    std::size_t readFreeMIDI(std::string_view text) { return readBody(text); }

    /// The bytes to send, with `deviceID` at the device-ID position.
    [[nodiscard]] std::vector<std::uint8_t> hexBytes(std::uint8_t deviceID) const;
    /// Sends the bytes with the device's system-exclusive ID.
    void transmit(MidiDevice& dest) const override;
    [[nodiscard]] std::string msgGUI() const override;
    [[nodiscard]] std::string msgFreeMIDI() const override;
    [[nodiscard]] int msgKind() const override { return SysEx; }

private:
    std::string sx1_;
    std::string sx2_;
    std::int32_t offset_ = -1;
};

} // namespace ondrelle
