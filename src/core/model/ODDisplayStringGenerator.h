#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrelle {

class Context;

/// Numbers new and renumbered patches: given a display number such as A01, 001 or Bank9, it
/// produces the following ones (A02, 002, Bank10), keeping the prefix letters and the width.
class ODDisplayStringGenerator {
public:
    ODDisplayStringGenerator() = default;
    /// The context's generator the patch list editor uses (`context.instance<...>()`).
    explicit ODDisplayStringGenerator(Context&) {}

    /// Parses a display number: leading letters (Unicode), then a run of letters and digits whose
    /// length is the width and whose leading integer is the value.
    void set(std::string_view text);
    /// The current display text.
    [[nodiscard]] std::string string() const;
    /// Counts up by one and returns the new display text.
    std::string next();

    [[nodiscard]] const std::optional<std::string>& prefix() const { return prefix_; }
    [[nodiscard]] const std::string& format() const { return format_; }
    [[nodiscard]] int digits() const { return digits_; }
    [[nodiscard]] std::int64_t numVal() const { return numVal_; }

private:
    std::optional<std::string> prefix_;
    std::string format_ = "%0d";
    int digits_ = 0;
    std::int64_t numVal_ = 0;
};

} // namespace ondrelle
