#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace TNTailwind::testing {

/// Sets an environment variable for its lifetime (an empty optional unsets it), then restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_previous = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_previous)
            setenv(m_name.c_str(), m_previous->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

/// Points the library at one of the fixture colour scripts.
inline std::string colorScriptFixture(const std::string& name)
{
    return std::string(ZELVO_SOURCE_DIR) + "/TNTailwind/tests/fixtures/color-scripts/" + name;
}

}
