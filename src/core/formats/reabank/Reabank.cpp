/*
 * Converts between REAPER bank files and the device model. read() goes line by line: a bank line
 * closes the bank before it and opens a new one, program lines collect patches for the open bank,
 * and bad lines are noted while reading goes on. write() flattens the device first, then prints
 * its banks in the same line format and puts each note name list into a side file, noting what is
 * left out. sniff() recognises a file with the same bank line test and number parser that read()
 * uses.
 */
#include "formats/reabank/Reabank.h"

#include "formats/SequencerMapping.h"
#include "formats/TextDecoding.h"
#include "model/Note.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/StringExtensions.h"
#include "util/Unicode.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>

namespace ondrelle::formats::reabank {

namespace {

// read() matches these prefixes from the first character, case included, and write() puts them
// out, so changing either text stops files already written from giving their manufacturer or
// model.
constexpr std::string_view kManufacturer = "// Manufacturer:";
constexpr std::string_view kModel = "// Model:";

// The leading number of the text (0-127) and the rest after the blanks that follow it.
std::optional<int> leadingNumber(std::string_view& text) {
    text = trimBlanks(text);
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || n < 0 || n > 127) return std::nullopt;
    const std::size_t used = std::size_t(end - text.data());
    // A number must end at a blank or at the end of the text: "12 Piano" gives 12 and leaves
    // "Piano", "12a" gives nothing.
    if (used < text.size() && text[used] != ' ' && text[used] != '\t') return std::nullopt;
    text = trimBlanks(text.substr(used));
    return n;
}

bool isBankLine(std::string_view line) {
    // The length test comes first so that line[4] exists; the blank after the word keeps "Banks 1"
    // from counting as a bank line.
    return line.size() > 4 && caseInsensitiveEquals(line.substr(0, 4), "Bank") &&
           (line[4] == ' ' || line[4] == '\t');
}

bool isComment(std::string_view line) {
    return line.substr(0, 2) == "//";
}

} // namespace

bool sniff(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) return false;
    // Only the first lines are looked at: a bank file starts with comments and its first bank.
    for (const auto& raw : splitLines(bytes.substr(0, 4096))) {
        const std::string_view line = trimBlanks(raw);
        if (line.empty() || isComment(line)) continue;
        if (!isBankLine(line)) return false;
        std::string_view rest = line.substr(5);
        // Each call strips the number it read, so the first tests the MSB and the second the LSB:
        // "0 5 Strings" passes, "0 Strings" does not.
        return leadingNumber(rest) && leadingNumber(rest);
    }
    return false;
}

bool read(ODSynth& synth, std::string_view bytes, const std::string&, std::string& error) {
    if (bytes.find('\0') != std::string_view::npos) {
        error = "not a REAPER bank file (binary data)";
        return false;
    }
    const auto lines = splitLines(decodeText(bytes));
    std::vector<std::string> errors;
    ODBankPtr bank;
    ODPatchArray patches;
    ODBankSelect select;
    UniqueNames bankNames = freeBankNames(synth);
    bool skipping = false;
    // Patches reach a bank only here, so this must run before a new bank is opened and once more
    // after the last line; without an open bank it just clears the list.
    auto closeBank = [&] {
        if (bank) bank->setPatches(patches);
        bank.reset();
        patches.clear();
    };
    // Called only for a valid bank line, so a file without one adds no mode or channel set.
    auto ensureSet = [&] {
        if (synth.currentChannelSet()) return;
        addDefaultModeAndSet(synth);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trimBlanks(lines[i]);
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        if (line.empty()) continue;
        if (isComment(line)) {
            if (line.substr(0, kManufacturer.size()) == kManufacturer)
                synth.setManufacturer(std::string(trimBlanks(line.substr(kManufacturer.size()))));
            else if (line.substr(0, kModel.size()) == kModel)
                synth.setModel(std::string(trimBlanks(line.substr(kModel.size()))));
            continue;
        }
        if (isBankLine(line)) {
            // Closing comes before the numbers are checked, so that programs under a bad bank line
            // cannot land in the previous bank.
            closeBank();
            std::string_view rest = line.substr(5);
            const auto msb = leadingNumber(rest);
            const auto lsb = msb ? leadingNumber(rest) : std::nullopt;
            if (!msb || !lsb) {
                skipping = true; // its programs go with it
                errors.push_back(where + "a bank line needs MSB and LSB from 0 to 127: " + quotedLine(line));
                continue;
            }
            skipping = false;
            ensureSet();
            select = ODBankSelect(std::uint8_t(*msb), std::uint8_t(*lsb));
            std::string name(rest);
            // A line "Bank 0 5" without a name gives "Bank 0/5".
            if (name.empty()) name = "Bank " + std::to_string(*msb) + "/" + std::to_string(*lsb);
            bank = synth.newUserBankNamed(bankNames.take(name));
            bank->setBankSelect(select);
            continue;
        }
        std::string_view rest = line;
        const auto program = leadingNumber(rest);
        if (!program) {
            errors.push_back(where + "neither a bank line nor a program from 0 to 127: " + quotedLine(line));
            continue;
        }
        // Tested after the number, so that an unreadable line in a skipped bank is still reported,
        // while its readable programs are dropped silently.
        if (skipping) continue;
        if (!bank) {
            errors.push_back(where + "program " + std::to_string(*program) + " before the first bank line");
            continue;
        }
        auto patch = ODPatch::create();
        patch->setName(std::string(rest));
        patch->setPatchNum(*program);
        // The display number counts from 1: "0 Piano" gets patch number 0 and display ID "1".
        patch->setDisplayID(std::to_string(*program + 1));
        patch->setBankSelect(select);
        patches.push_back(std::move(patch));
    }
    closeBank();
    if (errors.empty()) return true;
    // The first message is given in full and the others only as a count; the banks read so far
    // stay in the device.
    error = errors.front();
    if (errors.size() > 1) error += " (and " + countOf(errors.size() - 1, "more problem") + ")";
    return false;
}

namespace {

// A file name from a name: no folder separators, no leading dot.
std::string fileNamePart(const std::string& name) {
    std::string out = oneLine(name);
    replaceCharWithChar(out, '/', ':');
    // Dots are stripped until none leads: "..Pads" gives "Pads", and a name of dots only becomes
    // "Notes".
    while (!out.empty() && out.front() == '.')
        out.erase(out.begin());
    return out.empty() ? std::string("Notes") : out;
}

} // namespace

ExportOutput write(const ODSynth& synth) {
    ExportOutput out;
    // A bank line always has both numbers: what is not set is written as 0.
    FlatOptions options;
    options.mergeSelects = true;
    options.written = zeroForUnset;
    const FlatDevice flat = flatten(synth, options);
    out.notWritten = notWritten(synth, {&flat});

    std::string& s = out.bytes;
    s += "// REAPER bank/program file written by Ondrelle\n";
    if (!synth.manufacturer().empty())
        s += std::string(kManufacturer) + " " + oneLine(synth.manufacturer()) + "\n";
    if (!synth.model().empty()) s += std::string(kModel) + " " + oneLine(synth.model()) + "\n";
    std::size_t bound = 0;
    for (const auto& bank : flat.banks) {
        const std::string name = oneLine(bank.name);
        s += "\nBank " + std::to_string(bank.select.bs0()) + " " + std::to_string(bank.select.bs32()) +
             (name.empty() ? "" : " " + name) + "\n";
        for (const auto& [patch, select] : bank.patches) {
            s += std::to_string(patch->patchNum()) + " " + oneLine(std::string(patch->name())) + "\n";
            // This counts patches, not lists: two patches sharing one list add 2.
            if (patch->noteList()) ++bound;
        }
    }
    if (bound)
        out.notWritten.push_back("the note name lists of " + countOf(bound, "patch") +
                                 " not written (the note names go in files of their own)");
    if (!synth.controllerLists().empty())
        out.notWritten.push_back(countOf(synth.countOfControllerLists(), "control name list") +
                                 " not written");

    UniqueNames fileNames;
    const std::string stem = synth.model().empty() ? std::string() : fileNamePart(synth.model()) + " - ";
    for (const auto& list : flat.noteLists) {
        auto notes = list->notes();
        // Stable sorting keeps notes of equal number in list order, so the set below lets the
        // first of them through and drops the later ones.
        std::stable_sort(notes.begin(), notes.end(),
                         [](const auto& a, const auto& b) { return a->midiNote() < b->midiNote(); });
        std::string text;
        std::set<int> written;
        for (const auto& note : notes)
            if (note->midiNote() >= 0 && note->midiNote() <= 127 && written.insert(note->midiNote()).second)
                text += std::to_string(note->midiNote()) + " " + oneLine(note->name()) + "\n";
        out.sideFiles.emplace_back(fileNames.take(stem + fileNamePart(list->name())) + ".txt",
                                   std::move(text));
    }
    return out;
}

} // namespace ondrelle::formats::reabank
