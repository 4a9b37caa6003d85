#pragma once
// Builders and readers of model objects that the test programs share.
#include "FakeMidiDevice.h"
#include "model/ODBankSelect.h"
#include "model/ODPatch.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ondrelle::test {

/// A patch with name, bank select (MSB/LSB, 255 for not set) and program number.
inline ODPatchPtr patch(const std::string& name, int msb, int lsb, int program) {
    auto p = ODPatch::create();
    p->setName(name);
    p->setBankSelect(ODBankSelect(std::uint8_t(msb), std::uint8_t(lsb)));
    p->setPatchNum(program);
    return p;
}

inline std::vector<std::string> namesOf(const ODPatchArray& patches) {
    std::vector<std::string> out;
    for (const auto& p : patches)
        out.emplace_back(p->name());
    return out;
}

/// How many times the document was marked edited; resets its record.
inline std::size_t takeEdits(fakes::FakeMidiDocument& document) {
    std::size_t n = 0;
    for (bool d : document.dirtyCalls)
        n += d ? 1 : 0;
    document.dirtyCalls.clear();
    return n;
}

} // namespace ondrelle::test
