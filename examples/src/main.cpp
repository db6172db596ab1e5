// Compiles a template file through the transpiler host and renders it against the property values of a JSON
// file, as an element of a page would render:
//   ZelvoTemplateExample <template file> <context JSON file> [edit|preview|publish]
//   ZelvoTemplateExample <template file>          prints the compiled IL instead
// The context file is one JSON object of plain values (texts, numbers, true and false, lists, objects).
// The HTML goes to standard output, followed by each page area that a portal filled, after a comment naming
// it; the libraries' own lines (render limits, encoding errors) go to standard error. Exit status: 0, 1 with
// the reason on standard error, 2 for usage (also an unknown mode); --help prints the usage and exits 0.
#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TestSupport/TemplateRendering.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace {

constexpr const char* usage = " <template file> [<context JSON file> [edit|preview|publish]]\n";

std::string readFile(const char* path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw std::runtime_error(std::string(path) + ": is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string(path) + ": cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

TNZelvoIL::TNTemplate compile(const char* path)
{
    try {
        return std::move(*TestSupport::compileTemplate(readFile(path)));
    } catch (const TestSupport::TemplateCompileError& error) {
        throw std::runtime_error(std::string(path) + ": " + error.what());
    }
}

std::shared_ptr<TNZelvoIL::Context> context(const char* path, const std::string& mode)
{
    std::string text = readFile(path);
    try {
        return TestSupport::contextFromJSON(text, mode);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(path) + ": not a JSON object of property values: " + error.what());
    }
}

}

int main(int argc, char** argv)
{
    // Standard output carries only the HTML (or the IL).
    Platform::setDiagnosticsSink(Platform::writeToStandardError);
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << "usage: " << argv[0] << usage;
        return 0;
    }
    std::string mode = argc == 4 ? argv[3] : "publish";
    if (argc < 2 || argc > 4 || (mode != "edit" && mode != "preview" && mode != "publish")) {
        if (argc == 4)
            std::cerr << argv[0] << ": unknown mode \"" << mode << "\"\n";
        std::cerr << "usage: " << argv[0] << usage;
        return 2;
    }
    try {
        TNZelvoIL::TNTemplate compiled = compile(argv[1]);
        if (argc == 2) {
            std::cout << Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encodeToString(compiled) << "\n";
            return 0;
        }
        std::cout << TestSupport::renderWithPortals(compiled, *context(argv[2], mode));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
