#pragma once

#include <exception>
#include <memory>
#include <string>

namespace TNZelvoIL {
class Context;
class TNTemplate;
}

// The template pipeline as the example program and the template-language tests run it: compile a source
// through the transpiler host, build a context from a JSON object of plain values in a given mode, render it
// with the page areas that portals filled. Library ZelvoTestSupportRendering (links the transpiler).
//
//   auto compiled = TestSupport::compileTemplate(source);             // throws TemplateCompileError
//   auto context = TestSupport::contextFromJSON(R"({"title":"Hi"})", "publish");
//   std::string html = TestSupport::renderWithPortals(*compiled, *context);
namespace TestSupport {

/// The compiler's error described for a reader (a syntax error's position and excerpt, or why its output is
/// not IL).
class TemplateCompileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Compiles `source`; throws TemplateCompileError with the described error.
std::unique_ptr<TNZelvoIL::TNTemplate> compileTemplate(const std::string& source);

/// The compiler's stored error as text: TNZelvoError's description, decoding errors of the IL, others' what().
std::string describeCompileError(const std::exception_ptr& error);

/// A context of the values of a JSON object, converted as the context converts plain values, for the
/// element instance "element-1" of the component "com.example.element" on a page in `mode` (edit, preview or
/// publish). Throws Platform::DecodingError for malformed JSON and std::invalid_argument when the document
/// is not an object.
std::shared_ptr<TNZelvoIL::Context> contextFromJSON(const std::string& json, const std::string& mode);

/// The rendered HTML, then each page area that a portal filled, after a comment naming it.
std::string renderWithPortals(const TNZelvoIL::TNTemplate& compiled, TNZelvoIL::Context& context);

}
