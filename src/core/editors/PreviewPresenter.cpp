/*
 * Holds the title and text of the preview window and the functions that produce the text for each
 * save format. Callers pass finished text to setTitleContents(), which stores it and then notifies
 * the view.
 */
#include "editors/PreviewPresenter.h"

#include "app/OpenDevice.h"
#include "formats/cubase/ODCubaseModule.h"
#include "formats/freemidi/FreeMIDI.h"
#include "model/ODSynth.h"
#include "ui/Context.h"

namespace ondrelle {

PreviewPresenter::PreviewPresenter(Context&)
    : writers_(defaultWriters()) {}

PreviewPresenter::Writers PreviewPresenter::defaultWriters() {
    return {
        [](ODSynth& s) { return midnam::XMLdescription(s, 0, midnamWriteOptions(s)); },
        [](ODSynth& s) { return ODCubaseModule::cubaseFileString(s); },
        [](ODSynth& s) { return formats::freemidi::freeMIDIdescription(s); },
    };
}

void PreviewPresenter::setTitleContents(const std::string& title, const std::string& text) {
    title_ = title;
    text_.clear();
    text_ = text;
    visible_ = true;
    ++shown_;
    // Called last, so the view reads the new title, text and count together; showing the same text
    // again still notifies.
    if (onChange_) onChange_();
}

} // namespace ondrelle
