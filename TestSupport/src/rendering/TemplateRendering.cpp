/*
 * Takes a template from source to rendered text for tests. The source is compiled to IL, a context
 * is built from a JSON object plus a mode, and rendering joins the main output with what the
 * template sent to its portals. Compile failures arrive as a stored exception and leave as one
 * TemplateCompileError with a readable text.
 */
#include "TestSupport/TemplateRendering.h"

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

#include <stdexcept>

namespace TestSupport {

// Rethrowing is how the stored exception's type is found, so `error` must not be null. The general
// handler stands last so that it cannot take the cases above it; a type outside std::exception
// passes through to the caller.
std::string describeCompileError(const std::exception_ptr& error)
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

std::unique_ptr<TNZelvoIL::TNTemplate> compileTemplate(const std::string& source)
{
    auto operation = TNZelvoILTranspiler::TNZelvoTranspiler::process(source);
    // The transpiler works as an operation, so its result is read only after the wait.
    operation->waitUntilFinished();
    TNZelvoILTranspiler::TNZelvoResult result = operation->result();
    if (!result.template_)
        throw TemplateCompileError(describeCompileError(result.error));
    return std::make_unique<TNZelvoIL::TNTemplate>(std::move(*result.template_));
}

std::shared_ptr<TNZelvoIL::Context> contextFromJSON(const std::string& json, const std::string& mode)
{
    Platform::AnyValue plain = Platform::AnyValue::fromJSON(Platform::parseJSON(json));
    const auto* entries = plain.as<Platform::AnyValue::Dictionary>();
    // Valid JSON of another shape, such as an array or a number, ends here.
    if (!entries)
        throw std::invalid_argument("not a JSON object");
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

std::string renderWithPortals(const TNZelvoIL::TNTemplate& compiled, TNZelvoIL::Context& context)
{
    TNZelvoIL::TNTemplate::Includes includes;
    auto feedback = TNZelvoIL::TNTemplateFeedback::create();
    // Rendering fills the portals in `feedback`, so it must run before they are read below; the
    // collected includes are dropped.
    std::string output = compiled.process(context, &includes, *feedback);
    // Portals follow in the fixed order of allAreas, each under a comment with its name. An empty
    // one adds nothing, so a template without portal content yields just its main output.
    for (TNZelvoIL::TNTemplatePortals::Area area : TNZelvoIL::TNTemplatePortals::allAreas) {
        std::string content = feedback->portals->portalFor(area)->allContent(true);
        if (!content.empty())
            output += "<!-- " + std::string(TNZelvoIL::TNTemplatePortals::rawValue(area)) + " -->\n" + content + "\n";
    }
    return output;
}

}
