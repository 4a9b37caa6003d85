// Pasted and dropped patch text: the Gigastudio, Cakewalk and plain forms through the patch list
// editor's import, plus the dropped-address and legacy-encoding helpers.
#include "SilentUserInterface.h"
#include "editors/AddPatchSheetPresenter.h"
#include "editors/PatchListEditorPresenter.h"
#include "editors/PatchText.h"
#include "midi/GlobalPrefs.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Log.h"
#include "util/Unicode.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace ondrelle;

namespace {

// Stands in for the user during an import: runSheet confirms an add-patch sheet at once by calling
// ok() from inside the call, and any other sheet just returns true, so nothing waits for input.
class ConfirmingUI final : public fuzzing::SilentUserInterface {
public:
    bool runSheet(SheetPresenter& sheet) override {
        if (auto* a = dynamic_cast<AddPatchSheetPresenter*>(&sheet)) a->ok();
        return true;
    }
};

// One instance serves the whole process. Members are built in declaration order and destroyed in
// reverse, so the log capture and the context exist before the synth, list and editor, and outlive
// them.
struct World {
    static Context::Ports ports() {
        Context::Ports p;
        p.ui = std::make_unique<ConfirmingUI>();
        return p;
    }
    World()
        : context(ports(), std::filesystem::temp_directory_path() / "ondrelle-fuzz-patch-text.plist")
        , scope(context) {
        context.settings().setReadOnly(true);
        // Both overrides must be set before the synth is constructed below, so that nothing it
        // starts finds MIDI output switched on.
        context.settings().setOverride("OD_midiBackend", Value("virtual"));
        context.settings().setOverride("OD_midiOn", Value(false));
        synth = std::make_unique<ODSynth>();
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        synth->setStartingUp(false);
        list = ODPatchList::create();
        list->setName("Fuzz");
        editor = std::make_shared<PatchListEditorPresenter>(context, list, 0);
        editor->windowDidLoad();
    }
    LogCapture quiet;
    Context context;
    Context::Scope scope;
    std::unique_ptr<ODSynth> synth;
    ODPatchListPtr list;
    std::shared_ptr<PatchListEditorPresenter> editor;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World w;
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The first byte drives three choices, and the text starts after it. Byte 131 gives delimiter
    // 3 (131 % 4), ASCII start "3" (131 - 128) and, being odd, import index 0; an even byte
    // imports at index 1.
    w.context.settings().setOverride("OD_pasteDelim", Value(std::int64_t(data[0] % 4)));
    w.editor->setAsciiStart(std::to_string(int(data[0]) - 128));

    // The list and editor survive from one input to the next. Without emptying the list, earlier
    // patches would count towards the limit checked below.
    w.list->setPatches({});
    w.editor->importPatchesFromStringToIndex(text, data[0] & 1 ? 0 : 1);
    // Every name comes from the text, except the placeholders of a bounded number of gaps.
    if (w.list->count() > text.size() + patch_text::kMaxGigaNames) std::abort();

    // Text that yields no path is fine. A path that is returned must be absolute and free of NUL,
    // since a C file call would stop at the NUL and open a different name.
    if (auto path = patch_text::localPathOfURL(text)) {
        if (path->empty() || path->front() != '/') std::abort();
        if (path->find('\0') != std::string::npos) std::abort();
    }
    if (!isValidUtf8(patch_text::textFromBytes(text))) std::abort();
    return 0;
}
