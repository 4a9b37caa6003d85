/*
 * Checks which bytes reach a virtual MIDI destination when blocks, patches, notes and note lists
 * are transmitted. The shared fixture selects the virtual backend, routes a device to the
 * destination and resets the channel to 0; the per-thread channel then supplies the low four bits
 * of the channel messages' status bytes. Deliveries pile up in the studio until cleared, and those
 * scheduled for later appear after the test clock has advanced and deliverDue has run again.
 */
#include "FakeMidiDevice.h"
#include "TestEnvironment.h"
#include "midi/GlobalPrefs.h"
#include "midi/RMIDI.h"
#include "midi/RMIDIMsg.h"
#include "midi/SynthPrefs.h"
#include "midi/virtual/VirtualMidiStudio.h"
#include "model/Cmsg.h"
#include "model/MIDIBlock.h"
#include "model/Note.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "model/Pmsg.h"

#include <gtest/gtest.h>

namespace ondrelle {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// A device routed to the virtual destination "Synth" and made the active device.
class Transmit : public testing::Test {
protected:
    Transmit() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        // The destination must exist before the lookup below, since at(0) needs at least one entry
        // in the list.
        studio().addDestination("Synth");
        auto dest = ctx.context().instance<RMIDI>().destinations().at(0);
        dest->useOutPort("synth");
        device.devicePrefs().setSynthPort(dest);
        Context::current().instance<GlobalPrefs>().setActiveSynth(&device);
        ctx.context().instance<RMIDIThreadState>().setChannel(0);
    }
    VirtualMidiStudio& studio() { return ctx.context().instance<VirtualMidiStudio>(); }
    // Returns everything delivered so far, not just what is new since the last call, so a test
    // that transmits in rounds has to clear the deliveries in between.
    std::vector<Bytes> sent() {
        studio().deliverDue();
        std::vector<Bytes> out;
        for (const auto& d : studio().delivered("Synth"))
            out.push_back(d.bytes);
        return out;
    }

    fakes::TestContext ctx;
    fakes::FakeMidiDevice device{"X1"};
};

TEST_F(Transmit, BlockSendsItsRecordsInOrderSkippingUnsetOnes) {
    MIDIBlock block;
    // The pair in parentheses is a controller and its value, the bracketed number a program: on
    // channel 2 they become B2 07 64 and C2 05. The SysEx carries no channel.
    block.setGUI("<F0 7E 7F 09 01 F7> (7,100) [5]");
    block.addMsg(std::make_shared<Cmsg>()); // created empty: not sent
    block.addMsg(std::make_shared<Pmsg>());
    ctx.context().instance<RMIDIThreadState>().setChannel(2);
    block.transmit(device);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {0xB2, 7, 100}, {0xC2, 5}}));
}

TEST_F(Transmit, PatchSendsTheBankSelectBytesItHasThenItsProgram) {
    struct Case {
        const char* what;
        std::uint8_t msb, lsb;
        int program;
        std::vector<Bytes> expected;
    };
    // The MSB travels as controller 0 and the LSB as controller 32, both ahead of the program
    // change. An unset byte drops its own message, while program 0 is a real value and is still
    // sent.
    const Case cases[] = {
        {"both bank bytes", 1, 2, 3, {{0xB1, 0, 1}, {0xB1, 32, 2}, {0xC1, 3}}},
        {"MSB only", 5, ODBankSelect::kUnset, 0, {{0xB1, 0, 5}, {0xC1, 0}}},
        {"LSB only", ODBankSelect::kUnset, 9, 127, {{0xB1, 32, 9}, {0xC1, 127}}},
        {"no bank select", ODBankSelect::kUnset, ODBankSelect::kUnset, 10, {{0xC1, 10}}},
    };
    ctx.context().instance<RMIDIThreadState>().setChannel(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        studio().clearDeliveries();
        auto patch = ODPatch::create();
        patch->setBankSelect(ODBankSelect(c.msb, c.lsb));
        patch->setPatchNum(c.program);
        patch->sendPatchChange(device);
        EXPECT_EQ(sent(), c.expected);
    }
}

TEST_F(Transmit, NothingGoesOutWhileMIDIIsOffOrWithoutASynthPort) {
    MIDIBlock block;
    block.setGUI("[5] (0,3) <F0 F7>");
    ctx.settings().setBool("OD_midiOn", false);
    block.transmit(device);
    // Each message is also sent directly, so the switch has to hold without the block's help.
    for (const auto& m : block.messages())
        m->transmit(device);
    EXPECT_TRUE(sent().empty());

    // MIDI is switched on again so that the missing port alone accounts for the silence.
    ctx.settings().setBool("OD_midiOn", true);
    device.devicePrefs().setSynthPort(nullptr);
    block.transmit(device);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Transmit, LongSysExGoesOutWhole) {
    std::string text = "<F0 7D";
    for (int i = 0; i < 400; ++i)
        text += " 11";
    text += " F7>";
    MIDIBlock block;
    block.setGUI(text);
    block.transmit(device);
    // The pieces are joined before counting, so the test holds however many packets carry the
    // message: F0, 7D, 400 data bytes and F7 make 403.
    Bytes all;
    for (const auto& p : sent())
        all.insert(all.end(), p.begin(), p.end());
    ASSERT_EQ(all.size(), 403u);
    EXPECT_EQ(all.front(), 0xF0);
    EXPECT_EQ(all.back(), 0xF7);
}

TEST_F(Transmit, NoteSendsNoteOnAndTheNoteOffTenMillisecondsLater) {
    // A fixed start time makes the note off's stamp exact: 1,000,000,000 + 10,000,000 ns =
    // 1,010,000,000.
    ctx.clock().set(1'000'000'000);
    Note(38, "Snare").sendNoteMIDI(device);
    studio().deliverDue();
    ASSERT_EQ(studio().delivered("Synth").size(), 1u);
    EXPECT_EQ(studio().delivered("Synth")[0].bytes, (Bytes{0x90, 38, 127}));
    ctx.clock().advanceNanos(10'000'000);
    studio().deliverDue();
    const auto& got = studio().delivered("Synth");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].bytes, (Bytes{0x80, 38, 0}));
    EXPECT_EQ(got[1].timeStamp, 1'010'000'000u);
}

TEST_F(Transmit, NoteListMakesItsPatchesSendTheirPatchChangeOnTheNextTurn) {
    // The patches send to the list's device.
    ODSynth synth(&ctx.context());
    synth.prefs().setSynthPort(device.devicePrefs().synthPort());
    auto list = std::make_shared<ODNoteList>("Kit");
    synth.addNoteList(list);
    auto patch = ODPatch::create();
    patch->setBankSelect(ODBankSelect(1, 5));
    patch->setPatchNum(3);
    patch->setNoteList(list);
    ctx.context().instance<RMIDIThreadState>().setChannel(9);
    list->transmit();
    // Nothing may arrive before the loop turns; transmit() on the list only arranges the sending.
    EXPECT_TRUE(sent().empty());
    ctx.loop().turn();
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xB9, 0, 1}, {0xB9, 32, 5}, {0xC9, 3}}));
}

} // namespace
} // namespace ondrelle
