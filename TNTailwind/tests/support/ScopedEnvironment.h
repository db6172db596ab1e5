#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace TNTailwind::testing {

/// Sets an environment variable for its lifetime (an empty optional unsets it), then restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            previous_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (previous_)
            setenv(name_.c_str(), previous_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

/// Points the library at one of the fixture colour scripts.
inline std::string colorScriptFixture(const std::string& name)
{
    return std::string(ZELVO_SOURCE_DIR) + "/TNTailwind/tests/fixtures/color-scripts/" + name;
}

}
