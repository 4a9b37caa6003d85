#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ondrelle {

/// A packet list in the layout the backends are handed: packet count (unsigned 32-bit), then the
/// packets back to back, each a timestamp (unsigned 64-bit host time, 0 = at once), a length
/// (unsigned 16-bit) and its data bytes; the next packet starts right after the last data byte.
/// Fields are in host byte order and unaligned. The buffer always has room for one packet of 256
/// data bytes; longer contents make it grow.
class RMIDIPacketList {
public:
    static constexpr std::size_t kCountSize = 4;
    static constexpr std::size_t kPacketHeaderSize = 10;
    static constexpr std::size_t kPacketDataSize = 256;
    static constexpr std::size_t kMinimumSize = kCountSize + kPacketHeaderSize + kPacketDataSize;
    static constexpr std::size_t kMaxPacketLength = 65535;

    struct Packet {
        std::uint64_t timeStamp = 0;
        std::span<const std::uint8_t> data;
    };

    RMIDIPacketList();

    /// Appends one packet; data longer than `kMaxPacketLength` is cut into several packets of
    /// the same timestamp, so nothing is lost.
    void add(std::uint64_t timeStamp, std::span<const std::uint8_t> data);
    /// Empties the list without giving back its memory (the backends reuse one list on their
    /// own threads, where nothing may allocate).
    void clear();
    /// Makes room so that `dataBytes` of packets (headers included) fit without allocating.
    void reserve(std::size_t dataBytes);

    [[nodiscard]] std::uint32_t count() const;
    [[nodiscard]] Packet packet(std::size_t index) const;
    /// The data of a packet, to be changed in place (the input read procedure does).
    [[nodiscard]] std::span<std::uint8_t> mutableData(std::size_t index);
    /// Total data bytes over all packets.
    [[nodiscard]] std::size_t dataLength() const;

    /// The raw layout: `bytes().size()` is at least `kMinimumSize`; `usedSize()` is the part in use.
    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return buffer_; }
    [[nodiscard]] std::size_t usedSize() const { return used_; }

    /// Calls fn(Packet) for each packet in order.
    template <class F> void forEach(F&& fn) const {
        std::size_t off = kCountSize;
        const std::uint32_t n = count();
        for (std::uint32_t i = 0; i < n; ++i) {
            Packet p = at(off);
            off += kPacketHeaderSize + p.data.size();
            fn(p);
        }
    }

    /// Calls fn(std::span<std::uint8_t>) with each packet's data, to be changed in place.
    template <class F> void forEachMutableData(F&& fn) {
        std::size_t off = kCountSize;
        const std::uint32_t n = count();
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::size_t len = at(off).data.size();
            fn(std::span<std::uint8_t>(buffer_.data() + off + kPacketHeaderSize, len));
            off += kPacketHeaderSize + len;
        }
    }

private:
    [[nodiscard]] std::size_t offsetOf(std::size_t index) const;
    [[nodiscard]] Packet at(std::size_t offset) const;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = kCountSize;
};

} // namespace ondrelle
