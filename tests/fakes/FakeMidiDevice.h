#pragma once
#include "midi/MidiDevice.h"
#include "midi/SynthPrefs.h"
#include "ui/Context.h"

#include <string>
#include <vector>

namespace ondrelle::fakes {

/// A document that records what the device's settings told it.
class FakeMidiDocument final : public MidiDeviceDocument {
public:
    std::vector<bool> dirtyCalls;
    void synthDirtyChanged(bool dirty) override { dirtyCalls.push_back(dirty); }
};

/// A device with a model name, its settings and an optional document.
class FakeMidiDevice final : public MidiDevice {
public:
    explicit FakeMidiDevice(std::string model, FakeMidiDocument* document = nullptr)
        : model_(std::move(model))
        , document_(document)
        , prefs_(*this) {
        // A fake device lives in the test's context, as a document's device does.
        if (Context::hasCurrent()) setContext(&Context::current());
    }
    ~FakeMidiDevice() override { prefs_.releaseSettings(); }

    std::string deviceModelName() const override { return model_; }
    SynthPrefs& devicePrefs() override { return prefs_; }
    MidiDeviceDocument* deviceDocument() const override { return document_; }
    void setModel(std::string m) { model_ = std::move(m); }

private:
    std::string model_;
    FakeMidiDocument* document_;
    SynthPrefs prefs_;
};

} // namespace ondrelle::fakes
