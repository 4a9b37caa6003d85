// What the bank and device tabs send to the routed synth port.
#include "EditorTestSupport.h"
#include "editors/BankTabPresenter.h"
#include "editors/DeviceTabPresenter.h"
#include "editors/NewBankSheetPresenter.h"
#include "midi/RMIDI.h"
#include "midi/RMIDIMsg.h"
#include "midi/virtual/VirtualMidiStudio.h"

namespace ondrelle::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// The device routed to the virtual destination "Synth": mode "M" (initialization (7,100)) with
/// one set holding "Piano" (initialization [5], bank select 1/2).
class TabTransmitTest : public EditorTest {
protected:
    // The destination has to exist before the endpoint list is asked for its first entry, and its
    // port is opened before it becomes the synth's port. Channel 0 explains the status bytes the
    // tests expect: 0xB0 for control changes and 0xC0 for program changes.
    TabTransmitTest() {
        studio().addDestination("Synth");
        auto dest = ctx.context().instance<RMIDI>().destinations().at(0);
        dest->useOutPort("synth");
        dev->prefs().setSynthPort(dest);
        ctx.context().instance<RMIDIThreadState>().setChannel(0);
        mode = dev.addMode("M");
        mode->setGuiMIDIInitialization("(7,100)");
        auto set = dev.addSet(mode, "All", "1-16");
        piano = dev.addBank(set, "Piano", {patch("Grand", 1, 2, 0)}, ODBankSelect(1, 2));
        piano->setMIDIInitialization("[5]");
        ready(dev);
        (void)fakes::FakeWindowPorts::install(ctx.context());
    }
    VirtualMidiStudio& studio() { return ctx.context().instance<VirtualMidiStudio>(); }
    // Delivers what is due, copies the bytes and clears the record, so each call reports only what
    // was sent since the previous one.
    std::vector<Bytes> sent() {
        studio().deliverDue();
        std::vector<Bytes> out;
        for (const auto& d : studio().delivered("Synth"))
            out.push_back(d.bytes);
        studio().clearDeliveries();
        return out;
    }
    ODModePtr mode;
    ODBankPtr piano;
};

TEST_F(TabTransmitTest, SelectingABankSendsItsInitializationAndBankSelectOnlyWithMidiOn) {
    BankTabPresenter tab(ctx.context(), *dev);
    tab.selectRows({0});
    EXPECT_TRUE(sent().empty());
    // The row is deselected so that choosing it again counts as a new selection.
    tab.selectRows({});
    ctx.settings().setOverride("OD_midiOn", Value(true));
    tab.selectRows({0});
    // The initialization [5] goes out first, as a program change to 5, followed by bank select 1/2
    // as controller 0 with 1 and controller 32 with 2.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xC0, 5}, {0xB0, 0, 1}, {0xB0, 32, 2}}));
    tab.transmit(); // the initialization block alone
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xC0, 5}}));
}

TEST_F(TabTransmitTest, AddingABankSendsItWithMidiOn) {
    ctx.settings().setOverride("OD_midiOn", Value(true));
    BankTabPresenter tab(ctx.context(), *dev);
    answerSheet<NewBankSheetPresenter>([](NewBankSheetPresenter& s) {
        s.setNameText("Organ");
        s.setBs0Text("3");
        s.setBs32Text("4");
        return s.ok();
    });
    tab.addBank();
    // The new bank has no initialization, so the bank select 3/4 is all that is sent.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xB0, 0, 3}, {0xB0, 32, 4}}));
}

TEST_F(TabTransmitTest, DeviceTabTransmitSendsTheModesInitialization) {
    ctx.settings().setOverride("OD_midiOn", Value(true));
    DeviceTabPresenter tab(ctx.context(), *dev);
    tab.layoutLoaded();
    tab.transmit();
    // The mode's (7,100) becomes controller 7 with value 100; the initialization of "Piano" takes
    // no part.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xB0, 7, 100}}));
}

} // namespace
} // namespace ondrelle::test
