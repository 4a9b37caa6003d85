#pragma once
#include "util/Value.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ondrelle {

class ODPatch;

/// The misuse error "ODAssociation Exception": an association was given null. Its `what` is
/// the reason ("Passing nil to setObjA" or "Passing nil to setObjB").
class ODAssociationException : public std::invalid_argument {
public:
    explicit ODAssociationException(const std::string& reason)
        : std::invalid_argument(reason) {}
    [[nodiscard]] static constexpr std::string_view name() { return "ODAssociation Exception"; }
    [[nodiscard]] std::string reason() const { return what(); }
};

namespace association {
[[nodiscard]] inline bool isNull(const Value& v) {
    return v.isNull();
}
template <class T> [[nodiscard]] bool isNull(const std::shared_ptr<T>& p) {
    return !p;
}
} // namespace association

/// A pair of objects, both held, neither ever null. Keys compare by value (names, numbers),
/// model objects by identity.
template <class A, class B> class BasicODAssociation {
public:
    /// `associateA:withB:`. Throws ODAssociationException when either is null.
    BasicODAssociation(A a, B b) {
        setObjA(std::move(a));
        setObjB(std::move(b));
    }
    [[nodiscard]] static BasicODAssociation associateAWithB(A a, B b) { return {std::move(a), std::move(b)}; }

    [[nodiscard]] const A& objA() const { return a_; }
    [[nodiscard]] const B& objB() const { return b_; }
    void setObjA(A a) {
        if (association::isNull(a)) throw ODAssociationException("Passing nil to setObjA");
        a_ = std::move(a);
    }
    void setObjB(B b) {
        if (association::isNull(b)) throw ODAssociationException("Passing nil to setObjB");
        b_ = std::move(b);
    }

private:
    A a_;
    B b_;
};

/// A reference from a patch to a note name list read before the list exists: the key is the
/// list's name (MIDNAM) or its 1-based position (FreeMIDI).
class ODAssociation : public BasicODAssociation<Value, std::shared_ptr<ODPatch>> {
public:
    using BasicODAssociation::BasicODAssociation;
    [[nodiscard]] static ODAssociation associateAWithB(Value a, std::shared_ptr<ODPatch> b) {
        return {std::move(a), std::move(b)};
    }
};

} // namespace ondrelle
