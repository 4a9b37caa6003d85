/*
 * Holds a preview's title and text and the default writers that turn a device into its XML, Cubase
 * or FreeMIDI text.
 */
#include "editors/ODPreview.h"

#include "formats/cubase/ODCubaseModule.h"
#include "model/ODSynth.h"
#include "ui/Context.h"

namespace ondrelle {

ODPreview::ODPreview(Context&)
    : writers_(defaultWriters()) {}

ODPreview::Writers ODPreview::defaultWriters() {
    return {
        [](ODSynth& s) { return s.XMLdescription(0); },
        [](ODSynth& s) { return ODCubaseModule::cubaseFileString(s); },
        [](ODSynth& s) { return s.freeMIDIdescription(); },
    };
}

void ODPreview::setTitleContents(const std::string& title, const std::string& text) {
    title_ = title;
    text_.clear();
    text_ = text;
    visible_ = true;
    ++shown_;
    // Called last, so a listener reads the new contents and count.
    if (onChange_) onChange_();
}

} // namespace ondrelle
