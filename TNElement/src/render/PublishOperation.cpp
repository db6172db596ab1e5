#include "TNElement/PublishOperation.h"

#include "TNElement/DevElement.h"
#include "TNElement/DevPack.h"
#include "TNElement/Element.h"
#include "TNElement/Pack.h"
#include "TNElement/TNDevError.h"
#include "TNElement/TNElementPackProtocol.h"
#include "TNElement/TNElementProtocol.h"
#include "TNElement/TemplateRendering.h"

#include <TNZelvoExtensions/SCSSCompiler.h>
#include <TNZelvoExtensions/StringHelpers.h>

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/PageContextData.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoIL/TNTemplateFeedback.h>

#include <Platform/AnyValue.h>
#include <Platform/Diagnostics.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace TNElement {

void TNElementPublishOperationProtocol::fail(const std::string& className)
{
    error_ = std::current_exception();
    Platform::printLine(className + ": RENDER ERROR " + elementErrorDescription(error_));
}

namespace {

using CompiledList = std::vector<std::shared_ptr<const TNZelvoIL::TNTemplate>>;

/// True when rendering on the host's context itself gives what its publish-mode copy (publishingContext)
/// would, and leaves it as it is: it is in publish mode already, reads nothing the copy leaves out (no
/// parent, no prepared rich text), is not inside a loop, and no template writes loop variables. Then no
/// copy is made. The host orders renders of one context, as for any render.
bool rendersAsItsCopy(const TNZelvoIL::Context& context, const CompiledList& compiled)
{
    const auto& state = context.renderState;
    if (!state.pageContextData || state.slateResults || state.markdownResults || !state.loopIndexPath.empty())
        return false;
    const auto& project = state.pageContextData->project;
    auto mode = project.find("mode");
    if (mode == project.end() || mode->second != Platform::AnyValue(std::string("publish")))
        return false;
    if (context.parentContext())
        return false;
    return std::none_of(compiled.begin(), compiled.end(), [](const auto& entry) { return entry->leavesValuesInContext(); });
}

/// A copy of the host's context in publish mode, so no editing markup reaches a published text. It holds
/// the values the host's context reads through its parents, and no parent of its own, so what a template
/// writes (loop variables) stays in the copy.
std::shared_ptr<TNZelvoIL::Context> publishingContext(const TNZelvoIL::Context& context)
{
    auto copy = TNZelvoIL::Context::mergingAllParents(context);
    auto page = context.renderState.pageContextData.value_or(TNZelvoIL::PageContextData {});
    page.project["mode"] = Platform::AnyValue(std::string("publish"));
    copy->setPageContextData(page);
    if (context.renderState.nodeContextData)
        copy->setNodeContextData(context.renderState.nodeContextData);
    return copy;
}

/// Renders the templates of a publish operation: each compiled up front, in list order (the first that
/// fails throws before anything is rendered), then processed against the host's context or its copy.
/// Only the texts are kept: one feedback serves every template, as publishing reads none of it.
class PublishRender {
public:
    PublishRender(const TemplateList& templates, const std::shared_ptr<TNZelvoIL::Context>& host, const IncludeTemplates* includes)
    {
        compiled_.reserve(templates.size());
        if (includes && !templates.empty()) {
            for (const auto& [name, include] : *includes)
                if (include)
                    includes_.insert_or_assign(name, *include->compiledTemplate());
        }
        for (const auto& entry : templates) {
            if (!entry)
                throw std::invalid_argument("render: a template list holds no template");
            compiled_.push_back(entry->compiledTemplate());
        }
        if (rendersAsItsCopy(*host, compiled_)) {
            context_ = host.get();
        } else {
            copy_ = publishingContext(*host);
            context_ = copy_.get();
        }
    }

    /// The text of the template at `index` of the list.
    std::string process(std::size_t index)
    {
        // Each template starts from the element's includes: inline templates one registers stay its own.
        TNZelvoIL::TNTemplate::Includes includes = includes_;
        return compiled_[index]->process(*context_, &includes, feedback_);
    }

private:
    CompiledList compiled_;
    TNZelvoIL::TNTemplate::Includes includes_;
    std::shared_ptr<TNZelvoIL::Context> copy_;
    TNZelvoIL::Context* context_ = nullptr;
    TNZelvoIL::TNTemplateFeedback feedback_;
};

// As the editor's result filters choose.
bool isMarkup(const TNElementTemplateProtocol& entry) { return entry.isHTML() || entry.isPHP(); }

using ScopeTest = bool (TNElementTemplateProtocol::*)() const;
// The six insertions, in the order of the texts they fill.
constexpr ScopeTest insertionScopes[] = {
    &TNElementTemplateProtocol::isPageStart,
    &TNElementTemplateProtocol::isPageEnd,
    &TNElementTemplateProtocol::isHeadStart,
    &TNElementTemplateProtocol::isHeadEnd,
    &TNElementTemplateProtocol::isBodyStart,
    &TNElementTemplateProtocol::isBodyEnd,
};

class ElementPublishOperation final : public TNElementPublishOperationProtocol {
public:
    ElementPublishOperation(std::shared_ptr<const TNElementProtocol> element, std::shared_ptr<TNZelvoIL::Context> context)
        : element_(std::move(element))
        , context_(std::move(context))
    {
    }

    void execute() override
    {
        try {
            run();
        } catch (...) {
            fail(dynamic_cast<const Dev::Element*>(element_.get()) ? "TNDevElementPublishOperation" : "TNElementPublishOperation");
        }
        finish();
    }

private:
    void run()
    {
        const auto templates = element_->pageTemplates();
        // The element's include templates, as the editor gives them, so a page-level template that pulls
        // one in publishes as it previews.
        const auto includes = element_->includes();
        PublishRender render(templates, context_, &includes);
        // One render of the whole list: a head or body template renders to the same text in its scope's
        // list as in the whole list, so its insertion takes that text instead of a second render.
        std::string css, scss, script, insertions[std::size(insertionScopes)];
        std::optional<std::string> closure;
        for (std::size_t index = 0; index < templates.size(); ++index) {
            const auto& entry = *templates[index];
            std::string content = render.process(index);
            if (entry.isJS()) {
                if (!closure)
                    closure = TNZelvoExtensions::jsFriendly(element_->identifier());
                script += TNZelvoExtensions::embededInClosure(content, *closure);
            }
            // The texts this template's text goes into; the last one takes it, the others a copy.
            std::string* targets[std::size(insertionScopes) + 2];
            std::size_t count = 0;
            if (isMarkup(entry)) {
                for (std::size_t scope = 0; scope < std::size(insertionScopes); ++scope)
                    if ((entry.*insertionScopes[scope])())
                        targets[count++] = &insertions[scope];
            }
            if (entry.isCSS())
                targets[count++] = &css;
            if (entry.isSCSS())
                targets[count++] = &scss;
            for (std::size_t target = 0; target < count; ++target) {
                if (target + 1 < count)
                    *targets[target] += content;
                else if (targets[target]->empty())
                    *targets[target] = std::move(content);
                else
                    *targets[target] += content;
            }
        }

        pageCSS_ = std::move(css);
        pageSCSS_ = TNZelvoExtensions::compileSCSS(scss, std::nullopt);
        pageJS_ = std::move(script);
        std::string* texts[] = { &pageStart_, &pageEnd_, &headStart_, &headEnd_, &bodyStart_, &bodyEnd_ };
        for (std::size_t index = 0; index < std::size(insertions); ++index)
            *texts[index] = std::move(insertions[index]);
    }

    std::shared_ptr<const TNElementProtocol> element_;
    std::shared_ptr<TNZelvoIL::Context> context_;
};

class PackPublishOperation final : public TNElementPublishOperationProtocol {
public:
    PackPublishOperation(std::shared_ptr<const TNElementPackProtocol> pack, std::shared_ptr<TNZelvoIL::Context> context)
        : pack_(std::move(pack))
        , context_(std::move(context))
    {
    }

    void execute() override
    {
        try {
            run();
        } catch (...) {
            fail(dynamic_cast<const Dev::Pack*>(pack_.get()) ? "TNDevPackPublishOperation" : "TNPackPublishOperation");
        }
        finish();
    }

private:
    void run()
    {
        // A packaged pack answers its shared templates by file name, a source pack in file order: the same
        // order every run. Each scope's list renders in turn, as its own render.
        const auto shared = pack_->sharedTemplates();
        TemplateList templates;
        std::vector<std::size_t> scopeEnds;
        for (auto scope : insertionScopes) {
            for (const auto& entry : shared)
                if (entry && ((*entry).*scope)())
                    templates.push_back(entry);
            scopeEnds.push_back(templates.size());
        }
        PublishRender render(templates, context_, nullptr);
        std::string insertions[std::size(insertionScopes)];
        std::size_t scope = 0;
        for (std::size_t index = 0; index < templates.size(); ++index) {
            while (index >= scopeEnds[scope])
                ++scope;
            std::string content = render.process(index);
            if (isMarkup(*templates[index]))
                insertions[scope] += content;
        }
        std::string* texts[] = { &pageStart_, &pageEnd_, &headStart_, &headEnd_, &bodyStart_, &bodyEnd_ };
        for (std::size_t index = 0; index < std::size(insertions); ++index)
            *texts[index] = std::move(insertions[index]);
    }

    std::shared_ptr<const TNElementPackProtocol> pack_;
    std::shared_ptr<TNZelvoIL::Context> context_;
};

}

std::shared_ptr<TNElementPublishOperationProtocol> makePublishOperation(std::shared_ptr<const TNElementProtocol> element, std::shared_ptr<TNZelvoIL::Context> context)
{
    return std::make_shared<ElementPublishOperation>(std::move(element), std::move(context));
}

std::shared_ptr<TNElementPublishOperationProtocol> makePublishOperation(std::shared_ptr<const TNElementPackProtocol> pack, std::shared_ptr<TNZelvoIL::Context> context)
{
    return std::make_shared<PackPublishOperation>(std::move(pack), std::move(context));
}

}
