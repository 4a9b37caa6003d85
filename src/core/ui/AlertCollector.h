#pragma once
#include "ui/UserInterface.h"

#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

class Context;

/// While it lives, one-button alerts of the context are collected instead of shown, so a long
/// operation (reading a damaged file and repairing it) can report once at the end. Questions,
/// panels and sheets still reach the user: they need an answer now.
class AlertCollector {
public:
    struct Alert {
        std::string message;
        std::string info;
        bool operator==(const Alert&) const = default;
    };

    explicit AlertCollector(Context& context);
    ~AlertCollector();
    AlertCollector(const AlertCollector&) = delete;
    AlertCollector& operator=(const AlertCollector&) = delete;

    /// The alerts collected so far, in order, each once (a repeated alert is kept once).
    [[nodiscard]] const std::vector<Alert>& alerts() const;
    /// Puts the context's own user interface back (also done at the end of the collector's life).
    void finish();

private:
    class Wrapper;
    Context& context_;
    Wrapper* wrapper_ = nullptr;
    std::vector<Alert> kept_;
};

} // namespace ondrelle
