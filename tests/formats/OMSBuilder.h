#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ondrelle::test {

/// Writes the bytes of an OMS name document field by field (big-endian numbers).
struct OMSBuilder {
    std::string bytes;

    OMSBuilder& u8(int v) {
        bytes += static_cast<char>(v & 0xFF);
        return *this;
    }
    OMSBuilder& u16(int v) { return u8(v >> 8).u8(v); }
    OMSBuilder& u32(std::uint32_t v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    OMSBuilder& pstr(const std::string& s) {
        u8(int(s.size()));
        bytes += s;
        return *this;
    }
    /// Header, one name-list record holding `listNames`, the channel map and the mode count.
    OMSBuilder& header(const std::vector<int>& channelMap, int modeCount,
                       const std::vector<std::string>& listNames = {"Kick"}) {
        u32(0x6F6D4E50).u16(1).u16(1);
        u16(0).u32(7).u8(0);
        bytes.append(8, '\0');
        u16(1).u16(int(listNames.size()));
        for (const auto& n : listNames)
            pstr(n);
        for (int c = 0; c < 16; ++c)
            u8(c < int(channelMap.size()) ? channelMap[std::size_t(c)] : 0);
        return u16(0).u16(modeCount);
    }
    /// A mode record's fixed part; `patchBytes` is the patch area (its size is counted from the
    /// format field).
    OMSBuilder& mode(const std::string& name, int format, int count, const std::string& patchBytes) {
        std::string field(32, '\0');
        field[0] = static_cast<char>(name.size());
        field.replace(1, name.size(), name);
        bytes += field;
        bytes.append(8, '\0');
        u32(std::uint32_t(patchBytes.size() + 4)).u16(format).u16(count);
        bytes += patchBytes;
        // One name-list assignment for the whole mode, then the end.
        return u8(0).u16(0xFFFF).u32(7).u8(255);
    }
    /// A patch in the simple form.
    static std::string simplePatch(int msb, int lsb, int program, const std::string& name,
                                   const std::string& num) {
        OMSBuilder b;
        b.u16(1).u16(0).u8(255).u8(msb).u8(lsb).u8(program).pstr(name).pstr(num);
        return b.bytes;
    }
    /// A patch as a command list: bytes of commands with the delay and end bytes already in.
    static std::string commandPatch(const std::vector<int>& commands, const std::string& name,
                                    const std::string& num) {
        OMSBuilder b;
        b.u16(1).u16(0);
        for (int c : commands)
            b.u8(c);
        b.pstr(name).pstr(num);
        return b.bytes;
    }
};

} // namespace ondrelle::test
