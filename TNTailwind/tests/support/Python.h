/*
 * Passes a script and its input to Python through two temporary files and collects what it prints,
 * so a test can check results against a second implementation.
 */
#pragma once

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace TNTailwind::testing {

/// Runs Debian's Python on a script with the given standard input; gives its standard output.
inline std::string runPython(const std::string& script, const std::string& input)
{
    auto folder = std::filesystem::temp_directory_path();
    // The process id keeps parallel test programs apart. Calls inside one process reuse the same
    // two names, so they must run one after another.
    auto stem = "tailwind-check-" + std::to_string(::getpid());
    auto scriptFile = folder / (stem + ".py");
    auto inputFile = folder / (stem + ".txt");
    std::ofstream(scriptFile) << script;
    std::ofstream(inputFile, std::ios::binary) << input;
    std::string command = "/usr/bin/python3 '" + scriptFile.string() + "' < '" + inputFile.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), n);
    // pclose waits for Python to end, so the files are removed after it has finished with them.
    pipe.reset();
    std::filesystem::remove(scriptFile);
    std::filesystem::remove(inputFile);
    return output;
}

}
