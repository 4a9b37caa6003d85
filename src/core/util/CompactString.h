#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ondrelle {

/// Text in Size bytes: up to Size - 1 bytes in the object itself, longer text in a block of its
/// own. For members of objects there are very many of (a patch's name and display number), where
/// the 32 bytes of a std::string, and the block it needs past 15 characters, count.
template <std::size_t Size> class CompactText {
    static_assert(Size >= 16 && Size <= 128 && Size % 8 == 0);

public:
    CompactText() = default;
    explicit CompactText(std::string_view s) { assign(s); }
    CompactText(const CompactText& o) { assign(o.view()); }
    CompactText(CompactText&& o) noexcept {
        std::memcpy(bytes_, o.bytes_, sizeof bytes_);
        o.bytes_[kTag] = 0;
    }
    CompactText& operator=(const CompactText& o) {
        if (this != &o) assign(o.view());
        return *this;
    }
    CompactText& operator=(CompactText&& o) noexcept {
        if (this != &o) {
            release();
            std::memcpy(bytes_, o.bytes_, sizeof bytes_);
            o.bytes_[kTag] = 0;
        }
        return *this;
    }
    CompactText& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    ~CompactText() { release(); }

    [[nodiscard]] std::string_view view() const {
        if (bytes_[kTag] != kOnHeap) return {reinterpret_cast<const char*>(bytes_), bytes_[kTag]};
        const char* block = heapBlock();
        std::size_t n = 0;
        std::memcpy(&n, block, sizeof n);
        return {block + sizeof n, n};
    }
    [[nodiscard]] std::string str() const { return std::string(view()); }
    [[nodiscard]] bool empty() const { return view().empty(); }

    void assign(std::string_view s) {
        if (s.size() <= kTag && bytes_[kTag] != kOnHeap) {
            // Inline to inline, the usual case: memmove, as `s` may be this very text.
            if (!s.empty()) std::memmove(bytes_, s.data(), s.size());
            bytes_[kTag] = static_cast<unsigned char>(s.size());
            return;
        }
        // Built aside first: `s` may be this text.
        unsigned char fresh[sizeof bytes_] = {};
        if (s.size() <= kTag) {
            if (!s.empty()) std::memcpy(fresh, s.data(), s.size());
            fresh[kTag] = static_cast<unsigned char>(s.size());
        } else {
            const std::size_t n = s.size();
            char* block = new char[sizeof n + n];
            std::memcpy(block, &n, sizeof n);
            std::memcpy(block + sizeof n, s.data(), n);
            std::memcpy(fresh, &block, sizeof block);
            fresh[kTag] = kOnHeap;
        }
        release();
        std::memcpy(bytes_, fresh, sizeof bytes_);
    }

private:
    static constexpr std::size_t kTag = Size - 1;  ///< the byte holding the inline length
    static constexpr unsigned char kOnHeap = 0xFF; ///< ... or marking text in a block
    [[nodiscard]] char* heapBlock() const {
        char* block = nullptr;
        std::memcpy(&block, bytes_, sizeof block);
        return block;
    }
    void release() {
        if (bytes_[kTag] == kOnHeap) delete[] heapBlock();
        bytes_[kTag] = 0;
    }
    alignas(8) unsigned char bytes_[Size] = {};
};

/// 16 bytes, up to 15 inline: a patch's display number.
using CompactString = CompactText<16>;

} // namespace ondrelle
