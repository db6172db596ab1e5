// Compiles a template file through the transpiler host and renders it against the property values of a JSON
// file, as an element of a page would render:
//   ZelvoTemplateExample <template file> <context JSON file> [edit|preview|publish]
//   ZelvoTemplateExample <template file>          prints the compiled IL instead
// The context file is one JSON object of plain values (texts, numbers, true and false, lists, objects).
// The HTML goes to standard output, followed by each page area that a portal filled, after a comment naming
// it. Exit status: 0, 1 with the reason on standard error, 2 for usage.
#include <Platform/AnyValue.h>
#include <Platform/JSONCoding.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/PageContextData.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoIL/TNTemplateError.h>
#include <TNZelvoIL/TNTemplateFeedback.h>
#include <TNZelvoILTranspiler/TNZelvoError.h>
#include <TNZelvoILTranspiler/TNZelvoOperation.h>
#include <TNZelvoILTranspiler/TNZelvoResult.h>
#include <TNZelvoILTranspiler/TNZelvoTranspiler.h>

#include <nlohmann/json.hpp>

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

std::string describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TNZelvoILTranspiler::TNZelvoError& parsing) {
        return parsing.description();
    } catch (const TNZelvoIL::TNTemplateError& decoding) {
        return std::string("the compiler's output is not IL: ") + decoding.what();
    } catch (const std::exception& other) {
        return other.what();
    }
}

TNZelvoIL::TNTemplate compile(const char* path)
{
    auto operation = TNZelvoILTranspiler::TNZelvoTranspiler::process(readFile(path));
    operation->waitUntilFinished();
    TNZelvoILTranspiler::TNZelvoResult result = operation->result();
    if (!result.template_)
        throw std::runtime_error(std::string(path) + ": " + describe(result.error));
    return std::move(*result.template_);
}

std::shared_ptr<TNZelvoIL::Context> contextFrom(const char* path, const std::string& mode)
{
    Platform::AnyValue plain = Platform::AnyValue::fromJSON(nlohmann::ordered_json::parse(readFile(path)));
    const auto* entries = plain.as<Platform::AnyValue::Dictionary>();
    if (!entries)
        throw std::runtime_error(std::string(path) + ": not a JSON object");
    TNZelvoIL::Context::Values values;
    for (const auto& [key, value] : *entries)
        values.emplace(key, TNZelvoIL::ContextValue::from(value, TNZelvoIL::ContextValue::Conversion::plain, key));
    auto context = TNZelvoIL::Context::make(std::move(values));
    TNZelvoIL::PageContextData page;
    page.project["mode"] = Platform::AnyValue(mode);
    context->setPageContextData(page);
    // The element instance being rendered: its identifier goes into editing markup and containers.
    TNZelvoIL::NodeContextData node;
    node.node.id = "element-1";
    node.component.id = "com.example.element";
    context->setNodeContextData(node);
    return context;
}

std::string render(const TNZelvoIL::TNTemplate& compiled, TNZelvoIL::Context& context)
{
    TNZelvoIL::TNTemplate::Includes includes;
    auto feedback = TNZelvoIL::TNTemplateFeedback::create();
    std::string output = compiled.process(context, &includes, *feedback);
    for (TNZelvoIL::TNTemplatePortals::Area area : TNZelvoIL::TNTemplatePortals::allAreas) {
        std::string content = feedback->portals->portalFor(area)->allContent(true);
        if (!content.empty())
            output += "<!-- " + std::string(TNZelvoIL::TNTemplatePortals::rawValue(area)) + " -->\n" + content + "\n";
    }
    return output;
}

}

int main(int argc, char** argv)
{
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
        std::cout << render(compiled, *contextFrom(argv[2], argc == 4 ? argv[3] : "publish"));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
