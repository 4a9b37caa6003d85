/*
 * Swaps a wrapper into the context in place of its user interface, so that one-button alerts land
 * in a list while other calls go through to the wrapped interface. The wrapper owns the original
 * until finish returns it. Collectors on one context must end in reverse order, because finish
 * replaces whatever interface is current.
 */
#include "ui/AlertCollector.h"

#include "ui/Context.h"

#include <algorithm>

namespace ondrelle {

class AlertCollector::Wrapper final : public UserInterface {
public:
    void setInner(std::unique_ptr<UserInterface> inner) { inner_ = std::move(inner); }

    void alert1(const std::string& message, const std::string& info) override {
        Alert a{message, info};
        // Message and info must both match for an alert to count as a repeat.
        if (std::find(alerts.begin(), alerts.end(), a) == alerts.end()) alerts.push_back(std::move(a));
    }
    bool alert(const std::string& message, const std::string& info) override {
        return inner_->alert(message, info);
    }
    int choose(const std::string& message, const std::string& info,
               const std::vector<std::string>& buttons) override {
        return inner_->choose(message, info, buttons);
    }
    std::optional<PanelResult> openPanel(const PanelOptions& o) override { return inner_->openPanel(o); }
    std::optional<PanelResult> savePanel(const PanelOptions& o) override { return inner_->savePanel(o); }
    std::optional<PanelResult> folderPanel(const PanelOptions& o) override { return inner_->folderPanel(o); }
    bool runSheet(SheetPresenter& sheet) override { return inner_->runSheet(sheet); }

    std::unique_ptr<UserInterface> release() { return std::move(inner_); }

    std::vector<Alert> alerts;

private:
    std::unique_ptr<UserInterface> inner_;
};

AlertCollector::AlertCollector(Context& context)
    : context_(context) {
    auto wrapper = std::make_unique<Wrapper>();
    // The pointer is taken before ownership moves to the context, which then hands back the
    // interface to wrap.
    wrapper_ = wrapper.get();
    wrapper_->setInner(context_.exchangeUi(std::move(wrapper)));
}

AlertCollector::~AlertCollector() {
    finish();
}

// A reference obtained before finish dies with the wrapper, so call this again afterwards.
const std::vector<AlertCollector::Alert>& AlertCollector::alerts() const {
    return wrapper_ ? wrapper_->alerts : kept_;
}

void AlertCollector::finish() {
    if (!wrapper_) return;
    // The list is saved first because the wrapper holding it is destroyed below.
    kept_ = std::move(wrapper_->alerts);
    Wrapper* w = wrapper_;
    wrapper_ = nullptr;
    // The context hands the wrapper back; it goes at the end of this statement.
    auto own = context_.exchangeUi(w->release());
}

} // namespace ondrelle
