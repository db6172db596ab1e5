/*
 * Renders one development element into editor content and turns failures into a visible error box.
 * The stages run in a fixed order over one shared context: templates and includes are loaded, the
 * element's hook script runs, the templates are processed, and their output is assembled. Each
 * stage is timed, log lines are gathered in a single group that is handed over at the end, and an
 * exception from any stage skips the remaining ones.
 */
#include "TNElement/DevRenderOperation.h"

#include "TNElement/DevElement.h"
#include "TNElement/DevTemplateFile.h"
#include "TNElement/DevTemplatesFolder.h"
#include "TNElement/HooksJS.h"
#include "TNElement/PropertyGroup.h"
#include "TNElement/TNDevError.h"

#include <Platform/Diagnostics.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplateFeedback.h>
#include <TNZelvoExtensions/URLHelpers.h>

#include <chrono>

namespace TNElement::Dev {

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t nanosecondsSince(Clock::time_point start)
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

// Without a wrapper the dictionary stays empty; with one, "as" and "class" are present even if the
// wrapper lacks them or holds something other than text, and then they are empty strings. An empty
// "as" is no valid tag name, so ElementWrapper::wrap later returns the content unwrapped.
Platform::AnyValue::Dictionary wrapperDescription(const TNZelvoIL::Context& context)
{
    auto wrapper = context.tnElementWrapper();
    if (!wrapper)
        return {};
    auto text = [&](const char* key) {
        auto found = wrapper->find(key);
        return found == wrapper->end() ? std::string() : found->second.rawValue<std::string>().value_or(std::string());
    };
    Platform::AnyValue::Dictionary args;
    if (auto found = wrapper->find("args"); found != wrapper->end())
        for (auto& [name, value] : found->second.asRawDictionary())
            args.emplace(name, Platform::AnyValue(value));
    return {
        { "as", Platform::AnyValue(text("as")) },
        { "class", Platform::AnyValue(text("class")) },
        { "args", Platform::AnyValue(std::move(args)) },
    };
}

}

TNDevRenderOperation::TNDevRenderOperation(std::shared_ptr<Element> element, std::shared_ptr<TNZelvoIL::Context> context)
    : element_(std::move(element))
    , context_(std::move(context))
{
}

// Files of other kinds drop out of the render; the order of the rest is kept, and it decides the
// order of the joined markup and CSS.
std::vector<std::shared_ptr<TemplateFile>> TNDevRenderOperation::renderableTemplateFiles(const std::vector<std::shared_ptr<TemplateFile>>& files)
{
    std::vector<std::shared_ptr<TemplateFile>> selected;
    for (const auto& file : files)
        if (file->isHTML() || file->isPHP() || file->isCSS() || file->isSCSS())
            selected.push_back(file);
    return selected;
}

std::vector<std::shared_ptr<TemplateFile>> TNDevRenderOperation::templateFilesWithScope(Template::FileScope scope, const std::vector<std::shared_ptr<TemplateFile>>& files)
{
    std::vector<std::shared_ptr<TemplateFile>> selected;
    for (const auto& file : files)
        if (file->scope() == scope)
            selected.push_back(file);
    return selected;
}

// Gives one result per file in the same order, so a file without a compiled template still has an
// entry. Just TemplateFileError is absorbed: anything else that processing throws leaves this
// method and ends the whole render.
std::vector<TNRenderTemplateResult> TNDevRenderOperation::renderTemplateFiles(TNZelvoIL::Context& context, TNZelvoIL::TNTemplate::Includes& includes,
    const std::vector<std::shared_ptr<TemplateFile>>& files)
{
    std::vector<TNRenderTemplateResult> results;
    results.reserve(files.size());
    for (const auto& file : files) {
        const auto start = Clock::now();
        auto feedback = TNZelvoIL::TNTemplateFeedback::create();
        std::string content;
        try {
            content = file->compiledTemplate()->process(context, &includes, *feedback);
        } catch (const TemplateFileError&) {
            // No compiled template: an empty content; the render reports the file's error.
        }
        // Covers fetching the compiled template as well as processing it: 1,500,000 ns are stored
        // as 1.5 ms.
        const double milliseconds = double(nanosecondsSince(start)) / 1'000'000.0;
        results.push_back(TNRenderTemplateResult { file, std::move(content), milliseconds, std::move(feedback) });
    }
    return results;
}

// Does not throw for a failed stage: the exception travels in the returned result beside an error
// box as content. A broken template file is no such failure; the other templates still render, and
// its message is added below their output.
TNRenderResult TNDevRenderOperation::render()
{
    std::uint64_t templatesLoadNs = 0, hooksNs = 0, templateRenderNs = 0, editorContentNs = 0;
    std::exception_ptr failure;
    ElementLog::LogGroup group;
    try {
        if (!element_ || !context_)
            throw std::invalid_argument("A render operation needs an element and a context");
        // Only an element with a hook script of its own runs one (shared hooks alone do not).
        std::optional<ElementHooks> hooks;
        if (element_->ownHooks())
            hooks.emplace();

        const auto t0 = Clock::now();
        auto folder = element_->templatesFolder();
        // Thrown into the handler below, which gives this kind a title and a hint of its own.
        if (!folder)
            throw ElementHooksError(ElementHooksError::Kind::noTemplates);
        const auto files = folder->templates();
        std::vector<std::shared_ptr<TemplateFile>> broken;
        // This looks at the files before they are narrowed by scope and kind, so an error shows
        // even in a file that would not be rendered.
        for (const auto& file : files) {
            if (file->error()) {
                broken.push_back(file);
                group.append(ElementLog::Kind::templateError,
                    "Error parsing template \"" + file->filename() + "\"\n" + elementErrorDescription(file->error()));
            }
        }
        TNZelvoIL::TNTemplate::Includes includes;
        for (const auto& file : folder->includes()) {
            try {
                // A later include of the same name replaces the earlier one. If the later one is
                // broken, the erase below removes the earlier one too, so templates don't silently
                // get the shadowed file.
                includes.insert_or_assign(file->name(), *file->compiledTemplate());
            } catch (const TemplateFileError&) {
                includes.erase(file->name()); // left out without a report
            }
        }
        templatesLoadNs = nanosecondsSince(t0);

        const auto t2 = Clock::now();
        if (hooks) {
            hooks->jsSource = element_->hooksSource();
            // Has to come before the templates are processed: both use this context, so what the
            // script changes in it is there for the templates to read.
            hooks->run(context_);
            group.append(hooks->log);
        }
        hooksNs = nanosecondsSince(t2);

        const auto t4 = Clock::now();
        // Files of other scopes are loaded and checked above but take no part in the output.
        auto results = renderTemplateFiles(*context_, includes, templateFilesWithScope(Template::FileScope::each, renderableTemplateFiles(files)));
        templateRenderNs = nanosecondsSince(t4);

        const auto t6 = Clock::now();
        Platform::AnyValue::Dictionary containerMeta;
        for (const auto& container : element_->containers())
            containerMeta.insert_or_assign(container.identifier, Platform::AnyValue(container.editorMeta()));
        // The wrapper is read from the context here, after hooks and templates have run, so it
        // reflects what the context holds by then.
        const EditorContentOptions options(false, element_->url().appendingPathComponent("assets").path(), true, std::move(containerMeta),
            std::nullopt, wrapperDescription(*context_), context_->renderState.ensureFeedback());
        auto content = TNElement::editorContent(results, options);
        // Appended once the good templates' content is complete, so the box stands after their
        // markup and its style after their CSS.
        if (!broken.empty()) {
            std::string descriptions;
            for (const auto& file : broken)
                descriptions += elementErrorDescription(file->error());
            content.html += TNRenderError::htmlWithPreparedError("\U0001F4A5 Template parsing error", descriptions);
            content.css += TNRenderError::editorCSS;
        }
        editorContentNs = nanosecondsSince(t6);

        // The results are moved from here, so this must stay behind editorContent(), which reads
        // them.
        result_ = std::make_shared<const TNRenderResult::TemplateResults>(std::move(results));
        editorContent_ = std::make_shared<const EditorContent>(std::move(content));
        error_ = nullptr;
    } catch (...) {
        failure = std::current_exception();
        std::string title, text, line;
        try {
            // Throws the current exception again so that the clauses below can sort it by type.
            // The hooks clause stands first because its kinds decide the title; the last clause
            // takes exceptions that don't derive from std::exception.
            throw;
        } catch (const ElementHooksError& hooksError) {
            if (hooksError.kind() == ElementHooksError::Kind::parsingError) {
                title = "\U0001F4A5 Error parsing hooks";
                text = hooksError.description();
                line = "Error parsing hooks " + hooksError.description();
            } else if (hooksError.kind() == ElementHooksError::Kind::noTemplates) {
                title = "No templates found";
                text = "Make sure at least one template exists in the element's templates/[scope]/ directory";
                line = "No templates found";
                templatesLoadNs = 0;
            } else {
                title = "\U0001F4A5 Error rendering component";
                text = hooksError.what();
                line = std::string("Dev Render Error ") + hooksError.what();
            }
        } catch (const std::exception& other) {
            title = "\U0001F4A5 Error rendering component";
            text = other.what();
            line = std::string("Dev Render Error ") + other.what();
        } catch (...) {
            title = "\U0001F4A5 Error rendering component";
            text = "Unknown error";
            line = "Dev Render Error Unknown error";
        }
        // The title doubles as the mark of the general case. Its spelling has to match the
        // branches above, or their errors are no longer stored and printed.
        if (title == "\U0001F4A5 Error rendering component") {
            error_ = failure;
            Platform::printLine("TNRenderOperation: RENDER ERROR " + text);
        }
        // Every failure shows its box: a canvas must not keep output the element no longer gives.
        result_ = std::make_shared<const TNRenderResult::TemplateResults>();
        editorContent_ = std::make_shared<const EditorContent>(TNRenderOperation::errorContent(title, text));
        group.append(ElementLog::Kind::error, line);
    }

    // The element's log is appended from any thread without waiting for anyone.
    if (element_)
        element_->elementLog()->append(std::move(group));

    // Stages that were not reached keep a time of 0. If the hook script fails to parse, the result
    // has a load time, while the hook, template and content times are all 0.
    TNRenderResult rendered(result_, editorContent_, failure);
    rendered.templatesLoadNs = templatesLoadNs;
    rendered.hooksNs = hooksNs;
    rendered.templateRenderNs = templateRenderNs;
    rendered.editorContentNs = editorContentNs;
    return rendered;
}

}
