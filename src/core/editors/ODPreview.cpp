#include "editors/ODPreview.h"

#include "ui/Context.h"

namespace ondrelle {

ODPreview& ODPreview::sharedInstance() {
    return Context::current().instance<ODPreview>();
}

void ODPreview::setTitleContents(const std::string& title, const std::string& text) {
    title_ = title;
    text_.clear();
    text_ = text;
    visible_ = true;
    ++shown_;
    if (onChange_) onChange_();
}

} // namespace ondrelle
