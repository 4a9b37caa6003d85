#pragma once
#include "midi/ODMIDIFile.h"
#include "util/NotificationCenter.h"
#include "util/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace ondrelle {

class Context;
class MIDIFilePlayer;

/// The audition player window: the table of audition files, the table of the active file's
/// tracks, and the add and delete buttons. The view renders this state and calls the commands;
/// it is told to reload through `setReloadHandler`.
class MidiFilePlayerPresenter {
public:
    MidiFilePlayerPresenter(MIDIFilePlayer& player, Context& context);
    MidiFilePlayerPresenter(const MidiFilePlayerPresenter&) = delete;
    MidiFilePlayerPresenter& operator=(const MidiFilePlayerPresenter&) = delete;

    /// What the view has to redraw.
    enum class Reload { Files, Tracks, Both };
    void setReloadHandler(std::function<void(Reload)> handler) { reload_ = std::move(handler); }
    /// Called when the window is to come to the front.
    void setShowHandler(std::function<void()> handler) { showHandler_ = std::move(handler); }

    /// Brings the window to the front, selects the first file and reloads the tracks.
    void show();

    // File table.
    [[nodiscard]] std::size_t numberOfFileRows() const { return fileNames_.size(); }
    [[nodiscard]] std::string fileNameAtRow(std::size_t row) const;
    /// The selected row, or -1.
    [[nodiscard]] int activeRow() const { return activeRow_; }
    /// Selecting a row activates its file (only when it differs from the selected row).
    void selectFileRow(int row);
    /// Editing a name renames the active file; false when the name was refused.
    bool setFileNameAtRow(std::size_t row, const std::string& name);
    [[nodiscard]] bool deleteEnabled() const { return delButtonEnabled_; }

    // Track table: columns "name" and "active".
    [[nodiscard]] std::size_t numberOfTrackRows() const { return trackArray_.size(); }
    [[nodiscard]] Value trackValue(std::size_t row, const std::string& column) const;
    /// Editing a row switches that track.
    void setTrackValue(std::size_t row, const std::string& column, const Value& value);

    /// Asks for a MIDI file (extensions "mid", "MID", or none) and adds it.
    void addFile();
    void deleteFile();
    /// On "midiFileUpdate": selects the active name's row and takes the new track list.
    void midiFileUpdate();

private:
    void takeState();
    void reload(Reload what);

    MIDIFilePlayer& player_;
    Context& context_;
    bool delButtonEnabled_ = false;
    int activeRow_ = -1;
    std::vector<ODMIDIFile::TrackEntry> trackArray_;
    std::vector<std::string> fileNames_;
    std::function<void(Reload)> reload_;
    std::function<void()> showHandler_;
    NotificationCenter::Subscription updateObserver_;
};

} // namespace ondrelle
