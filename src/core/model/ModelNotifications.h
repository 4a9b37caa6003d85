#pragma once
#include <string_view>

/// The names of the notifications the model posts; the object is the bank, list or device that
/// changed.
namespace ondrelle::notifications {

/// A bank changed what its row shows (name, bank select, patch list); the bank tables refresh.
inline constexpr std::string_view banksUpdate = "BanksUpdate";
/// The banks themselves changed (added, removed, reordered); the bank tables reload.
inline constexpr std::string_view reloadBanks = "ReloadBanks";
/// A bank was added under a name of its own; the import browser rescans the device's banks.
inline constexpr std::string_view updateBanks = "UpdateBanks";
/// The device's channel name sets changed.
inline constexpr std::string_view channelSetUpdate = "ChannelSetUpdate";
/// A note list was added to or deleted from the device.
inline constexpr std::string_view noteListUpdate = "noteListUpdate";
/// The device's patch list registry changed: a list was added, renamed or removed.
inline constexpr std::string_view patchlistUpdate = "PatchlistUpdate";
/// An undo or redo was applied to the device.
inline constexpr std::string_view undoApplied = "UndoApplied";

} // namespace ondrelle::notifications
