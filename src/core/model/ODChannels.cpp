/*
 * Reads channel text into a set of channel numbers and writes such a set back as text with
 * neighbours joined into ranges. Parsing replaces the old content and keeps only 1 to 16, but
 * addChannels inserts whatever it is given, so allOn, offChannels and channelString walk 1 to 16
 * themselves.
 */
#include "model/ODChannels.h"

#include "util/StringExtensions.h"

namespace ondrelle {

namespace {
bool isChannel(long c) {
    return c >= 1 && c <= 16;
}
} // namespace

ODChannels ODChannels::channelsFromString(std::string_view text) {
    ODChannels c;
    c.setFromString(text);
    return c;
}

ODChannels ODChannels::channelsFromIndexSet(const ODIndexSet& set) {
    ODChannels c;
    c.setFromIndexSet(set);
    return c;
}

void ODChannels::setFromString(std::string_view text) {
    channelsIndexSet_.clear();
    // "All Channels" needs its own test: it holds no number, so the loop below would leave the set
    // empty.
    if (text == "All Channels" || text == "1-16") {
        setAllOn();
        return;
    }
    std::size_t start = 0;
    // The <= lets a trailing comma yield one last empty piece, which parses as 0 and is dropped by
    // isChannel.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string_view piece =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        std::size_t hyphen = piece.find('-');
        if (hyphen != std::string_view::npos) {
            long from = intValue(piece.substr(0, hyphen));
            long to = intValue(piece.substr(hyphen + 1));
            // Both ends are limited to the valid channels: "14-20" adds 14, 15 and 16, while a
            // reversed range such as "5-2" adds nothing.
            for (long c = from < 1 ? 1 : from; c <= to && c <= 16; ++c)
                channelsIndexSet_.insert(int(c));
        } else {
            long c = intValue(piece);
            if (isChannel(c)) channelsIndexSet_.insert(int(c));
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

void ODChannels::setAllOn() {
    for (int c = 1; c <= 16; ++c)
        channelsIndexSet_.insert(c);
}

bool ODChannels::allOn() const {
    // Together with the loop this demands exactly 1 to 16; an extra number outside that range
    // makes the size 17 and the answer false.
    if (channelsIndexSet_.size() != 16) return false;
    for (int c = 1; c <= 16; ++c)
        if (!isOn(c)) return false;
    return true;
}

// An empty set counts as contained.
bool ODChannels::containsChannels(const ODIndexSet& set) const {
    for (int c : set)
        if (!isOn(c)) return false;
    return true;
}

void ODChannels::addChannels(const ODIndexSet& set) {
    channelsIndexSet_.insert(set.begin(), set.end());
}

void ODChannels::removeChannels(const ODIndexSet& set) {
    for (int c : set)
        channelsIndexSet_.erase(c);
}

ODIndexSet ODChannels::offChannels() const {
    ODIndexSet off;
    for (int c = 1; c <= 16; ++c)
        if (!isOn(c)) off.insert(c);
    return off;
}

std::string ODChannels::channelString(const ODIndexSet& set) {
    std::string out;
    int c = 1;
    while (c <= 16) {
        if (!set.count(c)) {
            ++c;
            continue;
        }
        // Extends c to the end of the run that starts here: 1, 2, 3 and 10 come out as "1-3, 10",
        // and a lone channel gets no hyphen.
        int first = c;
        while (c + 1 <= 16 && set.count(c + 1))
            ++c;
        if (!out.empty()) out += ", ";
        out += std::to_string(first);
        if (c > first) out += "-" + std::to_string(c);
        ++c;
    }
    return out;
}

std::string ODChannels::onChannelString() const {
    return channelString(channelsIndexSet_);
}

std::string ODChannels::offChannelString() const {
    return channelString(offChannels());
}

} // namespace ondrelle
