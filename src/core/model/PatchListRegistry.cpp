#include "model/PatchListRegistry.h"

#include <algorithm>
#include <memory>

namespace ondrelle {

std::size_t PatchListRegistry::slotFor(std::string_view name, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.node || (slot.hash == hash && slot.node->entry.first == name)) return i;
    }
}

const ODPatchListPtr* PatchListRegistry::find(std::string_view name) const {
    if (size_ == 0) return nullptr;
    const Slot& slot = slots_[slotFor(name, hashOf(name))];
    return slot.node ? &slot.node->entry.second : nullptr;
}

void PatchListRegistry::grow() {
    // At most half full, so runs of taken slots stay short.
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.node) continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].node)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

bool PatchListRegistry::insert(const std::string& name, const ODPatchListPtr& list) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::size_t hash = hashOf(name);
    Slot& slot = slots_[slotFor(name, hash)];
    if (slot.node) return false;
    slot.node = new Node{value_type(name, list), added_++};
    slot.hash = hash;
    ++size_;
    orderedValid_ = false;
    return true;
}

void PatchListRegistry::assign(const std::string& name, const ODPatchListPtr& list) {
    if (ODPatchListPtr* entry = find(name))
        *entry = list;
    else
        insert(name, list);
}

bool PatchListRegistry::erase(std::string_view name) {
    if (size_ == 0) return false;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = slotFor(name, hashOf(name));
    // The entry goes last, once the table is whole again (its list may go with it).
    const std::unique_ptr<Node> gone(slots_[hole].node);
    if (!gone) return false;
    slots_[hole] = Slot{};
    --size_;
    orderedValid_ = false;
    // The entries after the hole that could have gone into it move back, so that no search
    // stops at the hole before reaching them.
    for (std::size_t j = (hole + 1) & mask; slots_[j].node; j = (j + 1) & mask) {
        const std::size_t home = slots_[j].hash & mask;
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (stays) continue;
        slots_[hole] = slots_[j];
        slots_[j] = Slot{};
        hole = j;
    }
    return true;
}

void PatchListRegistry::clear() {
    const std::vector<Slot> old = std::move(slots_);
    slots_.clear();
    size_ = 0;
    ordered_.clear();
    orderedValid_ = true;
    // The lists go in the order they came in (for most devices the order their banks were
    // made): the patches' blocks are given back in the order they were taken, so the next
    // device read takes them in address order instead of scattered.
    std::vector<Node*> nodes;
    nodes.reserve(old.size());
    for (const Slot& slot : old)
        if (slot.node) nodes.push_back(slot.node);
    std::sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) { return a->added < b->added; });
    for (Node* node : nodes)
        delete node;
}

const std::vector<const PatchListRegistry::value_type*>& PatchListRegistry::ordered() const {
    if (orderedValid_) return ordered_;
    ordered_.clear();
    ordered_.reserve(size_);
    for (const Slot& slot : slots_)
        if (slot.node) ordered_.push_back(&slot.node->entry);
    std::sort(ordered_.begin(), ordered_.end(),
              [](const value_type* a, const value_type* b) { return a->first < b->first; });
    orderedValid_ = true;
    return ordered_;
}

} // namespace ondrelle
