/*
 * Helpers that locate the fixtures, turn a stored exception into text and capture what is written
 * to standard output. The capture works on the file descriptor, so it also catches output that
 * bypasses the C++ streams.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace TranspilerTests {

inline std::filesystem::path fixtures()
{
    return std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoILTranspiler" / "tests" / "fixtures";
}

/// The message of a stored error, checked to be of type E.
template<typename E>
std::string messageOf(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined, so an absent error gets a text of its own.
    if (!error)
        return "<no error>";
    try {
        std::rethrow_exception(error);
    } catch (const E& expected) {
        // An error of another standard type is marked with a prefix below, so an exact comparison
        // fails and shows what came instead.
        return expected.what();
    } catch (const std::exception& other) {
        return std::string("<other error> ") + other.what();
    }
}

/// Standard output captured into a file while it lives.
class CapturedOutput {
public:
    CapturedOutput()
    {
        // Text buffered earlier must reach the real output before the descriptor is switched.
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), STDOUT_FILENO);
    }
    ~CapturedOutput()
    {
        restore();
        std::fclose(file_);
    }

    std::string text()
    {
        // Ends the capture and flushes what is still buffered into the file; without that the end
        // of the output could be missing.
        restore();
        std::rewind(file_);
        std::string result;
        char buffer[4096];
        for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            result.append(buffer, count);
        return result;
    }

private:
    void restore()
    {
        // A negative descriptor means already restored, so the destructor can follow text()
        // without closing it twice.
        if (saved_ < 0)
            return;
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

}
