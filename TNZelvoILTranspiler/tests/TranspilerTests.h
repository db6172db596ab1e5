/*
 * Gives tests the fixtures folder below ZELVO_SOURCE_DIR and turns a stored exception into text to
 * compare, with a marked string where the pointer is empty or the error is of another type.
 */
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string>

namespace TranspilerTests {

inline std::filesystem::path fixtures()
{
    return std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoILTranspiler" / "tests" / "fixtures";
}

/// The message of a stored error, checked to be of type E.
template<typename E>
std::string messageOf(const std::exception_ptr& error)
{
    if (!error)
        return "<no error>";
    try {
        std::rethrow_exception(error);
    } catch (const E& expected) {
        return expected.what();
    } catch (const std::exception& other) {
        return std::string("<other error> ") + other.what();
    }
}

}
