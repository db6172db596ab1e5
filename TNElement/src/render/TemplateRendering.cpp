/*
 * Picks templates out of a list by kind and renders a list of templates against one context. The
 * selectors drop null entries and keep the order of the input, while rendering refuses a null
 * entry with an exception. Rendering returns one result for each template, in input order, pairing
 * it with its output, its own feedback object and the time it took.
 */
#include "TNElement/TemplateRendering.h"

#include "TNElement/Template.h"

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoIL/TNTemplateFeedback.h>

#include <chrono>
#include <stdexcept>

namespace TNElement {

namespace {

// The null check has to come first, because the test receives a dereferenced entry. The list holds
// the same template objects as the input, not new ones.
template <typename Test>
TemplateList filtered(const TemplateList& templates, Test test)
{
    TemplateList kept;
    for (const auto& entry : templates)
        if (entry && test(*entry))
            kept.push_back(entry);
    return kept;
}

}

TemplateList includeTemplates(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isInclude(); }); }
TemplateList pageTemplates(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isPage(); }); }
TemplateList eachTemplates(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isEach(); }); }
TemplateList pageStart(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isPageStart(); }); }
TemplateList pageEnd(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isPageEnd(); }); }
TemplateList headStart(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isHeadStart(); }); }
TemplateList headEnd(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isHeadEnd(); }); }
TemplateList bodyStart(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isBodyStart(); }); }
TemplateList bodyEnd(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isBodyEnd(); }); }
TemplateList contentTemplates(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isHTML() || e.isPHP(); }); }
TemplateList styleTemplates(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isCSS(); }); }
TemplateList scssTemplates(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isSCSS(); }); }
TemplateList jsTemplates(const TemplateList& t) { return filtered(t, [](const auto& e) { return e.isJS(); }); }

// The switch has no default, so a type it doesn't name is dropped just like js and file, and a
// compiler that checks enum switches can point at it.
std::vector<std::shared_ptr<Template>> renderableTemplates(const std::vector<std::shared_ptr<Template>>& templates)
{
    std::vector<std::shared_ptr<Template>> kept;
    for (const auto& entry : templates) {
        if (!entry)
            continue;
        switch (entry->type()) {
        case Template::FileType::html:
        case Template::FileType::php:
        case Template::FileType::scss:
        case Template::FileType::css:
            kept.push_back(entry);
            break;
        case Template::FileType::js:
        case Template::FileType::file:
            break;
        }
    }
    return kept;
}

std::vector<TNRenderTemplateResult> render(const TemplateList& templates, TNZelvoIL::Context& context, const std::optional<IncludeTemplates>& includes)
{
    std::vector<TNRenderTemplateResult> results;
    results.reserve(templates.size());
    for (const auto& entry : templates) {
        // The exception also discards the results already made for earlier entries, so a caller
        // gets either the whole list or nothing.
        if (!entry)
            throw std::invalid_argument("render: a template list holds no template");
        // The clock starts before the includes are gathered, so the reported time covers obtaining
        // the compiled includes and the compiled template as well as processing. A steady clock
        // keeps adjustments of the system time out of the difference.
        const auto start = std::chrono::steady_clock::now();
        TNZelvoIL::TNTemplate::Includes compiledIncludes;
        // The map is rebuilt for each template. A null include is left out, so its name is simply
        // absent, and without includes the template is processed with an empty map rather than a
        // null pointer.
        if (includes)
            for (const auto& [name, include] : *includes)
                if (include)
                    compiledIncludes.insert_or_assign(name, *include->compiledTemplate());
        auto feedback = TNZelvoIL::TNTemplateFeedback::create();
        const auto compiled = entry->compiledTemplate();
        std::string content = compiled->process(context, &compiledIncludes, *feedback);
        const auto end = std::chrono::steady_clock::now();
        // Dividing nanoseconds keeps the fraction: 1,500,000 ns gives 1.5, where a cast to whole
        // milliseconds would give 1.
        const double milliseconds = double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()) / 1'000'000.0;
        results.push_back(TNRenderTemplateResult { entry, std::move(content), milliseconds, std::move(feedback) });
    }
    return results;
}

}
