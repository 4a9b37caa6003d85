#pragma once
#include "TestEnvironment.h"
#include "midi/RMIDI.h"
#include "midi/virtual/VirtualMidiStudio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ondrelle::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::span<const std::uint8_t> s) {
    return Bytes(s.begin(), s.end());
}

/// A fresh context on the virtual backend; endpoints are added to `studio()` before `midi()`
/// is first asked for, or followed by `settle()` to let the setup change arrive.
class VirtualMidiTest : public ::testing::Test {
protected:
    VirtualMidiTest() { ctx.settings().setOverride("OD_midiBackend", Value("virtual")); }
    VirtualMidiStudio& studio() { return ctx.context().instance<VirtualMidiStudio>(); }
    RMIDI& midi() { return ctx.context().instance<RMIDI>(); }
    void settle() { ctx.loop().drain(); }
    fakes::TestContext ctx;
};

} // namespace ondrelle::test
