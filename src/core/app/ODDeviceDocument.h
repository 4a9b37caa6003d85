#pragma once
#include "midi/MidiDevice.h"
#include "util/Settings.h"
#include "util/Value.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ondrelle {

class Context;
class DocumentsSaveState;
class ODSynth;
namespace formats {
struct SequencerFormat;
}

/// One device description on disk: its device, how it was read, how it is saved, and whether it
/// may close. Chooses the reader of a file (by its extension, else by the marks in its bytes),
/// runs the repair after reading, decides which window opens, and writes the save formats.
class ODDeviceDocument final : public MidiDeviceDocument {
public:
    /// The readers, as `readerUsed` names them.
    static constexpr const char* kMidnam = "midnam";
    static constexpr const char* kOMS = "oms";
    static constexpr const char* kCubase = "cubase";
    static constexpr const char* kGiga = "giga";
    static constexpr const char* kFreeMIDI = "freemidi";

    /// How a document is made: a document is made before it is known whether a file will be
    /// read into it.
    struct Options {
        /// A file is being read into the document: its device is made at once. Otherwise there is
        /// no device yet and the setup assistant is due.
        bool readingFile = false;
        /// The document's window is the setup assistant (always so when no file is read).
        bool useWizard = false;
    };

    /// `init`: with a file being read, a new device; otherwise no device and the setup assistant
    /// is due. The document and its device live in `context`.
    explicit ODDeviceDocument(Context& context);
    ODDeviceDocument(Context& context, Options options);
    ~ODDeviceDocument() override;
    ODDeviceDocument(const ODDeviceDocument&) = delete;
    ODDeviceDocument& operator=(const ODDeviceDocument&) = delete;

    /// A document read from the file, its device repaired (postProcessFile). `preferredModel`
    /// answers the model choice of a MIDNAM file naming several models.
    [[nodiscard]] static std::unique_ptr<ODDeviceDocument>
    initWithContentsOfFileOfType(Context& context, const std::filesystem::path& path, const std::string& type,
                                 std::optional<std::string> preferredModel = std::nullopt);

    [[nodiscard]] Context& context() const { return context_; }
    /// Whether a file is being read into the document (until its window decision is taken).
    [[nodiscard]] bool readingFile() const { return readingFile_; }
    /// Whether the document's window is the setup assistant (until its window decision is taken).
    [[nodiscard]] bool usesWizard() const { return useWizard_; }

    /// Chooses the reader and reads the file into the device. Always true: a file that fails to
    /// read gives a device with what the reader had filled in.
    bool readFromFileOfType(const std::filesystem::path& path, const std::string& type);
    /// Which reader the last read used ("midnam", "oms", "cubase", "giga", "freemidi", or the id of
    /// a sequencer format: "ins", "reabank", ...).
    [[nodiscard]] const std::string& readerUsed() const { return readerUsed_; }
    /// The user cancelled the choice of a model in a file naming several: the file is not opened.
    [[nodiscard]] bool openCancelled() const { return modelChoiceCancelled_; }
    /// Whether that reader got through the file.
    [[nodiscard]] bool readerSucceeded() const { return readerOk_; }
    /// Why not ("line 3, column 7: mismatched tag"); empty after a successful read.
    [[nodiscard]] const std::string& readerError() const { return readerError_; }
    /// The reader to use for the bytes of a file whose extension is not "midnam".
    [[nodiscard]] static const char* readerForContent(std::string_view bytes, bool readable);

    void makeWindowControllers();
    /// The setup assistant's answers ("mfg", "model", "chSets", "useExisting", "path"), or null.
    void setNewSynthData(const Value* answers);

    [[nodiscard]] ODSynth* synth() const { return synth_.get(); }
    /// Hands the device over (to a caller that keeps it without the document).
    [[nodiscard]] std::unique_ptr<ODSynth> takeSynth();
    [[nodiscard]] bool readingXML() const { return readingXML_; }

    // The file.
    [[nodiscard]] const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& path) { fileName_ = path; }
    /// The save format (0-3) the document's file is written in, so Save can write it in place;
    /// nothing without a file or for a file of a format that is only read (OMS, Gigastudio).
    [[nodiscard]] std::optional<int> fileFormat() const { return fileFormat_; }
    /// Read with errors: what could be read is shown, and the original file is not written
    /// over without asking.
    [[nodiscard]] bool isRecovered() const { return recovered_; }
    /// The name titles and questions use: the file's name, else the model, else "Untitled".
    [[nodiscard]] std::string displayName() const;
    /// Called when the file, the recovered mark or the device database notice changes.
    void setChangeObserver(std::function<void()> fn) { changeObserver_ = std::move(fn); }

    // The device database question, asked in the document's window instead of before it.
    /// Whether the window shows the notice that the device is not in the device database.
    [[nodiscard]] bool databaseNoticeShown() const { return databaseNotice_; }
    /// "Add it...": the setup assistant in its checking mode; the notice goes once the device
    /// database knows the device (names the assistant settles on are taken into the device).
    void locateInDeviceDatabase();
    /// "Not now" (false) or "Don't ask again" (true: the setting turns the
    /// question off for every document).
    void dismissDatabaseNotice(bool neverAgain);
    /// The device database was read again: the notice goes when it now knows the device.
    void deviceDatabaseChanged();
    [[nodiscard]] bool isDocumentEdited() const { return edited_; }
    /// The device was edited (or saved). An edit outside the undo history leaves no saved point
    /// to undo back to.
    void synthDirtyChanged(bool dirty) override;
    /// Called whenever the edited state changes (the window shows it).
    void setEditedObserver(std::function<void(bool edited)> fn) { editedObserver_ = std::move(fn); }
    [[nodiscard]] bool closed() const { return closed_; }

    // Saving.
    /// The file name for a save format (-1: the setting OD_saveFormat), "/" written as ":";
    /// nothing for another format or without a device.
    [[nodiscard]] std::optional<std::string> saveName(int format);
    /// The same for any device (-1 is not taken here: give the format).
    [[nodiscard]] static std::optional<std::string> saveNameOf(const ODSynth& synth, int format);
    /// The folder of the document's file; nothing without one.
    [[nodiscard]] std::optional<std::string> savePath() const;
    /// The text of a save format (0 and 1 MIDNAM, 2 Cubase, 3 FreeMIDI); nothing for another
    /// format or when no text was produced.
    [[nodiscard]] std::optional<std::string> textForFormat(int format);
    /// The same for any device.
    [[nodiscard]] static std::optional<std::string> textOf(ODSynth& synth, int format);
    /// Writes the document's own file in place when it has one of a save format; otherwise, and
    /// for a recovered document unless the user agrees to replace the original, it asks where as
    /// Save As does. True when a file was written.
    bool saveDocument();
    /// Asks for a location and format; the document then is the file written. True when written.
    bool saveDocumentAs();
    /// The format choice of the save panel changed: the format of this save and the name the
    /// panel proposes (returned).
    std::optional<std::string> setSaveFormat(int row);
    /// The folder the save panel goes to for the shortcut row: the default patch folder of that
    /// row (made when missing), or its subfolder named after the manufacturer when there is one.
    [[nodiscard]] std::string setShortcut(int row);
    /// Writes the text of the current save format to the path (UTF-8, atomically), with its log
    /// lines and alerts; then saves the device's settings. True when the file was written.
    bool saveTheDocument(const std::filesystem::path& path);

    // Closing.
    /// Asks about unsaved changes (Save, Don't Save, Cancel). True when the document closed. A
    /// cancelled or failed save keeps it open with its edits.
    bool canCloseDocument();
    /// Closes the document and its windows; the device goes.
    void close();
    /// Asks the application to close this document and open the file again; false.
    bool revertToSavedFromFileOfType(const std::string& path, const std::string& type);
    /// The framework's own saving is not used.
    [[nodiscard]] std::optional<std::string> dataRepresentationOfType(const std::string& type) const;

private:
    void makeDevice();
    [[nodiscard]] DocumentsSaveState& saveState() const;
    /// Reads the bytes with a sequencer format (instrument choice, read, the steps every reader
    /// ends with).
    void readSequencerFormat(const formats::SequencerFormat& format, std::string_view bytes,
                             const std::filesystem::path& path);
    void setEdited(bool edited);
    void changed();
    void showDatabaseNotice(bool shown);

    Context& context_;
    std::unique_ptr<ODSynth> synth_;
    std::optional<std::string> preferredModel_;
    std::string fileName_;
    std::string readerUsed_;
    std::string readerError_;
    bool readerOk_ = false;
    bool readingXML_ = false;
    bool doingSave_ = false;
    bool edited_ = false;
    bool closed_ = false;
    bool recovered_ = false;
    bool modelChoiceCancelled_ = false;
    bool databaseNotice_ = false;
    bool readingFile_ = false;
    bool useWizard_ = false;
    std::optional<int> fileFormat_;
    std::function<void(bool)> editedObserver_;
    std::function<void()> changeObserver_;
    Settings::Observation undoLimit_; // the history follows the setting while the document is open
};

} // namespace ondrelle
