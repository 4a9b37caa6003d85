#pragma once
#include "model/ODAssociation.h"

#include <cstddef>
#include <vector>

namespace ondrelle {

/// Associations in the order they were added, looked up from either side.
template <class A, class B> class BasicODAssociationArray {
public:
    using Association = BasicODAssociation<A, B>;

    /// `array`: a new empty array.
    BasicODAssociationArray() = default;

    void addAssociation(Association association) { arr_.push_back(std::move(association)); }
    /// Every objB whose objA equals `a`, in order.
    [[nodiscard]] std::vector<B> allBforA(const A& a) const {
        std::vector<B> out;
        for (const auto& x : arr_)
            if (x.objA() == a) out.push_back(x.objB());
        return out;
    }
    /// Every objA whose objB equals `b`, in order.
    [[nodiscard]] std::vector<A> allAforB(const B& b) const {
        std::vector<A> out;
        for (const auto& x : arr_)
            if (x.objB() == b) out.push_back(x.objA());
        return out;
    }
    /// The first objB for `a`, or null (an empty B).
    [[nodiscard]] B anyBforA(const A& a) const {
        for (const auto& x : arr_)
            if (x.objA() == a) return x.objB();
        return B{};
    }
    [[nodiscard]] std::size_t associationCount() const { return arr_.size(); }
    /// Null past the end.
    [[nodiscard]] const Association* associationAtIndex(std::size_t i) const {
        return i < arr_.size() ? &arr_[i] : nullptr;
    }

private:
    std::vector<Association> arr_;
};

/// The device's note references while a file is read: (note list key, patch) pairs.
class ODAssociationArray : public BasicODAssociationArray<Value, std::shared_ptr<ODPatch>> {
public:
    using BasicODAssociationArray::BasicODAssociationArray;
};

} // namespace ondrelle
