/*
 * Keeps a packet count and variable-length packets back to back in one growing byte buffer. Adding
 * writes at used_ and then updates the count, while readers walk from the first packet, since each
 * start depends on the lengths before it. Header fields go through memcpy because they may be
 * unaligned. Spans handed out point into the buffer, so growth in add or reserve invalidates them.
 */
#include "midi/RMIDIPacketList.h"

#include <algorithm>
#include <cstring>

namespace ondrelle {

RMIDIPacketList::RMIDIPacketList()
    : buffer_(kMinimumSize, 0) {}

void RMIDIPacketList::add(std::uint64_t timeStamp, std::span<const std::uint8_t> data) {
    // The body runs at least once, so empty data still makes a packet. 70000 bytes become packets
    // of 65535 and 4465 bytes.
    do {
        const std::size_t len = std::min(data.size(), kMaxPacketLength);
        const std::size_t need = used_ + kPacketHeaderSize + len;
        // At least doubling keeps repeated adds cheap: the initial 270 bytes grow to 540, or
        // further if the packet needs it.
        if (need > buffer_.size()) buffer_.resize(std::max(need, buffer_.size() * 2), 0);
        std::uint8_t* p = buffer_.data() + used_;
        const auto len16 = static_cast<std::uint16_t>(len);
        std::memcpy(p, &timeStamp, 8);
        std::memcpy(p + 8, &len16, 2);
        if (len) std::memcpy(p + kPacketHeaderSize, data.data(), len);
        used_ = need;
        const std::uint32_t n = count() + 1;
        std::memcpy(buffer_.data(), &n, 4);
        data = data.subspan(len);
    } while (!data.empty());
}

void RMIDIPacketList::clear() {
    used_ = kCountSize;
    const std::uint32_t n = 0;
    std::memcpy(buffer_.data(), &n, 4);
}

// The size counts from the start of the list, not on top of what is in use. Two 3-byte packets
// need 2 * (10 + 3) = 26.
void RMIDIPacketList::reserve(std::size_t dataBytes) {
    if (kCountSize + dataBytes > buffer_.size()) buffer_.resize(kCountSize + dataBytes, 0);
}

std::uint32_t RMIDIPacketList::count() const {
    std::uint32_t n;
    std::memcpy(&n, buffer_.data(), 4);
    return n;
}

std::size_t RMIDIPacketList::offsetOf(std::size_t index) const {
    std::size_t off = kCountSize;
    for (std::size_t i = 0; i < index; ++i) {
        std::uint16_t len;
        std::memcpy(&len, buffer_.data() + off + 8, 2);
        off += kPacketHeaderSize + len;
    }
    return off;
}

// Does no bounds check: the offset must be the start of an existing packet.
RMIDIPacketList::Packet RMIDIPacketList::at(std::size_t off) const {
    Packet p;
    std::uint16_t len;
    std::memcpy(&p.timeStamp, buffer_.data() + off, 8);
    std::memcpy(&len, buffer_.data() + off + 8, 2);
    p.data = std::span<const std::uint8_t>(buffer_.data() + off + kPacketHeaderSize, len);
    return p;
}

RMIDIPacketList::Packet RMIDIPacketList::packet(std::size_t index) const {
    if (index >= count()) return {};
    return at(offsetOf(index));
}

std::span<std::uint8_t> RMIDIPacketList::mutableData(std::size_t index) {
    if (index >= count()) return {};
    const std::size_t off = offsetOf(index);
    std::uint16_t len;
    std::memcpy(&len, buffer_.data() + off + 8, 2);
    return std::span<std::uint8_t>(buffer_.data() + off + kPacketHeaderSize, len);
}

std::size_t RMIDIPacketList::dataLength() const {
    std::size_t total = 0;
    forEach([&](const Packet& p) { total += p.data.size(); });
    return total;
}

} // namespace ondrelle
