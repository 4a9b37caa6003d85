#pragma once
#include "midi/GlobalPrefs.h"
#include "util/NotificationCenter.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

/// Posted by the audition controls when a shared value changed (object: the owner).
namespace notifications {
inline constexpr std::string_view autoSwitchChanged = "gAutoSwitchChanged";
inline constexpr std::string_view tempoChanged = "gTempoChanged";
inline constexpr std::string_view transposeChanged = "gTransposeChanged";
} // namespace notifications

class Context;

/// The audition controls every patch list editor and patch finder shows: the audition file
/// pop-up, the play toggle, the tempo and transpose sliders with their resets and the automatic
/// audition switch. The values live in GlobalPrefs and are shared; a change made here is posted
/// ("gTempoChanged", "gTransposeChanged", "gAutoSwitchChanged", with the owner as object) so the
/// other windows show it, and "PlayMIDIFile" / "StopPlay" drive the audition file player.
class AuditionControlsPresenter {
public:
    /// `owner` is the window's presenter: the object of what it posts, and the sender whose own
    /// notifications it ignores. `changed` is told whenever a control's state changed.
    AuditionControlsPresenter(Context& context, const void* owner, std::function<void()> changed);
    AuditionControlsPresenter(const AuditionControlsPresenter&) = delete;
    AuditionControlsPresenter& operator=(const AuditionControlsPresenter&) = delete;

    /// Builds the file pop-up and shows the switch and sliders from GlobalPrefs.
    void load();

    [[nodiscard]] const std::vector<std::string>& midiFileNames() const { return fileNames_; }
    /// The pop-up item shown: the name of "OD_auditionFile", -1 when none is.
    [[nodiscard]] int selectedFileIndex() const { return selectedFile_; }
    [[nodiscard]] bool playOn() const { return playOn_; }
    [[nodiscard]] double tempoSlider() const { return tempoSlider_; }
    /// The transpose slider, in octaves (the unit GlobalPrefs stores and the player plays).
    [[nodiscard]] int transposeSlider() const { return transposeSlider_; }
    static constexpr int kTransposeMinimum = -GlobalPrefs::kTranspositionRange;
    static constexpr int kTransposeMaximum = GlobalPrefs::kTranspositionRange;
    static constexpr const char* kTransposeLabel = "Transpose (octaves)";
    static constexpr const char* kTransposeToolTip = "Audition transposition in octaves";
    [[nodiscard]] bool autoBox() const { return autoBox_; }

    /// A file chosen in the pop-up: "StopPlay", then the player activates it.
    void selectMIDIFile(int index);
    /// The play toggle: with MIDI output on, "PlayMIDIFile" when on and "StopPlay" when off; with
    /// it off the toggle does nothing and stays off.
    void playMIDIFile(bool on);
    /// Slider value v (the reciprocal of the tempo); 0 is ignored.
    void setTempo(double v);
    void resetTempo();
    /// Slider value v in octaves, taken whole and kept inside the slider's range.
    void setTranspose(double v);
    void resetTranspose();
    void setAuto(bool on);

private:
    void buildMIDIFileNamePopUp();
    void showTempo();
    void post(std::string_view name);
    void notify();

    Context& context_;
    const void* owner_;
    std::function<void()> changed_;
    std::vector<std::string> fileNames_;
    int selectedFile_ = -1;
    bool playOn_ = false;
    double tempoSlider_ = 1.0;
    int transposeSlider_ = 0;
    bool autoBox_ = false;
    std::vector<NotificationCenter::Subscription> subscriptions_;
};

} // namespace ondrelle
