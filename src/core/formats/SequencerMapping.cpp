#include "formats/SequencerMapping.h"

#include "midnam/XMLReader.h"
#include "model/MIDIBlock.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/StringExtensions.h"

#include <algorithm>

namespace ondrelle::formats {

ODModePtr addDefaultModeAndSet(ODSynth& synth) {
    auto mode = std::make_shared<ODMode>();
    mode->setName("Default");
    synth.addObjectToModes(mode);
    auto set = std::make_shared<ODChannelSet>();
    set->setName("Default");
    set->setChannels("1-16");
    set->setMode(mode);
    synth.addChannelNameSet(set);
    mode->addChannelsFromSet(set);
    synth.setCurrentMode(mode);
    return mode;
}

ODBankPtr addBank(ODSynth& synth, const std::string& name, const ODBankSelect& select,
                  const ODPatchArray& patches) {
    std::string unique = name;
    for (int i = 2; !synth.bankNameIsUnique(unique) || synth.patchListNamed(unique); ++i)
        unique = name + " " + std::to_string(i);
    auto bank = synth.newUserBankNamed(unique);
    bank->setBankSelect(select);
    for (const auto& p : patches)
        p->setBankSelect(select);
    if (!patches.empty()) bank->setPatches(patches);
    return bank;
}

std::string uniqueNoteListName(const ODSynth& synth, const std::string& base) {
    std::string name = base;
    for (int i = 2; synth.noteListExists(name); ++i)
        name = base + " " + std::to_string(i);
    return name;
}

ODBankSelect effectiveBankSelect(const ODBank& bank, const ODPatch& patch) {
    if (!bank.isCollection() && bank.bankSelect().assigned()) return bank.bankSelect();
    return patch.bankSelect().assigned() ? patch.bankSelect() : bank.bankSelect();
}

std::vector<FlatBank> flatBanks(const ODSynth& synth) {
    std::vector<FlatBank> out;
    for (const auto& bank : synth.allBanks()) {
        const std::size_t first = out.size();
        out.push_back({bank->name(), bank->bankSelect(), {}, bank.get()});
        for (const auto& patch : bank->patches()) {
            const ODBankSelect select = effectiveBankSelect(*bank, *patch);
            auto it = std::find_if(out.begin() + std::ptrdiff_t(first), out.end(),
                                   [&](const FlatBank& b) { return b.select == select; });
            if (it == out.end()) {
                if (out[first].patches.empty()) {
                    out[first].select = select;
                    it = out.begin() + std::ptrdiff_t(first);
                } else {
                    out.push_back({bank->name() + " (" + select.bankSelectString(0) + "/" +
                                       select.bankSelectString(32) + ")",
                                   select,
                                   {},
                                   bank.get()});
                    it = out.end() - 1;
                }
            }
            it->patches.push_back(patch);
        }
    }
    return out;
}

std::string countOf(std::size_t n, std::string_view singular) {
    return std::to_string(n) + " " + std::string(singular) + (n == 1 ? "" : "s");
}

void notWrittenStructure(const ODSynth& synth, bool keepsModeInit, std::vector<std::string>& notWritten) {
    if (synth.countOfModes() > 1)
        notWritten.push_back(countOf(synth.countOfModes(), "mode") + " not written");
    if (synth.countOfChannelSets() > 1)
        notWritten.push_back(countOf(synth.countOfChannelSets(), "channel name set") + " not written");
    std::size_t modeInits = 0;
    for (const auto& mode : synth.modes())
        modeInits += mode->midiInitialization().hasMsgs();
    // A format that keeps one initialization keeps the first mode's.
    if (keepsModeInit && modeInits) {
        const bool firstHas = synth.modes().front()->midiInitialization().hasMsgs();
        modeInits -= firstHas;
    }
    if (modeInits) notWritten.push_back(countOf(modeInits, "mode initialization") + " not written");
    std::size_t bankInits = 0;
    for (const auto& bank : synth.allBanks())
        bankInits += bank->midiInitialization().hasMsgs();
    if (bankInits) notWritten.push_back(countOf(bankInits, "bank initialization") + " not written");
    std::size_t groups = 0;
    for (const auto& list : synth.noteLists())
        groups += list->groupCount();
    if (groups) notWritten.push_back(countOf(groups, "note group") + " not written");
}

void appendXmlText(std::string& out, std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (c == '\t') c = ' ';
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r') continue;
        kept += c;
    }
    appendExpandedAmps(out, kept);
}

void appendXmlAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendXmlText(out, value);
    out += '"';
}

bool readXml(std::string_view bytes, const XMLElementTable& table, XMLHandler& handler, std::string& error) {
    XMLReader reader(table);
    reader.setShowsAlerts(false);
    for (int i = 0; i < table.size(); ++i)
        reader.setHandlerForElement(handler, i);
    const bool ok = reader.readData(bytes);
    reader.finishedReading();
    if (!ok) error = reader.lastError().empty() ? std::string("not well-formed XML") : reader.lastError();
    return ok;
}

std::string deviceTitle(const ODSynth& synth) {
    const std::string& maker = synth.manufacturer();
    const std::string& model = synth.model();
    if (maker.empty() || model.rfind(maker, 0) == 0) return model;
    if (model.empty()) return maker;
    return maker + " " + model;
}

} // namespace ondrelle::formats
