/*
 * Builds a device from an OMS name document. The parser's position is the shared state: name
 * lists, channel map and mode records are read strictly in file order, and each step starts where
 * the one before it stopped. The modes are gathered first; each then becomes a channel name set
 * with its own user banks and patches, all under a single device mode. `parseOMS` finishes the
 * device only after a successful read.
 */
#include "formats/oms/OMSImport.h"

#include "formats/ReaderEntries.h"
#include "formats/oms/OMSParser.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "util/StringExtensions.h"

#include <map>

namespace ondrelle::formats {

namespace oms {

// Map bytes at or above `modeCount` count for no mode, and a tie for the donor goes to the lowest
// index. With three modes and a map of all zeros, mode 0 is the donor, mode 1 takes channel 16 and
// mode 2 takes channel 15.
void repairChannelMap(std::array<std::uint8_t, 16>& map, int modeCount) {
    if (modeCount <= 0) return;
    std::vector<int> owned(std::size_t(modeCount), 0);
    for (auto index : map)
        if (index < modeCount) ++owned[index];
    int distinct = 0;
    int donor = 0;
    for (int i = 0; i < modeCount; ++i) {
        if (owned[std::size_t(i)] > 0) ++distinct;
        if (owned[std::size_t(i)] > owned[std::size_t(donor)]) donor = i;
    }
    if (distinct >= modeCount) return;
    for (int i = 0; i < modeCount; ++i) {
        if (owned[std::size_t(i)] != 0) continue;
        // Searching down from channel 16 leaves the donor its lowest channels.
        int channel = 15;
        while (channel >= 0 && map[std::size_t(channel)] != donor)
            --channel;
        // The donor has no channel left, as happens with more modes than channels; the remaining
        // modes stay without one.
        if (channel < 0) break;
        map[std::size_t(channel)] = static_cast<std::uint8_t>(i);
    }
}

void setOMSPatches(ODBank& bank, const std::vector<OMSPatch>& patches) {
    ODPatchArray out;
    out.reserve(patches.size());
    for (const auto& p : patches) {
        auto patch = ODPatch::create();
        // The mask turns `kUnset` (0xFFFF) into 255; values read from the file are single bytes
        // and pass unchanged.
        patch->setBankSelect(ODBankSelect(std::uint8_t(p.bs0 & 0xFF), std::uint8_t(p.bs32 & 0xFF)));
        patch->setName(p.name);
        patch->setDisplayID(p.numStr);
        patch->setPatchNum(p.num);
        out.push_back(patch);
    }
    bank.setPatches(out);
}

void initFromOMSMode(ODSynth& synth, ODChannelSet& set, const OMSMode& mode) {
    set.setName(mode.name);
    for (int c = 1; c <= 16; ++c)
        if (mode.channels[std::size_t(c)]) set.setAvailableForChannel(true, c);
    set.setDefaultMidiChannel();
    for (const auto& omsBank : mode.banks) {
        auto bank = synth.newUserBankNamed(omsBank.name());
        bank->setBankSelect(
            ODBankSelect(std::uint8_t(omsBank.bs0 & 0xFF), std::uint8_t(omsBank.bs32 & 0xFF)));
        setOMSPatches(*bank, omsBank.patches);
    }
}

bool readOMSData(ODSynth& synth, OMSParser& parser, const std::string& fileName) {
    synth.setManufacturer(subStringFromCharToCharInclusive(fileName, '*', ' ', false));
    synth.setModel(subStringFromCharToCharInclusive(fileName, ' ', '*', false));

    (void)parser.read4();
    (void)parser.read2();
    // Taken as signed, so a count from 0x8000 up is negative and the loop does not run. The lists
    // themselves are dropped, but their length varies, so they must be read to reach the channel
    // map.
    const auto listCount = static_cast<std::int16_t>(parser.read2());
    for (int i = 0; i < listCount && !parser.exhausted(); ++i)
        (void)OMSNCList::read(parser);
    std::array<std::uint8_t, 16> map{};
    for (auto& b : map)
        b = parser.byte();
    (void)parser.read2();
    const auto modeCount = static_cast<std::int16_t>(parser.read2());
    if (modeCount <= 0 || parser.exhausted()) return true;

    // Must come before the loop below, which copies the map into each mode's channels.
    repairChannelMap(map, modeCount);
    std::vector<OMSMode> modes;
    for (int i = 0; i < modeCount && !parser.exhausted(); ++i) {
        OMSMode mode = OMSMode::read(parser);
        // Channels count from 1 and the map from 0: `map[0] == 2` puts channel 1 on the third
        // mode.
        for (int c = 1; c <= 16; ++c)
            mode.channels[std::size_t(c)] = map[std::size_t(c - 1)] == i;
        mode.makeBanks();
        modes.push_back(std::move(mode));
    }

    auto deviceMode = std::make_shared<ODMode>();
    deviceMode->setName("Mode 1");
    deviceMode->setModeNum(1);
    synth.addObjectToModes(deviceMode);
    synth.setCurrentMode(deviceMode);
    for (const auto& mode : modes) {
        auto set = std::make_shared<ODChannelSet>();
        synth.addChannelNameSet(set);
        initFromOMSMode(synth, *set, mode);
        deviceMode->addChannelsFromSet(set);
        set->setMode(deviceMode);
    }
    return true;
}

bool readOMS(ODSynth& synth, const std::filesystem::path& path) {
    // Nothing has been read yet, so `exhausted` can only come from the failed load in the
    // constructor.
    OMSParser parser(path);
    // A file that cannot be read at all is a failure; a short one is not.
    if (parser.exhausted()) return false;
    return readOMSData(synth, parser, path.filename().string());
}

} // namespace oms

bool parseOMS(ODSynth& synth, const std::filesystem::path& path) {
    if (!oms::readOMS(synth, path)) return false;
    finishRead(synth);
    return true;
}

} // namespace ondrelle::formats
