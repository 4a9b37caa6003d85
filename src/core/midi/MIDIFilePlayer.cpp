/*
 * Manages a folder of audition tunes and plays the active one on the active device's synth port.
 * Playing schedules the whole tune ahead with timestamps, and a repeating timer then waits for the
 * last of them to pass and posts stopPlay. The player's own observers turn the play and stop
 * notifications into play() and stop(). The active file's name lives in the settings, and
 * closeActiveFile uses it to save a changed track choice, so a file has to be closed before that
 * name changes.
 */
#include "midi/MIDIFilePlayer.h"

#include "midi/Audition.h"
#include "midi/GlobalPrefs.h"
#include "midi/HostTime.h"
#include "midi/MidiFilePlayerPresenter.h"
#include "midi/RMIDI.h"
#include "midi/RMIDIEndpoint.h"
#include "midi/RMIDIMsg.h"
#include "midi/RMIDIPort.h"
#include "ui/Context.h"
#include "ui/WindowPorts.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/SettingsKeys.h"
#include "util/Unicode.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

namespace ondrelle {

namespace {
constexpr std::string_view kAuditionFileKey = keys::auditionFile;
// activeTrackArray returns a reference, so the empty case needs an object that outlives the call.
const std::vector<ODMIDIFile::TrackEntry> kNoTracks;

// The order of the tests matters: the attached port is checked for null before it is asked
// anything.
bool canSendTo(const RMIDIEndpoint* port) {
    return port && !port->isStale() && port->attachedPort() && port->attachedPort()->isOutput() &&
           port->attachedPort()->isValid();
}
} // namespace

std::filesystem::path MIDIFilePlayer::auditionFolder() {
    return std::filesystem::path(xdg::dataHome()) / "Ondrelle" / "Audition";
}

MIDIFilePlayer::MIDIFilePlayer(Context& context)
    : context_(context) {
    std::error_code ec;
    const auto folder = auditionFolder();
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) ODLogf("could not create the audition folder %s: %s", folder.c_str(), ec.message().c_str());
    } else {
        readFilenames();
    }
    // The file of the last run is loaded again. This already posts midiFileUpdate, from within the
    // constructor.
    const std::string active = context_.settings().stringForKey(kAuditionFileKey);
    if (!active.empty()) activateFileNamed(active);
    auto& nc = context_.notifications();
    playObserver_ = nc.addObserver(notifications::playMIDIFile, [this](const Notification&) { play(); });
    stopObserver_ = nc.addObserver(notifications::stopPlay, [this](const Notification&) { stop(); });
}

MIDIFilePlayer::~MIDIFilePlayer() {
    // The observers go first, so a notification can no longer reach the player while it is being
    // taken down.
    playObserver_.reset();
    stopObserver_.reset();
    if (stopClock_) context_.eventLoop().cancelTimer(stopClock_);
    // A changed track choice is kept when the program ends, as when another file is chosen.
    if (activeFile_ && activeFileNeedsSaving_) closeActiveFile();
}

// A usable name is a single path component, so pathFor stays inside the audition folder: "a/b" is
// refused, and the leading-dot rule also catches "." and "..".
bool MIDIFilePlayer::isUsableName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::filesystem::path MIDIFilePlayer::pathFor(const std::string& name) const {
    return auditionFolder() / name;
}

void MIDIFilePlayer::readFilenames() {
    fileNames_.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(auditionFolder(), ec), end;
    // An error from the iterator ends the loop and keeps the names found so far. The separate
    // error code below lets one unreadable entry be skipped without ending it.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code fe;
        if (!it->is_regular_file(fe)) continue;
        fileNames_.push_back(name);
    }
    std::sort(fileNames_.begin(), fileNames_.end(), [](const std::string& a, const std::string& b) {
        const int c = caseInsensitiveCompare(a, b);
        return c != 0 ? c < 0 : a < b; // names that differ only in case keep a fixed order
    });
}

const std::vector<ODMIDIFile::TrackEntry>& MIDIFilePlayer::activeTrackArray() const {
    return activeFile_ ? activeFile_->trackArray() : kNoTracks;
}

std::size_t MIDIFilePlayer::activeFileNameIndex() const {
    const auto it = std::find(fileNames_.begin(), fileNames_.end(), activeFilename_);
    return it == fileNames_.end() ? kNotFound : static_cast<std::size_t>(it - fileNames_.begin());
}

MidiFilePlayerPresenter& MIDIFilePlayer::activateWindow() {
    // The presenter is made on first use and then kept, so the window ports are told of it just
    // once.
    if (!ui_) {
        ui_ = std::make_unique<MidiFilePlayerPresenter>(*this, context_);
        if (WindowPorts* windows = context_.windowPorts()) windows->playerWindowCreated(*ui_);
    }
    ui_->show();
    return *ui_;
}

void MIDIFilePlayer::setActiveFilename(const std::string& name) {
    if (name.empty()) {
        context_.settings().setString(kAuditionFileKey, "");
    } else {
        activeFilename_ = name;
        context_.settings().setString(kAuditionFileKey, name);
    }
    context_.settings().synchronize();
    // A non-null object tells observers that the list of names changed too, not just the active
    // file. The flag works once, so callers set reloadNames_ before they call this.
    const void* object = reloadNames_ ? this : nullptr;
    reloadNames_ = false;
    context_.notifications().post(notifications::midiFileUpdate, object);
}

void MIDIFilePlayer::activateFileNamed(const std::string& name) {
    // Closing comes first because it saves under the name in the settings, which setActiveFilename
    // replaces below. An unusable name opens no file but is still made the active name.
    closeActiveFile();
    if (isUsableName(name)) activeFile_ = ODMIDIFile::open(pathFor(name));
    setActiveFilename(name);
}

void MIDIFilePlayer::userSelectedFileAtIndex(std::size_t index) {
    if (index >= fileNames_.size()) return;
    // The active name is read again when its file is not loaded (a failed add closed it).
    if (fileNames_[index] == activeFilename_ && activeFile_) return;
    activateFileNamed(fileNames_[index]);
}

void MIDIFilePlayer::closeActiveFile() {
    if (activeFile_ && activeFileNeedsSaving_) {
        const std::string name = context_.settings().stringForKey(kAuditionFileKey);
        // A failed write is logged and the track choice is dropped, since the file is closed
        // either way.
        if (isUsableName(name) && !activeFile_->writeToPath(pathFor(name)))
            ODLogf("could not save the track choice of the audition file %s", name.c_str());
    }
    activeFile_.reset();
    activeFileNeedsSaving_ = false;
}

bool MIDIFilePlayer::userAddedNewFile(const std::filesystem::path& path) {
    // The extension is dropped: "Song.mid" is stored and listed as "Song".
    const std::string name = path.stem().string();
    // A pending track choice is written before the new file is. The other way round, adding a file
    // with the active name would have the old contents written over the new ones.
    closeActiveFile();
    auto file = ODMIDIFile::midiFileFromSMFPath(path);
    // The tests run in this order so that nothing is written unless the file was read and its name
    // is usable.
    if (!file || !isUsableName(name) || !file->writeToPath(pathFor(name))) {
        context_.ui().alert1("Could not read the MIDI file", "");
        return false;
    }
    activeFile_ = std::move(file);
    reloadNames_ = true;
    // A file of that name was just replaced; its name stays where it was in the list.
    if (std::find(fileNames_.begin(), fileNames_.end(), name) == fileNames_.end()) fileNames_.push_back(name);
    setActiveFilename(name);
    return true;
}

bool MIDIFilePlayer::userRenamedFileTo(const std::string& newName) {
    const std::string oldName = context_.settings().stringForKey(kAuditionFileKey);
    if (oldName.empty() || !isUsableName(newName) || !isUsableName(oldName)) return false;
    if (newName == oldName) return true;
    // The iterator stays valid down to its use, because fileNames_ is not changed in between.
    const auto it = std::find(fileNames_.begin(), fileNames_.end(), oldName);
    // Renaming onto another audition file would destroy it.
    if (std::find(fileNames_.begin(), fileNames_.end(), newName) != fileNames_.end()) return false;
    std::error_code ec;
    // The list may not know a file that was put in the folder since it was read, so the disk is
    // asked as well.
    if (std::filesystem::exists(pathFor(newName), ec)) return false;
    std::filesystem::rename(pathFor(oldName), pathFor(newName), ec);
    if (ec) {
        ODLogf("could not rename the audition file %s: %s", oldName.c_str(), ec.message().c_str());
        return false;
    }
    if (it != fileNames_.end()) *it = newName;
    reloadNames_ = true;
    setActiveFilename(newName);
    return true;
}

void MIDIFilePlayer::userDeletedFile() {
    const std::string name = context_.settings().stringForKey(kAuditionFileKey);
    if (isUsableName(name)) {
        std::error_code ec;
        std::filesystem::remove(pathFor(name), ec);
    }
    if (const auto it = std::find(fileNames_.begin(), fileNames_.end(), activeFilename_);
        it != fileNames_.end())
        fileNames_.erase(it);
    if (name == activeFilename_) context_.settings().setString(kAuditionFileKey, "");
    // Dropping the file and its flag here keeps closeActiveFile, reached through activateFileNamed
    // below, from writing the deleted file back.
    activeFile_.reset();
    activeFileNeedsSaving_ = false;
    reloadNames_ = true;
    if (fileNames_.empty())
        setActiveFilename("");
    else
        activateFileNamed(fileNames_.front());
}

// The packets of a playing tune are already scheduled, so a switched track takes effect by
// stopping and starting again from the beginning.
void MIDIFilePlayer::userSwitchedTrackAtIndex(std::size_t index) {
    if (!activeFile_) return;
    if (!isPlaying_) {
        if (activeFile_->toggleTrack(index)) activeFileNeedsSaving_ = true;
        return;
    }
    stop();
    if (activeFile_->toggleTrack(index)) activeFileNeedsSaving_ = true;
    play();
}

void MIDIFilePlayer::auditionSelectedPatch(const std::function<void()>& sendPatch) {
    // The stop runs first, with its note-offs and short wait, so the old tune is silenced before
    // the patch changes. The new tune is posted last and so sounds with the new patch.
    context_.notifications().post(notifications::stopPlay);
    if (sendPatch) sendPatch();
    if (context_.instance<GlobalPrefs>().auditionSwitch() != 0 && Audition::activeSynthPort(context_))
        context_.notifications().post(notifications::playMIDIFile);
}

void MIDIFilePlayer::play() {
    if (!activeFile_ || !context_.settings().boolForKey(keys::midiOn)) return;
    if (isPlaying_) stop();
    playMIDIFile();
}

// A note moved outside 0-127 is refused rather than wrapped or clamped, and out is then left
// untouched: 100 + 12 gives 112, while 120 + 12 gives false.
bool MIDIFilePlayer::transposeNote(int note, int semitones, std::uint8_t& out) {
    const int moved = note + semitones;
    if (moved < 0 || moved > 127) return false;
    out = static_cast<std::uint8_t>(moved);
    return true;
}

namespace {

/// Schedules the packets that `next(Packet&)` hands out one by one (see `scheduleTune`).
template <class Next>
std::optional<std::uint64_t> scheduleFrom(Next&& next, const std::shared_ptr<RMIDIEndpoint>& port,
                                          const MIDIFilePlayer::PlaybackOptions& options,
                                          const Clock& clock) {
    // The first packet is taken before the loop because its time is the zero point of the tune;
    // without one there is nothing to schedule.
    ODMIDIFile::Packet p;
    if (!next(p)) return std::nullopt;
    // A tempo of 0 or less (or not a number) would put every note at once; it plays at 1.
    const double tempo = std::isfinite(options.tempo) && options.tempo > 0 ? options.tempo : 1.0;
    const auto channel = static_cast<std::uint8_t>(options.channel & 0x0F);
    const bool canSend = canSendTo(port.get());
    // The tempo multiplies times, so a larger value plays slower. With t0 at 1000 ms and a tempo
    // of 0.5, a packet at 1500 ms goes out (500 + 50) * 0.5 = 275 ms after now.
    const std::uint64_t t0 = p.timestamp;
    const std::uint64_t now = ODConvertHostTimeToNanos(ODGetCurrentHostTime(clock));
    // Packets go out in lists of up to kBatch, each handed over in one call, so that packets of
    // one time keep their order in the service and a long tune costs few calls.
    constexpr std::size_t kBatch = 256;
    RMIDIPacketList batch;
    std::size_t inBatch = 0;
    std::uint64_t batchLast = 0;
    std::uint32_t sent = 0;
    std::uint32_t count = 0;
    bool refused = false;
    // Starts at now, so a tune whose first list is refused counts as over at once.
    std::uint64_t last = ODConvertNanosToHostTime(now);
    // Hands over the collected list and empties it whatever the outcome. The end time moves
    // forward on success alone, so after a refusal it is still that of the last accepted list.
    auto flush = [&]() {
        if (inBatch == 0) return true;
        // Straight to the service: the MIDI switch was checked when playing began.
        const bool ok = port->client()->backend().send(port->attachedPort()->port(), port->endpoint(), batch);
        if (ok) {
            sent += static_cast<std::uint32_t>(inBatch);
            last = batchLast;
        }
        batch.clear();
        inBatch = 0;
        return ok;
    };
    do {
        ++count;
        std::uint8_t note = 0;
        // The continue still evaluates the loop condition, which fetches the next packet. The
        // skipped note has been counted, but it is not part of sent.
        if (!MIDIFilePlayer::transposeNote(p.note, options.semitones, note)) continue;
        // The tune starts at its first packet, 50 ms (scaled by the tempo) after now.
        const double offset = static_cast<double>(p.timestamp - t0 + MIDIFilePlayer::kLeadNanos) * tempo;
        // Clamped so that absurd tempos cannot overflow the host time.
        const std::uint64_t at =
            ODConvertNanosToHostTime(now + static_cast<std::uint64_t>(std::min(offset, 1e18)));
        // Without a usable port the times are still worked out, so the player stays in its playing
        // state for the length of the tune and ends as usual.
        if (!canSend) {
            last = at;
            continue;
        }
        // The message type in the upper four bits is kept and the channel replaced: status 0x93 on
        // channel 5 becomes 0x95.
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>((p.status & 0xF0) | channel), note,
                                       p.velocity};
        batch.add(at, bytes);
        batchLast = at;
        // 600 packets go out as two lists of 256 here and a rest of 88 after the loop.
        if (++inBatch == kBatch && !flush()) {
            refused = true;
            break;
        }
    } while (next(p));
    // Sends the last, partly filled list; an empty one counts as success.
    if (canSend && !refused && !flush()) refused = true;
    if (refused) {
        // A full output queue or a vanished destination takes nothing more; the tune ends there.
        while (next(p))
            ++count;
        ODLogf("the audition tune was cut after %u of %u packets", sent, count);
    }
    return last;
}

} // namespace

std::optional<std::uint64_t> MIDIFilePlayer::scheduleTune(const std::vector<std::uint8_t>& list,
                                                          const std::shared_ptr<RMIDIEndpoint>& port,
                                                          const PlaybackOptions& options,
                                                          const Clock& clock) {
    const std::uint32_t count = ODMIDIFile::packetCount(list);
    std::uint32_t i = 0;
    const auto next = [&](ODMIDIFile::Packet& p) {
        if (i == count) return false;
        p = ODMIDIFile::packetAt(list, i++);
        return true;
    };
    return scheduleFrom(next, port, options, clock);
}

// Takes packets straight from the reader, while the overload above walks a finished list by index;
// both share the same scheduling.
std::optional<std::uint64_t> MIDIFilePlayer::scheduleTune(ODMIDIFile::PacketReader packets,
                                                          const std::shared_ptr<RMIDIEndpoint>& port,
                                                          const PlaybackOptions& options,
                                                          const Clock& clock) {
    return scheduleFrom([&](ODMIDIFile::Packet& p) { return packets.next(p); }, port, options, clock);
}

void MIDIFilePlayer::silence(const std::shared_ptr<RMIDIEndpoint>& port, int channel) {
    if (!canSendTo(port.get())) return;
    RMIDI& midi = *port->client();
    // The flush comes before the note-offs, so they are handed over after it and not caught by it.
    midi.flushOutput(*port);
    // These silence what playback started, so they go out even when the MIDI switch was just
    // turned off (that is one of the ways playback stops).
    RMIDIPacketList offs;
    // Transposition can put a note anywhere in 0-127, so the whole range is switched off instead
    // of tracking what sounds. For channel 5 the status byte is 0x85, and time 0 means at once.
    for (int n = 0; n < 128; ++n) {
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(0x80 | (channel & 0x0F)),
                                       static_cast<std::uint8_t>(n), 0};
        offs.add(0, bytes);
    }
    midi.backend().send(port->attachedPort()->port(), port->endpoint(), offs);
}

void MIDIFilePlayer::playMIDIFile() {
    const GlobalPrefs& prefs = context_.instance<GlobalPrefs>();
    PlaybackOptions options;
    options.tempo = prefs.tempo();
    // Transposition is kept in octaves and applied in semitones, so 2 becomes 24.
    options.semitones = prefs.transposition() * 12;
    options.channel = context_.instance<RMIDIThreadState>().channel.load();
    ODMIDIFile::Packet first;
    // A tune without packets does not start playing. This reader is used just for the test; the
    // scheduling below asks for a new one.
    if (!activeFile_->packets().next(first)) return;
    if (stopClock_) {
        context_.eventLoop().cancelTimer(stopClock_);
        stopClock_ = 0;
    }
    // The packets are read from the records as they are scheduled, without a list of their own.
    const auto last =
        scheduleTune(activeFile_->packets(), Audition::activeSynthPort(context_), options, context_.clock());
    timeToStop_ = last.value_or(0);
    // Kept so that stop() silences the channel the tune was scheduled on, even when the chosen
    // channel changes during playback.
    playChannel_ = options.channel & 0x0F;
    isPlaying_ = true;
    stopClock_ = context_.eventLoop().repeatingTimer(kStopCheckSeconds, [this] { stopCheck(); });
}

// Polls until the clock is past the last scheduled packet. The timer is cancelled before the post,
// whose notification comes back to stop() through the player's own observer.
void MIDIFilePlayer::stopCheck() {
    if (ODGetCurrentHostTime(context_.clock()) <= timeToStop_) return;
    if (stopClock_) {
        context_.eventLoop().cancelTimer(stopClock_);
        stopClock_ = 0;
    }
    context_.notifications().post(notifications::stopPlay, this);
}

void MIDIFilePlayer::stop() {
    // Repeated stops return here, without sending 128 more note-offs or blocking the calling
    // thread for the wait below.
    if (!isPlaying_) return;
    if (stopClock_) {
        context_.eventLoop().cancelTimer(stopClock_);
        stopClock_ = 0;
    }
    silence(Audition::activeSynthPort(context_), playChannel_);
    isPlaying_ = false;
    // Gives the note-offs time to go out before anything new is scheduled.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace ondrelle
