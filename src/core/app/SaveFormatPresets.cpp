/*
 * Turns a save format number into a set of write options in the settings. SaveFormatPresets
 * watches the stored number and calls applySaveFormatPreset with each new value; the function can
 * also be called directly to apply a preset again.
 */
#include "app/SaveFormatPresets.h"

#include "ui/Context.h"
#include "util/SettingsKeys.h"

namespace ondrelle {

void applySaveFormatPreset(Settings& s, std::int64_t format) {
    using namespace keys;
    // Both presets set the same 13 keys, so switching leaves nothing over from the other one; a
    // key added to one branch belongs in the other too. Each clears the other's marker (ptDefaults
    // or dpDefaults) before setting its own last, so the two are not both true in between.
    if (format == 0) {
        for (auto key : {ptDefaults, writeBankSx, includeMfgInFilename, patchLimit128, singleModeAllChSets})
            s.setBool(key, false);
        for (auto key : {middevMfgFolders, writeControllers, writeModeName, writeModeSx, writeNotelist,
                         writePatchMidi, emptyBanks, dpDefaults})
            s.setBool(key, true);
    } else if (format == 1) {
        for (auto key : {emptyBanks, dpDefaults, writeBankSx, writePatchMidi, writeModeName, middevMfgFolders,
                         writeControllers, writeModeSx, writeNotelist})
            s.setBool(key, false);
        for (auto key : {singleModeAllChSets, patchLimit128, includeMfgInFilename, ptDefaults})
            s.setBool(key, true);
    }
    s.synchronize();
}

SaveFormatPresets::SaveFormatPresets(Context& context) {
    Settings& settings = context.settings();
    observation_ = settings.observe(keys::saveFormat, [&settings](const Value&, const Value& newValue) {
        // A removed value names no format: nothing to apply, but the change is still written.
        if (newValue.isNull())
            settings.synchronize();
        else
            applySaveFormatPreset(settings, newValue.toInt());
    });
}

} // namespace ondrelle
