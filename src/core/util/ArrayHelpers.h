#pragma once
#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "util/StringExtensions.h"
#include "util/Value.h"

namespace ondrelle {

/// Moves `object` (its first occurrence, compared with ==; identity for shared pointers) to
/// `index`: when the index is below the count, it is removed and inserted again there. An index
/// at or past the end, or an object that is not in the array, changes nothing.
template <class T> void moveObjectToIndex(std::vector<T>& array, const T& object, std::size_t index) {
    if (index >= array.size()) return;
    auto it = std::find(array.begin(), array.end(), object);
    if (it == array.end()) return;
    T moved = std::move(*it);
    array.erase(it);
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), std::move(moved));
}

/// The objects at the given indexes in ascending index order; indexes past the end are skipped.
template <class T>
[[nodiscard]] std::vector<T> objectsAtIndexSet(const std::vector<T>& array,
                                               const std::set<std::size_t>& indexes) {
    std::vector<T> out;
    for (std::size_t i : indexes) {
        if (i >= array.size()) break;
        out.push_back(array[i]);
    }
    return out;
}

// Stack view of an array.
template <class T, class U> void push(std::vector<T>& stack, U&& object) {
    stack.push_back(std::forward<U>(object));
}

/// Removes the last element and hands it to the caller; nothing for an empty stack.
template <class T> [[nodiscard]] std::optional<T> pop(std::vector<T>& stack) {
    if (stack.empty()) return std::nullopt;
    T last = std::move(stack.back());
    stack.pop_back();
    return last;
}

/// Appends the decimal text of the integer.
template <class T> void pushIntAsString(std::vector<T>& stack, long long value) {
    stack.push_back(T(std::to_string(value)));
}

/// The integer value of the element's text (its leading number; 0 when there is none or when the
/// index is outside the array).
[[nodiscard]] inline int intAtIndex(const std::vector<std::string>& stack, std::size_t index) {
    return index < stack.size() ? intValue(stack[index]) : 0;
}

[[nodiscard]] inline int intAtIndex(const std::vector<Value>& stack, std::size_t index) {
    return index < stack.size() ? intValue(stack[index].toString()) : 0;
}

} // namespace ondrelle
