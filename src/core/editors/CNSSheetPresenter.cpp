/*
 * Parses typed channel text into a set of numbers and decides from that and the name whether OK is
 * enabled. setName() and setChanString() run on each edit and keep the texts and the button state;
 * ok() only tests that state and marks the sheet valid, after which the caller reads name() and
 * channels(). Number 0 in a parsed set marks a part that cannot be a channel.
 */
#include "editors/CNSSheetPresenter.h"

#include "util/StringExtensions.h"

#include <algorithm>

namespace ondrelle {

CNSSheetPresenter::CNSSheetPresenter(const ODChannels& available)
    : available_(available)
    , freeMsg_(available.onChannelString())
    , chanField_(freeMsg_) {}

ODIndexSet CNSSheetPresenter::channelsNamedBy(std::string_view text) {
    ODIndexSet out;
    if (text == "All Channels" || text == "1-16") {
        for (int c = 1; c <= 16; ++c)
            out.insert(c);
        return out;
    }
    std::size_t start = 0;
    // start may equal the size, so a text ending in a comma still yields a last, empty piece
    // instead of losing it.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string_view piece = text.substr(start, comma == text.npos ? text.npos : comma - start);
        // A hyphen after the first non-blank character joins a run; a leading one is a sign.
        std::size_t first = piece.find_first_not_of(" \t");
        std::size_t hyphen = first == piece.npos ? piece.npos : piece.find('-', first + 1);
        if (hyphen != piece.npos) {
            // Examples: "0-3" gives 0, 1, 2, 3; "14-40" gives 14 to 17; "5-3" gives only 0, as the
            // loop does not run.
            int from = intValue(piece.substr(0, hyphen));
            int to = intValue(piece.substr(hyphen + 1));
            if (from < 1 || to < 1) out.insert(0);
            // Runs are capped at 17: anything past 16 is not a channel, and one such is enough.
            for (int c = std::max(from, 1); c <= std::min(to, 17); ++c)
                out.insert(c);
            if (to < from) out.insert(0);
        } else {
            out.insert(intValue(piece));
        }
        if (comma == text.npos) break;
        start = comma + 1;
    }
    return out;
}

void CNSSheetPresenter::setName(std::string_view text) {
    if (text == newName_) return;
    newName_ = std::string(text);
    okButton_.enabled = !newName_.empty() && !chanString_.empty();
}

void CNSSheetPresenter::setChanString(std::string_view text) {
    const ODIndexSet named = text.empty() ? ODIndexSet{} : channelsNamedBy(text);
    bool bad = named.empty() || named.count(0) != 0;
    // The range is tested before isOn(), which is therefore asked only about 1 to 16.
    if (!bad)
        for (int c : named)
            if (c < 1 || c > 16 || !available_.isOn(c)) bad = true;
    if (bad) {
        okButton_.enabled = false;
        chanField_ = freeMsg_;
        return;
    }
    chanField_ = std::string(text);
    if (text != chanString_) {
        chanString_ = std::string(text);
        okButton_.enabled = !newName_.empty();
    }
}

bool CNSSheetPresenter::ok() {
    if (!okButton_.enabled || newName_.empty() || chanString_.empty()) return false;
    valid_ = true;
    return true;
}

} // namespace ondrelle
