#pragma once
#include "model/ModelTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrelle {

class Note;
class UserInterface;

/// One program of a sound set: a patch, how to select it and the channels it is on.
struct ODSibeliusProgram {
    std::string name;
    /// The bank select part (MSB/LSB/, empty values when not set) followed by the program number.
    std::string selectString;
    std::uint16_t chMask = 0;
    /// The notes of the patch's note list; empty when it has none.
    std::vector<std::shared_ptr<Note>> notes;

    void appendToExport(std::string& text) const;
};

/// One bank of a sound set: its name and the positions of its programs.
struct ODSibeliusGroup {
    std::string name;
    IndexRange indexes;

    void appendToExport(std::string& text) const;
};

/// The header values the exporter's window offers.
struct ODSibeliusHeader {
    /// The first numbering choice: programs count from 0.
    bool programsCountFrom0 = true;
    /// The position of the chosen velocity-curve item (written plus one).
    int velocityCurve = 0;
    int pan = 10;
    int reverb = 91;
    int sustainOff = 0;
    int sustainOn = 127;
    int sustainPedal = 64;
};

/// Builds a Sibelius sound set from chosen banks of a device and writes its text.
class SibeliusExporterPresenter {
public:
    /// Builds the programs and groups at once (`makeSounds`); the save panel goes through `ui`.
    SibeliusExporterPresenter(ODSynth& synth, const ODBankArray& banks, UserInterface& ui);

    void makeSounds(const ODBankArray& banks);
    [[nodiscard]] const std::vector<ODSibeliusProgram>& sibPrograms() const { return sibPrograms_; }
    [[nodiscard]] const std::vector<ODSibeliusGroup>& sibGroups() const { return sibGroups_; }
    /// The instrument names of the application resource "sibInstr".
    [[nodiscard]] const std::vector<std::string>& sibInstruments() const { return sibInstruments_; }

    /// The sound set text (line feeds, tabs).
    [[nodiscard]] std::string exportText(const ODSibeliusHeader& header) const;
    /// `export`: the text, then, when it is not empty, `saveExport`. True when a file was written.
    bool exportSet(const ODSibeliusHeader& header);
    /// A save panel in ~/Desktop proposing "<manufacturer> <model>.set"; the text is written as
    /// UTF-8, atomically. A failed write is silent. True when written.
    bool saveExport(const std::string& text);
    /// The name the save panel proposes.
    [[nodiscard]] std::string proposedFileName() const;

private:
    ODSynth& synth_;
    UserInterface& ui_;
    std::vector<ODSibeliusProgram> sibPrograms_;
    std::vector<ODSibeliusGroup> sibGroups_;
    std::vector<std::string> sibInstruments_;
};

} // namespace ondrelle
