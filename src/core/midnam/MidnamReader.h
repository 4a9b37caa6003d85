#pragma once
#include "midnam/XMLReader.h"
#include "model/ModelTypes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrelle {

class Context;
class Note;
class NoteGroup;
class ODPatch;
class ODSynth;

/// The number given to each note name list read, counted across every file read while the
/// program runs (one per context: `context.instance<NoteListCounter>()`).
class NoteListCounter {
public:
    explicit NoteListCounter(Context&) {}
    /// The next number: 1, 2, 3, ...
    std::int32_t next() { return ++count_; }

private:
    std::int32_t count_ = 0;
};

/// Reads a MIDNAM document into a device by handing elements over from object to object: the
/// device takes the document-level elements, each object it makes registers for its own
/// children. References by name (a bank's separately listed patches, a patch's note list) are
/// bound once the whole file is read.
///
/// Values the model has no place for are ignored: channels outside 1-16, controls outside
/// 0-127, notes outside 0-127, bank select values outside 0-127.
class MidnamReader {
public:
    struct Options {
        /// When the file names several models: the one to take without asking (when it is among
        /// them).
        std::optional<std::string> preferredModel;
        /// Otherwise the user chooses: the application runs its model-choice sheet through the
        /// UserInterface port here (app/OpenDevice.h, midnamReadOptions). An answer that is not
        /// one of the models, or no chooser, takes the first model.
        std::function<std::string(const std::vector<std::string>&)> chooseModel;
        /// The context whose UserInterface port shows a parse error's alert and whose counter
        /// numbers the note lists read. Without one no alert is shown and the note lists are
        /// numbered from 1 within the read.
        Context* context = nullptr;
        /// Whether a parse error shows the alert (the fuzz target turns it off).
        bool showsAlerts = true;
    };

    explicit MidnamReader(ODSynth& synth);
    MidnamReader(ODSynth& synth, Options options);
    ~MidnamReader();
    MidnamReader(const MidnamReader&) = delete;
    MidnamReader& operator=(const MidnamReader&) = delete;

    /// The read of a file; false on a parse error or when the
    /// file cannot be opened.
    bool readFile(const std::filesystem::path& path);
    /// The same for bytes in memory; the error alert names `fileName`.
    bool readData(std::string_view data, const std::string& fileName = "The document");

    /// The parse error of the last read ("line 3, column 7: mismatched tag"), empty after a good one.
    [[nodiscard]] const std::string& lastError() const { return lastError_; }

    struct State; // the handlers and what they share

private:
    bool run(const std::function<bool(XMLReader&)>& parse);

    ODSynth& synth_;
    Options options_;
    std::string lastError_;
};

} // namespace ondrelle

namespace ondrelle {
/// Reads a MIDNAM file into the device: `reading` set during the read; after a good read it is cleared, the
/// system-exclusive ID is read and the device's stored settings are loaded. False when the read
/// failed (what was read stays, `reading` stays set).
bool parseMidnamFile(ODSynth& synth, const std::filesystem::path& path, const MidnamReader::Options& options);
/// The same over bytes in memory.
bool parseMidnamData(ODSynth& synth, std::string_view data, const MidnamReader::Options& options,
                     const std::string& fileName = "The document");

/// A patch made from a Patch element: its Name, Number (the display text) and ProgramChange.
[[nodiscard]] ODPatchPtr patchFromElement(const XMLElement& e);
/// Applies an element inside a Patch to it: ProgramChange, a bank select ControlChange (other
/// controllers and values outside 0-127 are ignored), UsesNoteNameList (a note reference of the
/// synth, bound after the read). False for any other element.
bool readPatchChild(const XMLElement& e, ODPatch& patch, ODSynth& synth);
/// A note made from a Note element: its Number (null outside 0-127) and Name.
[[nodiscard]] std::shared_ptr<Note> noteFromElement(const XMLElement& e);

/// Reads what a NoteNameList element holds into a list: its notes, and its groups, whose notes
/// join the list when the group ends. Registered for NoteGroup and Note from `begin` on, until
/// the caller registers another handler for them.
class NoteListReader : public XMLHandler {
public:
    /// The list the elements go to from now on; registers for NoteGroup and Note.
    void begin(const ODNoteListPtr& list, XMLReader& reader);
    [[nodiscard]] const ODNoteListPtr& list() const { return list_; }
    /// Hands the list over; later elements go to no list until the next `begin`.
    [[nodiscard]] ODNoteListPtr take() {
        inGroup_ = false;
        return std::move(list_);
    }

    void startingElem(XMLElement& e, XMLReader& reader) override;
    void endingElem(XMLElement& e, XMLReader& reader) override;

private:
    ODNoteListPtr list_;
    std::shared_ptr<NoteGroup> group_; ///< the last group read
    bool inGroup_ = false;             ///< notes go to the group (it has not ended)
};
} // namespace ondrelle
