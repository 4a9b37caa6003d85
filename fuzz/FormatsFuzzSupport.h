/*
 * Gives the format fuzz targets one context for the whole process and a separate device for each
 * newDevice call. The first call builds the context and its settings, and later inputs reuse them.
 * The caller owns the returned device, while the shared GlobalPrefs are handed only a raw pointer
 * to it.
 */
#pragma once
// The context the format fuzz targets share: silent user interface, read-only default settings.
#include "SilentUserInterface.h"
#include "midi/GlobalPrefs.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Defaults.h"
#include "util/Log.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace ondrelle::fuzzing {

inline Context& context() {
    static std::unique_ptr<Context> c = [] {
        Context::Ports ports;
        ports.ui = std::make_unique<SilentUserInterface>();
        return std::make_unique<Context>(std::move(ports), std::filesystem::temp_directory_path() /
                                                               "ondrelle-fuzz-formats-settings.plist");
    }();
    // Declared after c, so at exit the scope is destroyed before the context it refers to.
    static Context::Scope scope(*c);
    static const bool ready = [] {
        registerApplicationDefaults(c->settings());
        c->settings().setReadOnly(true);
        c->settings().setOverride("OD_midiBackend", Value("virtual"));
        setLogSink([](std::string_view) {});
        return true;
    }();
    (void)ready;
    return *c;
}

/// A fresh device, active, as a document makes it before reading.
inline std::unique_ptr<ODSynth> newDevice() {
    context();
    auto synth = std::make_unique<ODSynth>();
    // A second call within one input makes the newer device the active one.
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
    return synth;
}

// Nothing is copied, so the view is valid only as long as data is.
inline std::string_view bytesOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace ondrelle::fuzzing
