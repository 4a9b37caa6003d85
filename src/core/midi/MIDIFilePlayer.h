#pragma once
#include "midi/ODMIDIFile.h"
#include "ui/EventLoop.h"
#include "util/NotificationCenter.h"
#include "util/Settings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

namespace notifications {
/// Asks the player to play the active tune.
inline constexpr std::string_view playMIDIFile = "PlayMIDIFile";
/// Asks the player to stop; the player posts it too when it stops.
inline constexpr std::string_view stopPlay = "StopPlay";
/// The active tune changed (object: the player when the list of tunes must be reloaded too).
inline constexpr std::string_view midiFileUpdate = "midiFileUpdate";
} // namespace notifications

class Clock;
class Context;
class MidiFilePlayerPresenter;
class RMIDIEndpoint;

/// The library of audition tunes (archived `ODMIDIFile`s in the audition folder), the active
/// tune and its playback through the active device's synth port. Playback is scheduled in full
/// at the start; a 0.5-second timer only watches for the end.
///
/// Notifications: observes "PlayMIDIFile" and "StopPlay"; posts "StopPlay" (object: the player)
/// when playback has ended, and "midiFileUpdate" when the active file or the name list changed
/// (object: the player when the name list changed, else none).
class MIDIFilePlayer {
public:
    /// The lead before the first note, so that scheduling the whole tune never runs late.
    static constexpr std::uint64_t kLeadNanos = 50'000'000;
    static constexpr double kStopCheckSeconds = 0.5;
    static constexpr std::size_t kNotFound = 2147483647;

    /// Lists the audition folder (making it when missing) and activates `OD_auditionFile`.
    explicit MIDIFilePlayer(Context& context);
    ~MIDIFilePlayer();
    MIDIFilePlayer(const MIDIFilePlayer&) = delete;
    MIDIFilePlayer& operator=(const MIDIFilePlayer&) = delete;

    /// Called at start-up; the work happened when the instance was made.
    void startup() {}

    /// "~/.local/share/Ondrelle/Audition" (from the XDG data folder).
    [[nodiscard]] static std::filesystem::path auditionFolder();

    [[nodiscard]] const std::vector<std::string>& midiFileNames() const { return fileNames_; }
    /// The active file's track list (empty without an active file).
    [[nodiscard]] const std::vector<ODMIDIFile::TrackEntry>& activeTrackArray() const;
    /// Position of the active name in the list, or `kNotFound`.
    [[nodiscard]] std::size_t activeFileNameIndex() const;
    [[nodiscard]] const std::string& activeFilename() const { return activeFilename_; }
    [[nodiscard]] ODMIDIFile* activeFile() const { return activeFile_.get(); }
    [[nodiscard]] bool isPlaying() const { return isPlaying_; }
    [[nodiscard]] bool activeFileNeedsSaving() const { return activeFileNeedsSaving_; }

    /// Makes the window's presenter on first use and shows it.
    MidiFilePlayerPresenter& activateWindow();
    [[nodiscard]] MidiFilePlayerPresenter* ui() const { return ui_.get(); }

    void activateFileNamed(const std::string& name);
    void userSelectedFileAtIndex(std::size_t index);
    /// Reads the standard MIDI file and adds it under its name; false (with the alert "Could not
    /// read the MIDI file") when it cannot be read or stored.
    bool userAddedNewFile(const std::filesystem::path& path);
    /// Renames the active file; false (nothing changed) for a name that cannot name a file of the
    /// folder or that another file already has.
    bool userRenamedFileTo(const std::string& newName);
    void userDeletedFile();
    void userSwitchedTrackAtIndex(std::size_t index);

    /// What selecting exactly one patch does: a playing tune stops ("StopPlay"), `sendPatch`
    /// sends the patch's bank select and program change, and with the audition switch on and a
    /// synth port chosen "PlayMIDIFile" plays the tune through the new patch.
    void auditionSelectedPatch(const std::function<void()>& sendPatch);

    void play();
    void stop();
    void playMIDIFile();
    void stopCheck();
    void setActiveFilename(const std::string& name);
    void closeActiveFile();
    void readFilenames();

    /// Whether a name can be an audition file's name: not empty, no "/", not starting with ".".
    [[nodiscard]] static bool isUsableName(const std::string& name);

    /// How a tune is played: the time scale, the shift in semitones and the channel (0-15).
    struct PlaybackOptions {
        double tempo = 1.0;
        int semitones = 0;
        int channel = 0;
    };
    /// Hands every packet of the list to the port's destination, stamped with its time: now (the
    /// clock's) plus (its time from the first packet + 50 ms) x tempo; the note moved by the
    /// semitones, the status on the channel. Returns the host time of the last packet, or nothing for an
    /// empty list. Without a usable port nothing is sent but the times are still worked out.
    static std::optional<std::uint64_t> scheduleTune(const std::vector<std::uint8_t>& packetList,
                                                     const std::shared_ptr<RMIDIEndpoint>& port,
                                                     const PlaybackOptions& options, const Clock& clock);
    /// The same, for the packets read from a file's records as they are scheduled.
    static std::optional<std::uint64_t> scheduleTune(ODMIDIFile::PacketReader packets,
                                                     const std::shared_ptr<RMIDIEndpoint>& port,
                                                     const PlaybackOptions& options, const Clock& clock);
    /// Drops the port's pending output and sends a note-off for every note on the channel.
    static void silence(const std::shared_ptr<RMIDIEndpoint>& port, int channel);

    /// How transposition treats notes it moves outside 0-127: such notes are not played.
    [[nodiscard]] static bool transposeNote(int note, int semitones, std::uint8_t& out);

private:
    [[nodiscard]] std::filesystem::path pathFor(const std::string& name) const;

    Context& context_;
    std::unique_ptr<MidiFilePlayerPresenter> ui_;
    std::vector<std::string> fileNames_;
    std::unique_ptr<ODMIDIFile> activeFile_;
    std::string activeFilename_;
    bool activeFileNeedsSaving_ = false;
    bool reloadNames_ = false;
    bool isPlaying_ = false;
    EventLoop::TimerId stopClock_ = 0;
    std::uint64_t timeToStop_ = 0;
    int playChannel_ = 0;
    NotificationCenter::Subscription playObserver_;
    NotificationCenter::Subscription stopObserver_;
};

} // namespace ondrelle
