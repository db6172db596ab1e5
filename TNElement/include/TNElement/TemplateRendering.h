#pragma once

// Selecting an element's templates by scope and file kind, and rendering a list of them against one element
// instance's context. All of it is synchronous, keeps no state and takes no lock of its own.

#include "TNElement/TNElementTemplateProtocol.h"

#include <TNZelvoIL/Forward.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNElement {

class Template;

using TemplateList = std::vector<std::shared_ptr<const TNElementTemplateProtocol>>;
/// Include templates by the name the templates use for them.
using IncludeTemplates = std::map<std::string, std::shared_ptr<const TNElementTemplateProtocol>>;

// Filters: the templates whose test holds, in input order. Templates of the scopes site, pagePrefix and
// backend pass none of the scope filters.

TemplateList includeTemplates(const TemplateList&);
TemplateList pageTemplates(const TemplateList&);
TemplateList eachTemplates(const TemplateList&);
TemplateList pageStart(const TemplateList&);
TemplateList pageEnd(const TemplateList&);
TemplateList headStart(const TemplateList&);
TemplateList headEnd(const TemplateList&);
TemplateList bodyStart(const TemplateList&);
TemplateList bodyEnd(const TemplateList&);
/// HTML, or else PHP.
TemplateList contentTemplates(const TemplateList&);
TemplateList styleTemplates(const TemplateList&);
TemplateList scssTemplates(const TemplateList&);
TemplateList jsTemplates(const TemplateList&);

/// The packaged templates the editor renders: file type html, php, scss or css, in order.
std::vector<std::shared_ptr<Template>> renderableTemplates(const std::vector<std::shared_ptr<Template>>&);

/// One rendered template. The feedback is shared with whoever copies the result.
struct TNRenderTemplateResult {
    std::shared_ptr<const TNElementTemplateProtocol> template_;
    std::string content;
    /// Milliseconds.
    double renderDuration = 0;
    std::shared_ptr<TNZelvoIL::TNTemplateFeedback> feedback;
};

/// Renders every template against `context`, one result per template in input order, each with its own
/// feedback. Every step compiles the includes afresh (absent includes count as none), then the template,
/// and processes it; its duration covers all three. Throws the first error a compilation throws, and then
/// returns nothing at all. An empty list compiles nothing.
std::vector<TNRenderTemplateResult> render(const TemplateList& templates, TNZelvoIL::Context& context,
    const std::optional<IncludeTemplates>& includes = std::nullopt);

}
