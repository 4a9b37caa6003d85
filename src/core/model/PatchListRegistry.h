#pragma once
#include "model/ModelTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrelle {

/// The named patch lists of a device: looked up by name in constant time, walked in name order
/// (writers, listings). Names of one device's lists are often long and alike ("Mode 2: Piano 3",
/// "Mode 2: Piano 4"), and a reader looks names up and registers them list by list: an ordered
/// tree would compare many such names and visit a node of its own at every step. The name order
/// is made when the entries are first walked after a change, so a walk must not add or remove
/// entries.
class PatchListRegistry {
public:
    using value_type = std::pair<const std::string, ODPatchListPtr>;

    /// Walks the entries in name order.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = PatchListRegistry::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        reference operator*() const { return **at_; }
        pointer operator->() const { return *at_; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--() {
            --at_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(at_--); }
        const_iterator& operator+=(difference_type n) {
            at_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            at_ -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return a.at_ - b.at_;
        }
        reference operator[](difference_type n) const { return *at_[n]; }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;
        friend auto operator<=>(const const_iterator&, const const_iterator&) = default;

    private:
        friend class PatchListRegistry;
        using Base = std::vector<const value_type*>::const_iterator;
        explicit const_iterator(Base at)
            : at_(at) {}
        Base at_;
    };

    PatchListRegistry() = default;
    ~PatchListRegistry() { clear(); }
    PatchListRegistry(const PatchListRegistry&) = delete;
    PatchListRegistry& operator=(const PatchListRegistry&) = delete;

    [[nodiscard]] const_iterator begin() const { return const_iterator(ordered().begin()); }
    [[nodiscard]] const_iterator end() const { return const_iterator(ordered().end()); }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }

    /// The list registered under the name, or null.
    [[nodiscard]] const ODPatchListPtr* find(std::string_view name) const;
    [[nodiscard]] ODPatchListPtr* find(std::string_view name) {
        return const_cast<ODPatchListPtr*>(std::as_const(*this).find(name));
    }
    /// Whether some entry holds the list (a walk in no particular order, which makes no order).
    [[nodiscard]] bool holds(const ODPatchListPtr& list) const {
        for (const Slot& slot : slots_)
            if (slot.node && slot.node->entry.second == list) return true;
        return false;
    }
    /// Calls `fn(name, list)` for every entry in no particular order (for walks that need none,
    /// such as letting go of every list).
    template <class F> void forEachUnordered(F&& fn) const {
        for (const Slot& slot : slots_)
            if (slot.node) fn(slot.node->entry.first, slot.node->entry.second);
    }
    /// Registers the list under the name when no entry has it; false (nothing changed) otherwise.
    bool insert(const std::string& name, const ODPatchListPtr& list);
    /// The entry of the name holds the list from now on, made when there was none.
    void assign(const std::string& name, const ODPatchListPtr& list);
    /// Removes the entry of the name; false when there was none.
    bool erase(std::string_view name);
    void clear();

private:
    // Open addressing over a power-of-two table of slots, each the hash of its entry's name
    // and the entry: a name that is not there is usually told by one look at the slots, and an
    // entry is visited only when its whole hash matches.
    /// An entry as it is kept, with the place it came in at.
    struct Node {
        value_type entry;
        std::uint64_t added;
    };
    struct Slot {
        std::size_t hash = 0;
        Node* node = nullptr;
    };
    [[nodiscard]] static std::size_t hashOf(std::string_view name) {
        return std::hash<std::string_view>{}(name);
    }
    /// The slot holding the name, or the empty slot where it would go.
    [[nodiscard]] std::size_t slotFor(std::string_view name, std::size_t hash) const;
    void grow();
    /// The entries in name order, made anew after a change.
    const std::vector<const value_type*>& ordered() const;

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::uint64_t added_ = 0;
    mutable std::vector<const value_type*> ordered_;
    mutable bool orderedValid_ = true;
};

} // namespace ondrelle
