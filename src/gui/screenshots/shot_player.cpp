// The audition player window with one tune of two tracks.
#include "Screenshots.h"
#include "midi/MIDIFilePlayer.h"
#include "notes/ListWindows.h"
#include "player/MidiFilePlayerView.h"
#include "util/FileUtil.h"

#include <filesystem>
#include <string>

namespace ondrelle::gui {
namespace {

// A format 1 file: a tempo track and two named tracks of one note each.
std::string smallTune() {
    // Appends the low n bytes of v with the highest first, as MIDI files store their numbers. For
    // v = 480 and n = 2 it adds 01 E0.
    auto be = [](std::string& s, unsigned v, int n) {
        for (int i = n - 1; i >= 0; --i)
            s.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto track = [&](const std::string& name, int channel, int note) {
        std::string t;
        // The strings hold NUL bytes, so each is built with an explicit length. The name's length
        // is written as a single byte, which is a valid variable-length number only up to 127.
        t += std::string("\x00\xFF\x03", 3) + char(name.size()) + name;
        t += std::string("\x00", 1) + char(0x90 | channel) + char(note) + char(100);
        // The wait before the note off is 83 60, or 3 * 128 + 96 = 480 ticks, which is one quarter
        // note at the division set in the header.
        t += std::string("\x83\x60", 2) + char(0x80 | channel) + char(note) + char(0);
        t += std::string("\x00\xFF\x2F\x00", 4);
        std::string chunk = "MTrk";
        // The chunk length can be written only now that all events of the track are in t.
        be(chunk, unsigned(t.size()), 4);
        return chunk + t;
    };
    std::string s = "MThd";
    // The header body is 6 bytes: format 1, three tracks, 480 ticks per quarter. The track count
    // must match the chunks appended below.
    be(s, 6, 4);
    be(s, 1, 2);
    be(s, 3, 2);
    be(s, 480, 2);
    std::string tempo = std::string("\x00\xFF\x2F\x00", 4);
    s += "MTrk";
    be(s, unsigned(tempo.size()), 4);
    s += tempo;
    return s + track("Melody", 0, 60) + track("Bass", 1, 36);
}

const ScreenshotRegistrar shotPlayer{{"audition-player", [](GuiShell& shell) -> QWidget* {
                                          MIDIFilePlayer& player = shell.context().instance<MIDIFilePlayer>();
                                          // Inside the throwaway home, next to the audition folder.
                                          const auto path = MIDIFilePlayer::auditionFolder().parent_path() /
                                                            "Blues Shuffle.mid";
                                          if (!writeFileAtomically(path, smallTune())) return nullptr;
                                          // An earlier run may have left a tune in the list, in
                                          // which case no second one is added.
                                          if (player.midiFileNames().empty()) player.userAddedNewFile(path);
                                          std::error_code ec;
                                          // The file goes in either case, and the error code keeps
                                          // a failed removal from throwing.
                                          std::filesystem::remove(path, ec);
                                          player.activateWindow();
                                          MidiFilePlayerView* w = playerWindow(shell.context());
                                          if (w) w->resize(520, 320);
                                          return w;
                                      }}};

} // namespace
} // namespace ondrelle::gui
