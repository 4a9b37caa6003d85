// Bytes as a MIDNAM file in the import browser's folder: the scan, the listing of its name lists
// and the import of every listed list into the device's banks, on arbitrary input. One context
// and one folder serve every input; each input gets a fresh device.
#include "SilentUserInterface.h"
#include "formats/import/ImportBrowserPresenter.h"
#include "midi/GlobalPrefs.h"
#include "model/ODChannelSet.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Defaults.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace ondrelle;
namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    // The process id keeps parallel fuzzing processes from overwriting each other's input.midnam.
    static const fs::path f =
        fs::temp_directory_path() / ("ondrelle-fuzz-import-" + std::to_string(::getpid()));
    return f;
}

Context& fuzzContext() {
    static std::unique_ptr<Context> context = [] {
        Context::Ports ports;
        ports.ui = std::make_unique<fuzzing::SilentUserInterface>();
        return std::make_unique<Context>(std::move(ports),
                                         fs::temp_directory_path() / "ondrelle-fuzz-settings.plist");
    }();
    static Context::Scope scope(*context);
    static const bool ready = [] {
        registerApplicationDefaults(context->settings());
        context->settings().setReadOnly(true);
        context->settings().setOverride("OD_midiBackend", Value("virtual"));
        context->settings().setOverride("OD_saveFormat", Value(0));
        // The patch folder setting names just this target's own folder, which ties the browser to
        // the file written for each input.
        context->settings().setOverride("OD_defaultPatchFolders",
                                        Value(Value::Array{Value(folder().string())}));
        // The subfolder has the same name as the manufacturer passed to the browser for each
        // input; change both together.
        fs::create_directories(folder() / "Acme");
        return true;
    }();
    (void)ready;
    return *context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Context& context = fuzzContext();
    {
        // The inner block closes the stream, and so flushes it, before the browser looks at the
        // folder. Truncating matters because the file is reused: after a 500-byte input, a 20-byte
        // one must leave 20 bytes.
        std::ofstream out(folder() / "Acme" / "input.midnam", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto synth = std::make_unique<ODSynth>();
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
    auto set = std::make_shared<ODChannelSet>();
    set->setChannels("1");
    synth->addChannelNameSet(set);
    synth->newUserBankNamed("Piano");
    synth->newUserBankNamed("Strings");
    synth->setStartingUp(false);

    TableData params = TableData::cols({"manufacturer", "model", "caller"});
    params.addRow();
    params.setObjectForField(Value("Acme"), "manufacturer");
    params.setObjectForField(Value("X1"), "model");
    // Declared after the device it refers to, so it is destroyed first on return.
    ImportBrowserPresenter browser(context, *synth, params, {});
    browser.windowDidLoad();
    browser.selectFiles({0});
    const int rows = browser.data().rowCount();
    // Rows 0, 1, 2, 3 get destinations 1, 2, 1, 2, so from the third row on several lists share a
    // destination. With no rows the loop does nothing and the import still runs.
    for (int r = 0; r < rows; ++r)
        browser.setDestination(r, 1 + r % 2);
    browser.import();
    // The device is freed on return, so the prefs, which outlive this input, must let go of its
    // pointer first.
    Context::current().instance<GlobalPrefs>().setActiveSynth(nullptr);
    return 0;
}
