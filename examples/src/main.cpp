// Compiles a template file through the transpiler host and renders it against the property values of a JSON
// file, as an element of a page would render:
//   ZelvoTemplateExample <template file> <context JSON file> [edit|preview|publish]
//   ZelvoTemplateExample <template file>          prints the compiled IL instead
// The context file is one JSON object of plain values (texts, numbers, true and false, lists, objects).
// Text, rich-text and Markdown components show contents prepared before the render, as the element engine
// prepares them: every text in the file is rendered as a line of rich text and as Markdown, and every list
// of rich-text nodes as a rich-text document, under its key (a key with a loop suffix, "body__index__1",
// serves that loop pass).
// The HTML goes to standard output, followed by each page area that a portal filled, after a comment naming
// it; the libraries' own lines (render limits, encoding errors) go to standard error. Exit status: 0, 1 with
// the reason on standard error, 2 for usage (also an unknown mode); --help prints the usage and exits 0.
#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>
#include <TNSlate/TNSlate.h>
#include <TNZelvoExtensions/MarkdownParser.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TestSupport/TemplateRendering.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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

// A list of objects is taken for a rich-text document; the renderer skips what it does not know.
bool isRichTextDocument(const Platform::JSON& value)
{
    if (!value.is_array() || value.empty())
        return false;
    for (const auto& node : value) {
        if (!node.is_object())
            return false;
    }
    return true;
}

void prepareComponentContents(const std::string& text, TNZelvoIL::Context& context)
{
    std::map<std::string, TNSlate::TNSlateResult> slateResults;
    std::map<std::string, std::string> markdownResults;
    const Platform::JSON document = Platform::parseJSON(text);
    for (const auto& [key, value] : document.items()) {
        if (value.is_string()) {
            const auto& content = value.get_ref<const std::string&>();
            TNSlate::SlateDocument line = TNSlate::SlateDocument::array(
                { { { "type", "none" }, { "children", TNSlate::SlateDocument::array({ { { "text", content } } }) } } });
            slateResults.emplace(key, TNSlate::TNSlate::render(line, std::nullopt));
            markdownResults.emplace(key, TNZelvoExtensions::MarkdownParser::exportHTML(content));
        } else if (isRichTextDocument(value)) {
            slateResults.emplace(key, TNSlate::TNSlate::render(TNSlate::SlateDocument(value), std::nullopt));
        }
    }
    context.renderState.slateResults = std::move(slateResults);
    context.renderState.markdownResults = std::move(markdownResults);
}

std::shared_ptr<TNZelvoIL::Context> context(const char* path, const std::string& mode)
{
    std::string text = readFile(path);
    try {
        auto context = TestSupport::contextFromJSON(text, mode);
        prepareComponentContents(text, *context);
        return context;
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
