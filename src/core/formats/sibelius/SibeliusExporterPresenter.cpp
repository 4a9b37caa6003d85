/*
 * Turns chosen banks of a device into the text of a Sibelius sound set and saves it where the user
 * picks. The constructor loads the instrument names and runs makeSounds, which flattens the
 * patches of the banks into one program list and describes a bank as a range of positions in that
 * list. exportText reads those lists and the header values without changing them, and exportSet
 * hands its text to saveExport. The ranges fit the list they were built with, so programs and
 * groups have to be rebuilt together.
 */
#include "formats/sibelius/SibeliusExporterPresenter.h"

#include "model/Note.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "ui/UserInterface.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/Resources.h"
#include "util/Value.h"

namespace ondrelle {

namespace {

// A resource that is absent or does not parse gives an empty list, and the export then has an
// empty BestSoundsForInstruments block. Entries that are not strings are skipped.
std::vector<std::string> loadInstruments() {
    std::vector<std::string> out;
    const auto bytes = resource("sibInstr.plist");
    if (!bytes) return out;
    const auto value = plist::parse(*bytes);
    if (!value) return out;
    for (const auto& v : value->asArray())
        if (v.isString()) out.push_back(v.toString());
    return out;
}

} // namespace

void ODSibeliusProgram::appendToExport(std::string& text) const {
    text += "\t\t" + selectString + " \"" + name + "\"\n\t\t{\n";
    text += "\t\t\tChannelMask \"" + std::to_string(chMask) + "\"\n";
    // A program without notes gets no NoteNames block at all, rather than an empty one.
    if (!notes.empty()) {
        text += "\t\t\tNoteNames\n\t\t\t{\n";
        for (const auto& n : notes)
            text += "\t\t\t\t" + std::to_string(n->midiNote()) + " \"" + n->name() + "\"\n";
        text += "\t\t\t}\n";
    }
    text += "\t\t}\n";
}

void ODSibeliusGroup::appendToExport(std::string& text) const {
    text += "\t\t\"" + name + "\"\n\t\t{\n";
    // Positions count from 0 over the whole set, not within the bank: location 128 with length 2
    // writes 128 and 129.
    for (std::uint32_t i = 0; i < indexes.length; ++i)
        text += "\t\t\t" + std::to_string(indexes.location + i) + "\n";
    text += "\t\t}\n";
}

SibeliusExporterPresenter::SibeliusExporterPresenter(ODSynth& synth, const ODBankArray& banks,
                                                     UserInterface& ui)
    : synth_(synth)
    , ui_(ui)
    , sibInstruments_(loadInstruments()) {
    makeSounds(banks);
}

void SibeliusExporterPresenter::makeSounds(const ODBankArray& banks) {
    sibPrograms_.clear();
    sibGroups_.clear();
    // Equals the size of sibPrograms_ throughout. Banks of 128 and 64 patches get the ranges {0,
    // 128} and {128, 64}.
    std::uint32_t position = 0;
    for (const auto& bank : banks) {
        // A null bank gets no group and leaves the position alone, so later ranges still fit.
        if (!bank) continue;
        const auto& patches = bank->patches();
        // The range is stored before the patches are added, while position is still the bank's
        // first program. It holds because the loop below adds exactly one program per patch.
        sibGroups_.push_back({bank->name(), {position, std::uint32_t(patches.size())}});
        // A bank outside every channel name set has mask 0 (and is no reason for an alert).
        std::uint16_t mask = 0;
        // When several sets contain the bank, the first one decides the mask.
        for (const auto& set : synth_.channelSets())
            if (set->containsBank(bank.get())) {
                mask = set->bits();
                break;
            }
        for (const auto& patch : patches) {
            ODSibeliusProgram program;
            program.name = patch->name();
            program.selectString = patch->bankSelect().sibeliusString() + std::to_string(patch->patchNum());
            program.chMask = mask;
            if (auto list = patch->noteList(); list && list->notesCount() > 0) program.notes = list->notes();
            sibPrograms_.push_back(std::move(program));
            ++position;
        }
    }
}

std::string SibeliusExporterPresenter::exportText(const ODSibeliusHeader& h) const {
    std::string s =
        "{\n\tFileVersion \"20000\"\n\tMIDIDevice \"" + synth_.manufacturer() + " " + synth_.model() + "\"\n";
    s += "\tHeader\n\t{\n\t\tDefaultDevice \"False\"\n";
    s += std::string("\t\tProgramsCountFrom0 \"") + (h.programsCountFrom0 ? "True" : "False") + "\"\n";
    // The item position counts from 0 and the written value from 1, so the default 0 becomes "1".
    s += "\t\tSensitivity \"" + std::to_string(h.velocityCurve + 1) + "\"\n";
    s += "\t\tKontaktSet \"False\"\n\t\tAddOn \"False\"\n\t}\n";
    s += "\tControllers\n\t{\n";
    s += "\t\tSustainOff \"" + std::to_string(h.sustainOff) + "\"\n";
    s += "\t\tSustainOn \"" + std::to_string(h.sustainOn) + "\"\n";
    s += "\t\tSustainPedal \"" + std::to_string(h.sustainPedal) + "\"\n";
    s += "\t\tReverb \"" + std::to_string(h.reverb) + "\"\n";
    s += "\t\tPan \"" + std::to_string(h.pan) + "\"\n\t}\n";
    s += "\tPrograms\n\t{\n";
    for (const auto& p : sibPrograms_)
        p.appendToExport(s);
    s += "\t}\n\tGroups\n\t{\n";
    for (const auto& g : sibGroups_)
        g.appendToExport(s);
    s += "\t}\n\tBestSoundsForInstruments\n\t{\n";
    for (const auto& name : sibInstruments_)
        s += "\t\t\"" + name + "\"\n";
    s += "\t}\n}\n";
    return s;
}

std::string SibeliusExporterPresenter::proposedFileName() const {
    return synth_.manufacturer() + " " + synth_.model() + ".set";
}

bool SibeliusExporterPresenter::exportSet(const ODSibeliusHeader& header) {
    const std::string text = exportText(header);
    return !text.empty() && saveExport(text);
}

bool SibeliusExporterPresenter::saveExport(const std::string& text) {
    PanelOptions options;
    options.directory = expandTilde("~/Desktop");
    // The proposed name comes from the device: "/" would make it a path.
    std::string name = proposedFileName();
    for (char& c : name)
        if (c == '/') c = ':';
    options.fileName = name;
    options.fileTypes = {"set"};
    const auto result = ui_.savePanel(options);
    // A panel closed without a path returns false, as a failed write does, so the caller cannot
    // tell the two apart.
    if (!result || result->paths.empty()) return false;
    return writeFileAtomically(result->paths.front(), text);
}

} // namespace ondrelle
