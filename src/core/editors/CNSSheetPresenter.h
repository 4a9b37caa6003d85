#pragma once
#include "editors/SheetControls.h"
#include "model/ODChannels.h"
#include "ui/UserInterface.h"

#include <optional>
#include <string>
#include <string_view>

namespace ondrelle {

/// The sheet that asks for a new channel name set: its name and the channels it is on, which
/// must all be free in the mode.
class CNSSheetPresenter final : public SheetPresenter {
public:
    /// `available` are the mode's free channels; both the message and the channel field show them.
    explicit CNSSheetPresenter(const ODChannels& available);
    [[nodiscard]] std::string sheetKind() const override { return "CNSSheetPresenter"; }

    /// The free channels as text (freeMsg).
    [[nodiscard]] const std::string& freeMsg() const { return freeMsg_; }
    /// What the channel field shows (reset to the free channels after a bad text).
    [[nodiscard]] const std::string& chanFieldText() const { return chanField_; }
    [[nodiscard]] const std::string& nameFieldText() const { return newName_; }

    /// The name field was edited.
    void setName(std::string_view text);
    /// The channel field was edited. A text that is empty, names no channel, holds a part that is
    /// not a number, or names a channel that is not free disables OK and resets the field.
    void setChanString(std::string_view text);

    [[nodiscard]] SheetButton okButton() const { return okButton_; }
    bool ok();
    void cancel() { valid_ = false; }

    [[nodiscard]] bool isValid() const { return valid_; }
    [[nodiscard]] const std::string& name() const { return newName_; }
    /// The channel text accepted last.
    [[nodiscard]] const std::string& channels() const { return chanString_; }

    /// The channels a channel text names: "1-16" and "All Channels" are all sixteen; otherwise
    /// comma-separated numbers and from-to runs, where a part that is not a number counts as
    /// channel 0 and numbers outside 1-16 are kept (so the caller can refuse them).
    [[nodiscard]] static ODIndexSet channelsNamedBy(std::string_view text);

private:
    ODChannels available_;
    std::string freeMsg_;
    std::string chanField_;
    std::string newName_;
    std::string chanString_;
    SheetButton okButton_;
    bool valid_ = false;
};

} // namespace ondrelle
