#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZelvoCLI {

struct CLIArguments {
    std::string devPackPath;
    std::string outputPath;
    /// Absent when "--build", its argument or a valid signed 64-bit decimal is missing.
    std::optional<std::int64_t> build;
};

/// The failures of one run; `what()` is the text after "✗ Error: ".
class CLIError : public std::runtime_error {
public:
    enum class Kind { missingArgument, invalidPath, writeFailed, conversionFailed, refusedOutput };
    CLIError(Kind kind, const std::string& description)
        : std::runtime_error(description)
        , kind_(kind)
    {
    }
    static CLIError missingArgument(const std::string& what) { return { Kind::missingArgument, "Missing required argument: " + what }; }
    static CLIError invalidPath(const std::string& path) { return { Kind::invalidPath, "Invalid or non-existent path: " + path }; }
    static CLIError writeFailed(const std::string& description) { return { Kind::writeFailed, "Failed to write pack: " + description }; }
    static CLIError conversionFailed() { return { Kind::conversionFailed, "Pack conversion failed" }; }
    static CLIError refusedOutput(const std::string& path, const std::string& reason)
    {
        return { Kind::refusedOutput, "Refusing to write the pack to '" + path + "': " + reason };
    }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

/// The arguments as given, the program's own path first (it takes part in the searches).
std::optional<CLIArguments> parseArguments(const std::vector<std::string>& arguments);
/// "+7" and "-5" read, anything else (empty, a lone sign, other characters, out of range) does not.
std::optional<std::int64_t> parseBuildNumber(const std::string& text);

/// One line and its line feed in one write, on standard output or standard error.
void writeOut(const std::string& line);
void writeError(const std::string& line);

/// The whole build. Throws CLIError (or the pack key setting's error).
void runBuild(const std::vector<std::string>& arguments);

}
