#pragma once

#include <stdexcept>
#include <string>

namespace TNZelvoILTranspiler {

/// A failed run of the CSS processor script: the script's exception text or "No output from transpiler".
class TNCSSError : public std::runtime_error {
public:
    static TNCSSError parsingError(std::string description) { return TNCSSError(std::move(description)); }

    const std::string& description() const { return description_; }

private:
    explicit TNCSSError(std::string description)
        : std::runtime_error(description)
        , description_(std::move(description))
    {
    }

    std::string description_;
};

}
