#include "TNElement/RenderOperation.h"

#include "TNElement/Element.h"
#include "TNElement/HooksJS.h"
#include "TNElement/PropertyGroup.h"

#include <Platform/Diagnostics.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoIL/TNTemplateFeedback.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <map>

namespace TNElement {

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t nanoseconds(Clock::time_point start, Clock::time_point end)
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
}

/// The wrapper map a hook script set, as the editor content describes it.
Platform::AnyValue::Dictionary wrapperDescription(const TNZelvoIL::Context& context)
{
    auto wrapper = context.tnElementWrapper();
    if (!wrapper)
        return {};
    auto text = [&](const char* key) {
        auto found = wrapper->find(key);
        if (found == wrapper->end())
            return std::string();
        return found->second.rawValue<std::string>().value_or(std::string());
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

/// Empties a template feedback for the next render when nothing else holds it or any of its parts, so
/// that it serves as the new, empty feedback of that render without its nine allocations; false, the
/// feedback untouched, when something else holds it.
bool emptiedForReuse(const std::shared_ptr<TNZelvoIL::TNTemplateFeedback>& feedback)
{
    using Portals = TNZelvoIL::TNTemplatePortals;
    // Every field below is emptied: one added to these classes must be emptied here too.
    static_assert(sizeof(TNZelvoIL::TNTemplateFeedback) == 2 * sizeof(std::vector<int>) + sizeof(std::map<int, int>) + 2 * sizeof(std::shared_ptr<int>));
    static_assert(sizeof(Portals::Portal) == sizeof(std::string) + sizeof(std::map<int, int>));
    static_assert(sizeof(Portals) == 6 * sizeof(std::shared_ptr<int>));
    static_assert(sizeof(TNZelvoIL::TNTemplateDropzones) == sizeof(std::map<int, int>));
    static constexpr std::shared_ptr<Portals::Portal> Portals::*areas[] { &Portals::pageStart, &Portals::pageEnd, &Portals::headStart,
        &Portals::headEnd, &Portals::bodyStart, &Portals::bodyEnd };
    if (!feedback || feedback.use_count() != 1 || !feedback->portals || feedback->portals.use_count() != 1 || !feedback->dropzones
        || feedback->dropzones.use_count() != 1)
        return false;
    Portals& portals = *feedback->portals;
    // The six portals may share one allocation (a new feedback makes them so): each must be held by no more
    // owners than the portals of this feedback that share its allocation.
    auto sameOwner = [](const auto& a, const auto& b) { return !a.owner_before(b) && !b.owner_before(a); };
    const auto& first = portals.*areas[0];
    if (!first)
        return false;
    bool oneBlock = true;
    for (auto area : areas)
        oneBlock = oneBlock && portals.*area && sameOwner(portals.*area, first);
    if (oneBlock) {
        if (first.use_count() != long(std::size(areas)))
            return false;
    } else {
        for (auto area : areas) {
            const auto& portal = portals.*area;
            if (!portal)
                return false;
            long sharing = 0;
            for (auto other : areas)
                sharing += portals.*other && sameOwner(portal, portals.*other);
            if (portal.use_count() != sharing)
                return false;
        }
    }
    feedback->anchors.clear();
    feedback->assets.clear();
    feedback->images.clear();
    for (auto area : areas) {
        auto& portal = *(portals.*area);
        portal.content.clear();
        portal.includeOnceContent.clear();
    }
    feedback->dropzones->dropzones.clear();
    return true;
}

}

/// What a render takes from the element, kept after the first one that succeeds.
struct TNRenderOperation::Prepared {
    TNZelvoIL::TNTemplate::Includes includes;
    /// The renderable templates of scope each, in order, with their compiled form once read.
    std::vector<std::pair<std::shared_ptr<Template>, std::shared_ptr<const TNZelvoIL::TNTemplate>>> each;
    std::optional<std::string> hooks;
    /// The editor content options but the wrapper description and hook feedback, which each render sets.
    std::optional<EditorContentOptions> options;
};

std::shared_ptr<TNRenderOperationProtocol> Element::makeRenderOperation(std::shared_ptr<TNZelvoIL::Context> context) const
{
    return std::make_shared<TNRenderOperation>(shared_from_this(), std::move(context));
}

TNRenderOperation::TNRenderOperation(std::shared_ptr<const Element> element, std::shared_ptr<TNZelvoIL::Context> context)
    : element_(std::move(element))
    , context_(std::move(context))
{
}

TNRenderOperation::~TNRenderOperation() = default;

EditorContent TNRenderOperation::errorContent(std::string_view title, std::string_view text)
{
    EditorContent content;
    content.isValid = true;
    content.renderDuration = "";
    content.html = TNRenderError::html(title, text);
    content.css = TNRenderError::editorCSS;
    return content;
}

TNRenderResult TNRenderOperation::render()
{
    std::uint64_t templatesLoadNs = 0, hooksNs = 0, templateRenderNs = 0, editorContentNs = 0;
    std::exception_ptr failure;
    // The last render's results and content, refilled in place when the caller no longer holds them: their
    // texts, lists and template feedback serve again instead of being freed and made anew. Both are always
    // made non-const here, so that taking them back is sound.
    std::shared_ptr<EditorContent> content;
    if (editorContent_.use_count() == 1) {
        content = std::const_pointer_cast<EditorContent>(std::move(editorContent_));
        // Hands the template feedback back to the results alone.
        content->feedback.clear();
    }
    std::shared_ptr<TNRenderResult::TemplateResults> results;
    if (result_.use_count() == 1)
        results = std::const_pointer_cast<TNRenderResult::TemplateResults>(std::move(result_));
    editorContent_.reset();
    result_.reset();
    // Orders this render's writes after whatever the last other holder did before letting go.
    if (content || results)
        std::atomic_thread_fence(std::memory_order_acquire);
    try {
        if (!element_ || !context_)
            throw std::invalid_argument("A render operation needs an element and a context");

        // One clock read per boundary: each phase (and each template) starts where the one before ended, so a
        // warm render reads the clock once per template plus five times.
        const auto t0 = Clock::now();
        // What the element hands a render never changes once read (its templates, their compiled forms, a
        // hook script it has): the first render that succeeds keeps it, and later ones take it from here
        // with no lock, copy or reference count per template. Reading stays in the phase it belongs to, so
        // a first render fails where it always did.
        std::unique_ptr<Prepared> fresh;
        if (!prepared_) {
            fresh = std::make_unique<Prepared>();
            const auto templates = element_->templateRecords();
            for (const auto& entry : templates)
                if (entry->scope() == Template::FileScope::include)
                    fresh->includes.insert_or_assign(entry->name(), *entry->compiledTemplate());
            for (const auto& entry : renderableTemplates(templates))
                if (entry->scope() == Template::FileScope::each)
                    fresh->each.push_back({ entry, nullptr });
        }
        Prepared& prepared = fresh ? *fresh : *prepared_;
        // A copy: a render may add inline templates to its includes.
        TNZelvoIL::TNTemplate::Includes includes = prepared.includes;
        const auto t2 = Clock::now();
        templatesLoadNs = nanoseconds(t0, t2);

        // A script the element has stays; one it lacks may still be added, so that is asked again.
        if (!prepared.hooks)
            prepared.hooks = element_->hooks();
        if (prepared.hooks)
            executeHook(prepared.hooks, context_);
        const auto t4 = Clock::now();
        hooksNs = nanoseconds(t2, t4);

        if (!results)
            results = std::make_shared<TNRenderResult::TemplateResults>();
        std::size_t count = 0;
        auto start = t4;
        for (auto& [entry, compiled] : prepared.each) {
            if (!compiled)
                compiled = entry->compiledTemplate();
            const bool reused = count < results->size();
            std::shared_ptr<TNZelvoIL::TNTemplateFeedback> feedback;
            if (reused && emptiedForReuse((*results)[count].feedback))
                feedback = std::move((*results)[count].feedback);
            else
                feedback = TNZelvoIL::TNTemplateFeedback::create();
            std::string output = compiled->process(*context_, &includes, *feedback);
            const auto end = Clock::now();
            const double milliseconds = double(nanoseconds(start, end)) / 1'000'000.0;
            start = end;
            if (reused) {
                auto& result = (*results)[count];
                if (result.template_ != entry)
                    result.template_ = entry;
                result.content = std::move(output);
                result.renderDuration = milliseconds;
                result.feedback = std::move(feedback);
            } else
                results->push_back(TNRenderTemplateResult { entry, std::move(output), milliseconds, std::move(feedback) });
            ++count;
        }
        results->erase(results->begin() + std::ptrdiff_t(count), results->end());
        const auto t6 = start;
        templateRenderNs = nanoseconds(t4, t6);

        if (fresh) {
            Platform::AnyValue::Dictionary containerMeta;
            for (const auto& container : element_->containers())
                containerMeta.insert_or_assign(container.identifier, Platform::AnyValue(container.editorMeta()));
            std::optional<std::string> includePath;
            if (const auto& url = element_->url())
                includePath = url->appendingPathComponent("assets").path();
            fresh->options.emplace(false, std::move(includePath), true, std::move(containerMeta), std::nullopt, std::nullopt, nullptr);
        }
        EditorContentOptions& options = *prepared.options;
        options.elementWrapper = wrapperDescription(*context_);
        options.hookFeedback = context_->renderState.ensureFeedback();
        if (!content)
            content = std::make_shared<EditorContent>();
        try {
            assignEditorContent(*content, *results, options);
        } catch (...) {
            options.hookFeedback.reset();
            throw;
        }
        options.hookFeedback.reset();
        editorContentNs = nanoseconds(t6, Clock::now());

        result_ = std::move(results);
        editorContent_ = std::move(content);
        if (fresh)
            prepared_ = std::move(fresh);
        // A render that succeeds shows the element again: an earlier failure no longer stands.
        error_ = nullptr;
    } catch (...) {
        // Each timing is set when its phase completes: the phase that failed and every later one report 0.
        failure = std::current_exception();
        std::string title, text;
        try {
            throw;
        } catch (const ElementHooksError& hooksError) {
            if (hooksError.kind() == ElementHooksError::Kind::parsingError) {
                title = "\U0001F4A5 Error parsing hooks";
                text = hooksError.description();
            } else if (hooksError.kind() == ElementHooksError::Kind::noTemplates) {
                title = "No templates found";
                text = "Make sure at least one template exists in the element's templates/[scope]/ directory";
            } else {
                title = "\U0001F4A5 Error rendering component";
                text = hooksError.what();
                error_ = failure;
                Platform::printLine(std::string("TNRenderOperation: RENDER ERROR ") + hooksError.what());
            }
        } catch (const std::exception& other) {
            title = "\U0001F4A5 Error rendering component";
            text = other.what();
            error_ = failure;
            Platform::printLine(std::string("TNRenderOperation: RENDER ERROR ") + other.what());
        } catch (...) {
            title = "\U0001F4A5 Error rendering component";
            text = "Unknown error";
            error_ = failure;
            Platform::printLine("TNRenderOperation: RENDER ERROR Unknown error");
        }
        result_ = std::make_shared<TNRenderResult::TemplateResults>();
        editorContent_ = std::make_shared<EditorContent>(errorContent(title, text));
    }

    TNRenderResult rendered(result_, editorContent_, failure);
    rendered.templatesLoadNs = templatesLoadNs;
    rendered.hooksNs = hooksNs;
    rendered.templateRenderNs = templateRenderNs;
    rendered.editorContentNs = editorContentNs;
    return rendered;
}

}
