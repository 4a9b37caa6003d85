/*
 * Decodes the records of an OMS name document from a parser that only moves forward, so the fields
 * must be read in exactly this order. A mode record holds its patches, then entries that attach
 * name list IDs to the whole mode or to one patch. While a patch is read, its bank select values
 * are also gathered as a text key, and makeBanks(), a separate step after reading, compares those
 * keys to group patches. Loops test the parser's exhausted flag, so truncated data ends them
 * early.
 */
#include "formats/oms/OMSRecords.h"

#include "formats/oms/OMSParser.h"

#include <cstdio>

namespace ondrelle {

namespace {
void appendHex(std::string& key, unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFFu);
    key += buf;
}
} // namespace

OMSNCList OMSNCList::read(OMSParser& parser) {
    OMSNCList list;
    list.size = parser.read2();
    list.listID = parser.read4();
    list.listType = parser.byte();
    parser.skip(8);
    list.version = parser.read2();
    // The count is signed: 0xFFFF becomes -1 and the loop reads nothing.
    const auto count = static_cast<std::int16_t>(parser.read2());
    for (int i = 0; i < count && !parser.exhausted(); ++i) {
        std::string name = parser.pString();
        if (!name.empty()) list.names.push_back(std::move(name));
    }
    return list;
}

OMSPatch OMSPatch::read(OMSParser& parser) {
    OMSPatch p;
    p.patchID = parser.read2();
    p.gmEquiv = parser.read2();
    std::uint8_t b = parser.byte();
    // 255 marks the fixed form of MSB, LSB and program: 255 0 5 12 gives bs0 0, bs32 5, num 12 and
    // the key "0005". A 255 in place of either select leaves it unset and out of the key.
    if (b == 255) {
        const std::uint8_t msb = parser.byte();
        const std::uint8_t lsb = parser.byte();
        p.num = parser.byte();
        if (msb != 255) {
            p.bs0 = msb;
            appendHex(p.bankKeyStr, msb);
        }
        if (lsb != 255) {
            p.bs32 = lsb;
            appendHex(p.bankKeyStr, lsb);
        }
    } else {
        int programChanges = 0;
        // Each command, then a byte that ends the list (255) or is a delay before the next one.
        while (!parser.exhausted()) {
            const std::uint8_t status = b;
            if (status >= 0xC0 && status <= 0xDF) {
                p.num = parser.byte();
                // Each program change sets num, but only from the second on does its status join
                // the key.
                if (++programChanges >= 2) appendHex(p.bankKeyStr, status);
            } else if (status >= 0xB0 && status <= 0xBF) {
                const std::uint8_t controller = parser.byte();
                const std::uint8_t value = parser.byte();
                if (controller == 0)
                    p.bs0 = value;
                else
                    p.bs32 = value;
                appendHex(p.bankKeyStr, value);
            }
            if (parser.byte() == 255 || parser.exhausted()) break;
            b = parser.byte();
        }
    }
    p.name = parser.pString();
    p.numStr = parser.pString();
    return p;
}

OMSMode OMSMode::read(OMSParser& parser) {
    OMSMode mode;
    const std::string field = parser.copyInto(32);
    if (!field.empty()) {
        const std::size_t len = std::min<std::size_t>(static_cast<std::uint8_t>(field[0]), 31);
        mode.name = formats::oms::decodeName(field.substr(1, std::min(len, field.size() - 1)));
    }
    parser.skip(8);
    const std::uint32_t size = parser.read4();
    const std::uint16_t format = parser.read2();
    const auto count = static_cast<std::int16_t>(parser.read2());
    const std::size_t areaStart = parser.position();
    if (format == 1) {
        for (int i = 0; i < count && !parser.exhausted(); ++i)
            mode.patches.push_back(OMSPatch::read(parser));
    } else if (format == 256) {
        // The size also counts the 4 bytes of format and count already read: with areaStart 100
        // and size 24 the patches end at 120. The loop condition refuses a size below 4, for which
        // this end would lie before the area.
        const std::size_t end = areaStart + std::size_t(size) - 4;
        while (parser.position() < end && !parser.exhausted() && size >= 4)
            mode.patches.push_back(OMSPatch::read(parser));
    }
    while (!parser.exhausted()) {
        const std::uint8_t kind = parser.byte();
        if (kind == 255 || parser.exhausted()) break;
        const std::uint16_t index = parser.read2();
        const std::uint32_t listID = parser.read4();
        if (parser.exhausted()) break;
        const bool whole = index == 0xFFFF;
        auto* target = whole ? &mode.noteNames : nullptr;
        if (whole) {
            target = kind == 0 ? &mode.noteNames : &mode.controlNames;
        } else if (index < mode.patches.size()) {
            // An index past the patches leaves target null, so the entry is consumed but dropped.
            auto& patch = mode.patches[index];
            target = kind == 0 ? &patch.noteNames : &patch.controlNames;
        }
        if (target) target->push_back(listID);
    }
    return mode;
}

void OMSMode::makeBanks() {
    banks.clear();
    const std::string* lastKey = nullptr;
    for (const auto& patch : patches) {
        // Only neighbours are compared: keys 0001, 0001, 0002, 0001 give three banks. lastKey
        // points into patches, which must not change during the loop.
        if (!lastKey || patch.keyStr() != *lastKey) {
            OMSBank bank;
            bank.setName(name + " " + std::to_string(banks.size() + 1));
            bank.bs0 = patch.bs0;
            bank.bs32 = patch.bs32;
            banks.push_back(std::move(bank));
            lastKey = &patch.keyStr();
        }
        banks.back().patches.push_back(patch);
    }
}

} // namespace ondrelle
