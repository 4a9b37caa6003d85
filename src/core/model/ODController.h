#pragma once
#include <string>

namespace ondrelle {

/// One entry of a control name list: the controller's type ("7bit"), number (decimal text) and
/// name. Setting them does not mark the device edited.
class ODController {
public:
    ODController() = default;
    ODController(std::string number, std::string name, std::string type = "7bit")
        : type_(std::move(type))
        , number_(std::move(number))
        , name_(std::move(name)) {}

    [[nodiscard]] const std::string& type() const { return type_; }
    [[nodiscard]] const std::string& number() const { return number_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    void setType(std::string type) { type_ = std::move(type); }
    void setNumber(std::string number) { number_ = std::move(number); }
    void setName(std::string name) { name_ = std::move(name); }

    bool operator==(const ODController&) const = default;

private:
    std::string type_ = "7bit";
    std::string number_;
    std::string name_;
};

} // namespace ondrelle
