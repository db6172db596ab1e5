// Compiles a template file through the transpiler host and renders it against the property values of a JSON
// file, as an element of a page would render:
//   ZelvoTemplateExample <template file> <context JSON file> [edit|preview|publish]
//   ZelvoTemplateExample <template file>          prints the compiled IL instead
// The context file is one JSON object of plain values (texts, numbers, true and false, lists, objects).
// The HTML goes to standard output, followed by each page area that a portal filled, after a comment naming
// it; the libraries' own lines go to standard error. Exit status: 0, 1 with the reason on standard error, 2 for usage.
#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TestSupport/TemplateRendering.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace {

std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + path);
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

}

int main(int argc, char** argv)
{
    // Standard output carries only the HTML: the libraries' own lines (render limits, encoding errors) go to
    // standard error.
    Platform::setDiagnosticsSink(Platform::writeToStandardError);
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: " << argv[0] << " <template file> [<context JSON file> [edit|preview|publish]]\n";
        return 2;
    }
    try {
        TNZelvoIL::TNTemplate compiled = compile(argv[1]);
        if (argc == 2) {
            std::cout << Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encodeToString(compiled) << "\n";
            return 0;
        }
        std::shared_ptr<TNZelvoIL::Context> context;
        try {
            context = TestSupport::contextFromJSON(readFile(argv[2]), argc == 4 ? argv[3] : "publish");
        } catch (const std::exception& error) {
            throw std::runtime_error(std::string(argv[2]) + ": " + error.what());
        }
        std::cout << TestSupport::renderWithPortals(compiled, *context);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
