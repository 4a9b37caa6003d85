#pragma once
#include "editors/EditorPorts.h"
#include "editors/PatchListsPresenter.h"
#include "model/ModelPorts.h"
#include "model/ModelTypes.h"
#include "util/NotificationCenter.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

namespace notifications {
/// The device's modes changed (object: the device).
inline constexpr std::string_view modesUpdated = "ModesUpdated";
} // namespace notifications

class Context;
class ODSynth;

/// The presenter of the device tab: manufacturer and model, the table of modes and the table of
/// the selected mode's channel name sets, and the fields of the selected mode and set. It is the
/// device's `gui`, so the model can ask it to show the device again.
class DeviceTabPresenter final : public DeviceTabPort {
public:
    struct Buttons {
        bool deleteMode = false;
        bool transmitBtn = false;
        bool deleteChSet = false;
        bool addChSet = false;
    };

    /// What the view is told; optional.
    struct View {
        std::function<void()> changed; ///< tables, fields or buttons changed
    };

    static constexpr const char* kShowDuplicatesTitle = "Show Duplicates...";
    static constexpr const char* kEditMiddevTitle = "Edit Middev...";

    DeviceTabPresenter(Context& context, ODSynth& synth);
    ~DeviceTabPresenter() override;
    DeviceTabPresenter(const DeviceTabPresenter&) = delete;
    DeviceTabPresenter& operator=(const DeviceTabPresenter&) = delete;

    void setView(View view) { view_ = std::move(view); }
    /// The layout was loaded: the first mode selected, the fields filled, the duplicates message.
    void layoutLoaded();
    /// Shows the device again (also what the model calls).
    void refresh() override;

    // State.
    [[nodiscard]] const std::string& manufacturer() const { return mfg_; }
    [[nodiscard]] const std::string& model() const { return model_; }
    [[nodiscard]] const std::vector<std::string>& modeNames() const { return modeNames_; }
    [[nodiscard]] const std::vector<std::string>& chSetNames() const { return chSetNames_; }
    /// -1 when none.
    [[nodiscard]] int selectedModeRow() const;
    [[nodiscard]] int selectedChSetRow() const;
    [[nodiscard]] ODModePtr selectedMode() const { return selectedMode_.lock(); }
    [[nodiscard]] ODChannelSetPtr selectedChannelSet() const { return selectedChannelSet_.lock(); }
    [[nodiscard]] const Buttons& buttons() const { return buttons_; }
    [[nodiscard]] const std::string& sysexField() const { return sysex_; }
    [[nodiscard]] const std::string& activeChs() const { return activeChs_; }
    [[nodiscard]] const std::string& midiChannel() const { return midiChannel_; }
    /// The choices of the selected set's note name list: "None", then the device's note lists.
    [[nodiscard]] const std::vector<std::string>& noteListChoices() const { return noteListChoices_; }
    /// The row of the selected set's note list among the choices (0: none; -1: no set selected).
    [[nodiscard]] int chSetNoteListRow() const { return chSetNoteListRow_; }
    [[nodiscard]] bool addMsgVisible() const { return addMsg_; }
    [[nodiscard]] bool dupMsgVisible() const { return dupMsg_; }
    [[nodiscard]] const std::string& middevButtonTitle() const { return middevTitle_; }
    /// The document's patch name lists, shown beside the modes and sets.
    [[nodiscard]] PatchListsPresenter& patchLists() { return patchLists_; }

    // Commands.
    void selectModeRow(int row);
    void selectChSetRow(int row);
    void renameMode(int row, const std::string& name);
    void renameChSet(int row, const std::string& name);
    void addMode();
    void deleteMode();
    void addChSet();
    void deleteChSet();
    /// End of editing of the channels field.
    void setActive(const std::string& text);
    void setMIDIChannel(const std::string& text);
    void setSysex(const std::string& text);
    /// Gives the selected set the note list of that row of the choices (0: none).
    void setChSetNoteList(int row);
    void transmit();
    void editMiddev();
    void globalFinder();

private:
    void rebuildTables();
    void modeStateChanged();
    void displayChannels();
    void markModified();
    void changed();
    [[nodiscard]] std::vector<ODChannelSetPtr> setsOfMode(const ODModePtr& mode) const;

    Context& context_;
    ODSynth& synth_;
    View view_;
    std::string mfg_;
    std::string model_;
    std::vector<std::string> modeNames_;
    std::vector<std::string> chSetNames_;
    std::vector<ODChannelSetPtr> chSets_;
    std::weak_ptr<ODMode> selectedMode_;
    std::weak_ptr<ODChannelSet> selectedChannelSet_;
    Buttons buttons_;
    std::string sysex_;
    std::string activeChs_;
    std::string midiChannel_;
    std::vector<std::string> noteListChoices_;
    int chSetNoteListRow_ = -1;
    bool addMsg_ = false;
    bool dupMsg_ = false;
    std::string middevTitle_ = kEditMiddevTitle;
    std::weak_ptr<TabWindowPort> dups_;
    PatchListsPresenter patchLists_;
    NotificationCenter::Subscription undoApplied_;
};

} // namespace ondrelle
