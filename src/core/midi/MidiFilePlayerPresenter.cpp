/*
 * Keeps copies of the player's file names and track list for the view to draw, and turns the
 * view's commands into calls on the player. After a command the affected copies are taken again
 * and the reload handler says which table to redraw. "midiFileUpdate" leads to the same refresh,
 * so changes made elsewhere reach the window too. Row numbers are checked against the copies, not
 * the player's own lists.
 */
#include "midi/MidiFilePlayerPresenter.h"

#include "midi/MIDIFilePlayer.h"
#include "ui/Context.h"

namespace ondrelle {

MidiFilePlayerPresenter::MidiFilePlayerPresenter(MIDIFilePlayer& player, Context& context)
    : player_(player)
    , context_(context) {
    fileNames_ = player_.midiFileNames();
    updateObserver_ = context_.notifications().addObserver(notifications::midiFileUpdate,
                                                           [this](const Notification&) { midiFileUpdate(); });
}

void MidiFilePlayerPresenter::reload(Reload what) {
    if (reload_) reload_(what);
}

void MidiFilePlayerPresenter::takeState() {
    fileNames_ = player_.midiFileNames();
    trackArray_ = player_.activeTrackArray();
}

void MidiFilePlayerPresenter::show() {
    if (showHandler_) showHandler_();
    fileNames_ = player_.midiFileNames();
    reload(Reload::Files);
    // Returns early when row 0 is already selected, so the tracks are taken and reloaded below in
    // any case.
    if (!fileNames_.empty()) selectFileRow(0);
    trackArray_ = player_.activeTrackArray();
    reload(Reload::Tracks);
}

std::string MidiFilePlayerPresenter::fileNameAtRow(std::size_t row) const {
    return row < fileNames_.size() ? fileNames_[row] : std::string();
}

void MidiFilePlayerPresenter::selectFileRow(int row) {
    // A row outside the list, such as -1, clears the selection only; the player keeps its active
    // file and the shown tracks stay.
    if (row < 0 || static_cast<std::size_t>(row) >= fileNames_.size()) {
        activeRow_ = -1;
        delButtonEnabled_ = false;
        return;
    }
    if (row == activeRow_) return;
    activeRow_ = row;
    player_.userSelectedFileAtIndex(static_cast<std::size_t>(row));
    trackArray_ = player_.activeTrackArray();
    reload(Reload::Tracks);
    delButtonEnabled_ = true;
}

bool MidiFilePlayerPresenter::setFileNameAtRow(std::size_t row, const std::string& name) {
    if (row >= fileNames_.size()) return false;
    // The edited row is the selected one: the table selects a row before editing it.
    selectFileRow(static_cast<int>(row));
    // The player renames its active file and takes no row. The state is taken again after a
    // refusal as well, so the table shows the name the player still has.
    const bool ok = player_.userRenamedFileTo(name);
    takeState();
    reload(Reload::Files);
    return ok;
}

Value MidiFilePlayerPresenter::trackValue(std::size_t row, const std::string& column) const {
    if (row >= trackArray_.size()) return {};
    if (column == "name") return Value(trackArray_[row].name);
    if (column == "active") return Value(trackArray_[row].active);
    return {};
}

void MidiFilePlayerPresenter::setTrackValue(std::size_t row, const std::string& column, const Value& value) {
    (void)column;
    (void)value; // the switch flips whatever the view sent
    if (row >= trackArray_.size()) return;
    player_.userSwitchedTrackAtIndex(row);
    trackArray_ = player_.activeTrackArray();
    reload(Reload::Tracks);
}

void MidiFilePlayerPresenter::addFile() {
    PanelOptions options;
    // An empty entry stands for files without an extension.
    // RIFF MIDI files (.rmi) carry a standard MIDI file inside.
    options.fileTypes = {"mid", "MID", "rmi", "RMI", ""};
    const auto chosen = context_.ui().openPanel(options);
    // A cancelled panel changes nothing; of several chosen paths only the first is added.
    if (!chosen || chosen->paths.empty()) return;
    player_.userAddedNewFile(chosen->paths.front());
    takeState();
    reload(Reload::Both);
}

void MidiFilePlayerPresenter::deleteFile() {
    player_.userDeletedFile();
    takeState();
    reload(Reload::Both);
}

void MidiFilePlayerPresenter::midiFileUpdate() {
    fileNames_ = player_.midiFileNames();
    // The row is set directly, because selectFileRow would ask the player to activate the file it
    // is already reporting.
    const std::size_t index = player_.activeFileNameIndex();
    if (index != MIDIFilePlayer::kNotFound) {
        activeRow_ = static_cast<int>(index);
        delButtonEnabled_ = true;
    } else {
        activeRow_ = -1;
        delButtonEnabled_ = false;
    }
    trackArray_ = player_.activeTrackArray();
    reload(Reload::Both);
}

} // namespace ondrelle
