/*
 * Makes middev entries and whole middev files as text for the device database tests. An entry is
 * built first, written out with a chosen line break and then placed between the list's tags, so
 * expected bytes come from the same entry writer that the database uses for its edits. Small
 * helpers put such text on disk and read it back.
 */
#pragma once
#include "devicedb/ODMiddevEntry.h"
#include "util/FileUtil.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace ondrelle::testing {

inline ODMiddevEntry makeEntry(std::string mfg, std::string model, std::string rcvChannels = "16") {
    ODMiddevEntry e;
    e.midiDeviceType().manufacturer = std::move(mfg);
    e.midiDeviceType().model = std::move(model);
    e.receives().maxChannels = std::move(rcvChannels);
    e.transmits().maxChannels = "1";
    e.transmits().flags = 56;
    e.receives().flags = 56;
    return e;
}

inline std::string entryText(const std::string& mfg, const std::string& model, const std::string& nl,
                             std::string rcv = "16") {
    return makeEntry(mfg, model, std::move(rcv)).xmlDescriptionWithBreak(nl);
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string fileText(const std::filesystem::path& p) {
    // An unreadable file gives the text "<missing>", so a comparison fails with a visible cause
    // instead of throwing.
    return readFileBytes(p).value_or("<missing>");
}

/// A file in the layout the database creates, with the given line break and entries.
inline std::string middevFile(const std::string& nl,
                              std::initializer_list<std::pair<std::string, std::string>> entries) {
    // With "\n" the gap between two entries is two breaks and a tab, 3 bytes; behind the last
    // entry stand two breaks without a tab.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nl + "<MIDIDeviceTypes>" + nl +
                    "\t<Author>T</Author>" + nl + nl;
    bool first = true;
    for (const auto& [mfg, model] : entries) {
        if (!first) s += nl + nl;
        first = false;
        s += "\t" + entryText(mfg, model, nl);
    }
    return s + nl + nl + "</MIDIDeviceTypes>";
}

} // namespace ondrelle::testing
