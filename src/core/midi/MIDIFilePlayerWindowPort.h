#pragma once
#include <functional>

namespace ondrelle {

class Context;
class MIDIFilePlayerUI;

/// How a front end gives the audition player window a view: the player makes the window's
/// presenter on first use and shows it at once, so the view is bound the moment the presenter
/// exists, before it is first shown. Without a factory the presenter works without a view.
class MIDIFilePlayerWindowPort {
public:
    using Factory = std::function<void(MIDIFilePlayerUI&)>;

    explicit MIDIFilePlayerWindowPort(Context&) {}

    void setFactory(Factory factory) { factory_ = std::move(factory); }
    /// The player made its window's presenter.
    void windowCreated(MIDIFilePlayerUI& ui) const {
        if (factory_) factory_(ui);
    }

private:
    Factory factory_;
};

} // namespace ondrelle
