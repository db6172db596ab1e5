#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace TNZelvoILTranspiler {

/// A failed run of the transpiler script: the script's exception text or "No output from transpiler".
class TNZelvoError : public std::runtime_error {
public:
    static TNZelvoError parsingError(std::string description, std::optional<std::string> url = std::nullopt)
    {
        return TNZelvoError(std::move(description), std::move(url));
    }

    const std::string& description() const { return description_; }
    /// Where the failing source came from; the transpiler host never knows and leaves it absent.
    const std::optional<std::string>& url() const { return url_; }

private:
    TNZelvoError(std::string description, std::optional<std::string> url)
        : std::runtime_error(description)
        , description_(std::move(description))
        , url_(std::move(url))
    {
    }

    std::string description_;
    std::optional<std::string> url_;
};

}
