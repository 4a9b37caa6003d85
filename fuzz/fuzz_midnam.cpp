// Bytes -> device -> MIDNAM text -> device: the whole reader with its repair, then the writer,
// on arbitrary input; the written text must read back. One context serves every input; each input gets a
// fresh device.
#include "SilentUserInterface.h"
#include "app/OpenDevice.h"
#include "midi/GlobalPrefs.h"
#include "midnam/MidnamReader.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Defaults.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

using namespace ondrelle;

namespace {

Context& fuzzContext() {
    static std::unique_ptr<Context> context = [] {
        Context::Ports ports;
        ports.ui = std::make_unique<fuzzing::SilentUserInterface>();
        auto c = std::make_unique<Context>(std::move(ports), std::filesystem::temp_directory_path() /
                                                                 "ondrelle-fuzz-settings.plist");
        return c;
    }();
    static Context::Scope scope(*context);
    static const bool registered = [] {
        registerApplicationDefaults(context->settings());
        context->settings().setReadOnly(true);
        context->settings().setBool("OD_128PatchLimit", true); // the sub-bank path as well
        return true;
    }();
    (void)registered;
    return *context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzContext();
    auto synth = std::make_unique<ODSynth>();
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
    MidnamReader::Options options;
    options.showsAlerts = false;
    (void)parseMidnamData(*synth, std::string_view(reinterpret_cast<const char*>(data), size), options);
    synth->postProcessFile(true);
    const std::string text = midnam::XMLdescription(*synth, 0, midnamWriteOptions(*synth));
    if (text.empty()) __builtin_trap(); // the header is always there
    // Whatever was read, what is written reads back as XML.
    auto back = std::make_unique<ODSynth>();
    Context::current().instance<GlobalPrefs>().setActiveSynth(back.get());
    if (!parseMidnamData(*back, text, options)) __builtin_trap();
    Context::current().instance<GlobalPrefs>().setActiveSynth(nullptr);
    return 0;
}
