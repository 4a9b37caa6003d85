/*
 * Checks what happens when the MIDI backend named in the settings cannot be opened. The first test
 * goes through a table of settings, makes RMIDI anew for each, and expects the virtual backend, a
 * valid output port, a log line where one is due and no alert. The second calls the backends' open
 * functions directly and compares the reasons they give.
 */
#include "MidiTestSupport.h"
#include "midi/alsa/AlsaMidiBackend.h"
#include "midi/jack/JackMidiBackend.h"
#include "util/Log.h"

#include <chrono>

using namespace ondrelle;

namespace {

class BackendChoice : public test::VirtualMidiTest {};

TEST_F(BackendChoice, ANamedBackendThatCannotOpenFallsBackToVirtualQuietlyAndQuickly) {
    struct Case {
        const char* setting;
        bool expectLog;
        const char* logStart;
    };
    const bool haveSeq = alsaSequencerPresent();
    const Case cases[] = {
        {"virtual", false, "MIDI backend"},
        {"jack", true, "MIDI backend jack is not available"},
        {"bogus", true, "Unknown MIDI backend \"bogus\""},
        {"alsa", !haveSeq, "MIDI backend alsa is not available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        if (std::string(c.setting) == "alsa" && haveSeq) continue; // the live ALSA test covers it
        // The backend is chosen when RMIDI is created, so the old instance must go before the new
        // setting can count.
        ctx.context().destroy<RMIDI>();
        ctx.settings().setOverride("OD_midiBackend", Value(c.setting));
        LogCapture log;
        const auto t0 = std::chrono::steady_clock::now();
        RMIDI& m = midi();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)); // never hangs on a server
        EXPECT_EQ(m.clientRef(), "virtual");
        bool found = false;
        for (const auto& l : log.lines())
            found = found || l.rfind(c.logStart, 0) == 0;
        EXPECT_EQ(found, c.expectLog);
        EXPECT_TRUE(m.portOut("synth").isValid());
        EXPECT_TRUE(ctx.ui().alerts.empty());
    }
}

TEST(BackendOpen, ReportWhyTheyCannotOpen) {
    fakes::TestContext ctx;
    std::string why;
    if (!alsaSequencerPresent()) {
        EXPECT_FALSE(openAlsaMidiBackend(ctx.context(), "t", &why));
        EXPECT_EQ(why, "no ALSA sequencer device");
    }
    JackMidiConfig cfg;
    // A name that no server uses gives the same failure whether or not a JACK server is running.
    cfg.serverName = "ondrelle-no-such-server";
    EXPECT_FALSE(openJackMidiBackend(ctx.context(), "t", cfg, &why));
    EXPECT_EQ(why, "no JACK server answers");
}

} // namespace
