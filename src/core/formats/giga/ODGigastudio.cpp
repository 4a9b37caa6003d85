/*
 * Turns a plain text instrument list into banks and patches of a device. The text is decoded,
 * split into lines and walked once: the first line of a block makes a bank, and the lines after it
 * become patches held in a pending array. That array goes to its bank when the next bank line
 * comes or the text ends, so both places are needed.
 */
#include "formats/giga/ODGigastudio.h"

#include "formats/ReaderEntries.h"
#include "formats/SequencerMapping.h"
#include "formats/TextDecoding.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/StringExtensions.h"

#include <cstdio>

namespace ondrelle {

namespace {

// "Bank %d": the word, a blank and a number (white space before the number allowed).
bool bankNumber(std::string_view line, int& number) {
    if (line.rfind("Bank ", 0) != 0) return false;
    // Skips the five characters of "Bank ".
    std::size_t p = 5;
    while (p < line.size() && (line[p] == ' ' || (line[p] >= '\t' && line[p] <= '\r')))
        ++p;
    std::size_t q = p;
    if (q < line.size() && (line[q] == '-' || line[q] == '+')) ++q;
    // A digit must follow the optional sign, so "Bank -" and "Bank A" are not numbered lines.
    if (q >= line.size() || line[q] < '0' || line[q] > '9') return false;
    number = intValue(line.substr(p));
    return true;
}

} // namespace

bool ODGigastudio::readTextForSynth(std::string_view text, ODSynth& synth) {
    if (text.find('\n') == std::string_view::npos && text.find('\r') == std::string_view::npos) return false;
    const auto lines = formats::splitLines(text);
    // The checks come before the device is touched, so a refused text leaves it unchanged.
    if (lines.size() < 3) return false;

    formats::addDefaultModeAndSet(synth);
    formats::UniqueNames freeNames = formats::freePatchListNames(synth);
    // Starts true so that the first line with content opens a bank even without an empty line
    // ahead of it.
    bool bankLineDue = true;
    ODBankPtr bank;
    ODPatchArray pending;
    int program = 0;
    int lsb = -1;
    for (const auto& line : lines) {
        // A separator does not end a block by itself; only an empty line makes the next line a
        // bank line.
        if (line == "============") continue;
        if (line.empty()) {
            bankLineDue = true;
            continue;
        }
        if (bankLineDue) {
            ODLog("about to start new bank...");
            if (bank && !pending.empty()) bank->setPatches(pending);
            pending.clear();
            int number = 0;
            // A line without a number, or with one outside 0 to 127, still makes a bank, but
            // neither it nor its patches get a bank select: "Bank 3" gives 3 and "Bank 200" gives
            // -1.
            lsb = bankNumber(line, number) && number >= 0 && number <= 127 ? number : -1;
            // Two blocks of one bank line are two banks, each with a list of its own.
            bank = synth.newUserBankNamed(freeNames.take(line));
            if (lsb >= 0) bank->setBankSelect(ODBankSelect(ODBankSelect::kUnset, std::uint8_t(lsb)));
            bankLineDue = false;
            continue;
        }
        auto patch = ODPatch::create();
        // The same program variable goes into every call and lives across lines and banks; its
        // value after the call becomes the patch number.
        patch->setName(gigaNameAndNum(line, program));
        patch->setPatchNum(program);
        if (lsb >= 0) patch->setBankSelect(ODBankSelect(ODBankSelect::kUnset, std::uint8_t(lsb)));
        pending.push_back(patch);
    }
    if (bank && !pending.empty()) bank->setPatches(pending);
    return true;
}

bool ODGigastudio::readFileNamedForSynth(const std::filesystem::path& path, ODSynth& synth) {
    const auto bytes = readFileBytes(path);
    if (!bytes) return false;
    return readTextForSynth(formats::decodeText(*bytes), synth);
}

namespace formats {
bool parseGiga(ODSynth& synth, const std::filesystem::path& path) {
    if (!ODGigastudio::readFileNamedForSynth(path, synth)) return false;
    finishRead(synth);
    return true;
}
} // namespace formats

} // namespace ondrelle
