#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace QZCloudLink {

/// The client refused a configuration: configured already, or an endpoint that is not https.
class ConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A failed REST call.
class RESTError : public std::exception {
public:
    enum class Kind { httpStatus, other, network };

    /// The server answered with a status outside 200-299.
    static RESTError httpStatus(int code);
    /// Any other failure of the client, with its description.
    static RESTError other(std::string description);
    /// The request failed in transport: no answer arrived.
    static RESTError network();

    Kind kind() const { return kind_; }
    /// The status of an httpStatus error.
    std::optional<int> statusCode() const { return statusCode_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const RESTError& a, const RESTError& b)
    {
        return a.kind_ == b.kind_ && a.statusCode_ == b.statusCode_ && a.description_ == b.description_;
    }

private:
    RESTError(Kind kind, std::optional<int> statusCode, std::string description)
        : kind_(kind), statusCode_(statusCode), description_(std::move(description))
    {
    }

    Kind kind_;
    std::optional<int> statusCode_;
    std::string description_;
};

}
