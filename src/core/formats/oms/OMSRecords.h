#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

class OMSParser;

/// A name-list record: read so that the mode records after it can be reached.
struct OMSNCList {
    std::uint16_t size = 0;
    std::uint32_t listID = 0;
    std::uint8_t listType = 0;
    std::uint16_t version = 0;
    std::vector<std::string> names;

    [[nodiscard]] static OMSNCList read(OMSParser& parser);
};

/// One patch of a mode record.
struct OMSPatch {
    static constexpr std::uint16_t kUnset = 0xFFFF;
    std::uint16_t patchID = 0;
    std::uint16_t gmEquiv = 0;
    std::uint16_t bs0 = kUnset;
    std::uint16_t bs32 = kUnset;
    std::uint8_t num = 0;
    std::string name;
    std::string numStr;
    /// The hexadecimal text of the bank select values and repeated program change statuses read:
    /// patches with equal keys belong to one bank.
    std::string bankKeyStr;
    std::vector<std::uint32_t> noteNames;
    std::vector<std::uint32_t> controlNames;

    [[nodiscard]] const std::string& keyStr() const { return bankKeyStr; }
    [[nodiscard]] static OMSPatch read(OMSParser& parser);
};

/// A bank made from consecutive patches of one key.
class OMSBank {
public:
    [[nodiscard]] const std::string& name() const { return name_; }
    /// Only the first name given is kept.
    void setName(const std::string& name) {
        if (!named_) name_ = name, named_ = true;
    }
    std::uint16_t bs0 = OMSPatch::kUnset;
    std::uint16_t bs32 = OMSPatch::kUnset;
    std::vector<OMSPatch> patches;

private:
    std::string name_;
    bool named_ = false;
};

/// A mode record: its name, the channels it is on, its patches and the banks made from them.
struct OMSMode {
    std::string name;
    std::vector<std::uint32_t> noteNames;
    std::vector<std::uint32_t> controlNames;
    /// Indexed 1 to 16.
    std::array<bool, 17> channels{};
    std::vector<OMSPatch> patches;
    std::vector<OMSBank> banks;

    [[nodiscard]] static OMSMode read(OMSParser& parser);
    /// Groups the patches into banks: a bank begins wherever the key changes.
    void makeBanks();
};

} // namespace ondrelle
