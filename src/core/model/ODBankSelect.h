#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrelle {

class MidiDevice;

/// A bank select value pair: controller 0 (MSB) and controller 32 (LSB), each 0 to 127 or 255
/// when not set. The key is MSB * 256 + LSB; 65535 means neither is set.
class ODBankSelect {
public:
    static constexpr std::uint8_t kUnset = 255;
    static constexpr std::int32_t kNoKey = 65535;

    ODBankSelect() = default;
    ODBankSelect(std::uint8_t bs0, std::uint8_t bs32)
        : bs0_(bs0)
        , bs32_(bs32) {}
    /// A new bank select with neither value set.
    [[nodiscard]] static ODBankSelect bankSelect() { return {}; }

    void setNone() { bs0_ = bs32_ = kUnset; }
    /// Controller 0 sets the MSB, 32 the LSB (low 8 bits of the value); others are ignored.
    void setBankSelectFromInt(int controller, int value);
    /// "-" means not set; other text gives its leading integer (0 without one).
    void setBankSelectFromString(int controller, std::string_view text);
    void setBankSelect(const ODBankSelect& other) { *this = other; }
    /// MSB = key / 256 (low 8 bits), LSB = key % 256.
    void setKey(std::int32_t key);

    [[nodiscard]] std::uint8_t bs0() const { return bs0_; }
    [[nodiscard]] std::uint8_t bs32() const { return bs32_; }
    /// The value of controller 0 or 32; 255 for any other controller.
    [[nodiscard]] unsigned bankSelect(int controller) const;
    [[nodiscard]] bool bankSelectIsSet(int controller) const { return bankSelect(controller) != kUnset; }
    /// Either value set.
    [[nodiscard]] bool assigned() const { return bs0_ != kUnset || bs32_ != kUnset; }
    [[nodiscard]] std::int32_t bankSelectKey() const { return std::int32_t(bs0_) * 256 + bs32_; }
    [[nodiscard]] std::string key() const { return std::to_string(bankSelectKey()); }
    /// "-" for a value not set or another controller, else the value in decimal.
    [[nodiscard]] std::string bankSelectString(int controller) const;
    [[nodiscard]] bool equals(const ODBankSelect& o) const { return bankSelectKey() == o.bankSelectKey(); }
    [[nodiscard]] bool isEqualTo(const ODBankSelect& o) const { return equals(o); }
    bool operator==(const ODBankSelect& o) const { return equals(o); }
    /// "BS0: %d BS32: %d\r" with the raw values.
    [[nodiscard]] std::string description() const;
    /// The MIDNAM control change element of one controller, or nothing when that value is not set.
    [[nodiscard]] std::optional<std::string> xmlBankSelectMsg(int controller) const;
    /// Sends controller 0 then controller 32 (only the values that are set) to the device's synth
    /// port, when MIDI output is on.
    void transmit(MidiDevice& dest) const;
    /// The Sibelius sound set form: the MSB when set, "/", the LSB when set, "/" (0/1/, //, 2//).
    [[nodiscard]] std::string sibeliusString() const;

private:
    std::uint8_t bs0_ = kUnset;
    std::uint8_t bs32_ = kUnset;
};

} // namespace ondrelle
