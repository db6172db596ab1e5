#include "TNElement/PublishOperation.h"

#include "TNElement/DevElement.h"
#include "TNElement/DevPack.h"
#include "TNElement/EditorContent.h"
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

#include <Platform/AnyValue.h>
#include <Platform/Diagnostics.h>

namespace TNElement {

void TNElementPublishOperationProtocol::fail(const std::string& className)
{
    error_ = std::current_exception();
    Platform::printLine(className + ": RENDER ERROR " + elementErrorDescription(error_));
}

namespace {

std::string joined(const TemplateResults& results)
{
    std::string text;
    for (const auto& result : results)
        text += result.content;
    return text;
}

/// The contents of the results of `whole` that `chosen` (a filtered part of the list `whole` was rendered
/// from, in list order) holds and `test` keeps, joined; read in place, no result is copied.
template<typename Test>
std::string joinedOf(const TemplateList& chosen, const TemplateResults& whole, Test test)
{
    std::string text;
    auto next = chosen.begin();
    for (const auto& result : whole) {
        if (next == chosen.end())
            break;
        if (result.template_ == *next) {
            if (test(*result.template_))
                text += result.content;
            ++next;
        }
    }
    return text;
}

/// The contents of the results of `whole` that `test` keeps, joined.
template<typename Test>
std::string joinedOf(const TemplateResults& whole, Test test)
{
    std::string text;
    for (const auto& result : whole)
        if (result.template_ && test(*result.template_))
            text += result.content;
    return text;
}

// As the editor's result filters choose.
bool isMarkup(const TNElementTemplateProtocol& entry) { return entry.isHTML() || entry.isPHP(); }
bool isCSS(const TNElementTemplateProtocol& entry) { return entry.isCSS(); }
bool isSCSS(const TNElementTemplateProtocol& entry) { return entry.isSCSS(); }

/// A copy of the host's context in publish mode, so no editing markup reaches a published text.
std::shared_ptr<TNZelvoIL::Context> publishingContext(const TNZelvoIL::Context& context)
{
    auto copy = context.mergedWith({});
    auto page = context.renderState.pageContextData.value_or(TNZelvoIL::PageContextData {});
    page.project["mode"] = Platform::AnyValue(std::string("publish"));
    copy->setPageContextData(page);
    if (context.renderState.nodeContextData)
        copy->setNodeContextData(context.renderState.nodeContextData);
    return copy;
}

using Filter = TemplateList (*)(const TemplateList&);
constexpr Filter insertionFilters[] = { pageStart, pageEnd, headStart, headEnd, bodyStart, bodyEnd };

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
        auto templates = element_->pageTemplates();
        // The element's include templates, as the editor gives them, so a page-level template that pulls
        // one in publishes as it previews.
        auto includes = element_->includes();
        auto context = publishingContext(*context_);
        const auto whole = render(templates, *context, includes);
        // A head or body template renders to the same text in its scope's list as in the whole list, so the
        // insertions take the whole list's results instead of rendering those templates a second time.
        std::string insertions[std::size(insertionFilters)];
        for (std::size_t index = 0; index < std::size(insertionFilters); ++index)
            insertions[index] = joinedOf(insertionFilters[index](templates), whole, isMarkup);

        pageCSS_ = joinedOf(whole, isCSS);
        pageSCSS_ = TNZelvoExtensions::compileSCSS(joinedOf(whole, isSCSS), std::nullopt);
        const auto closure = TNZelvoExtensions::jsFriendly(element_->identifier());
        std::string script;
        for (const auto& result : whole)
            if (result.template_ && result.template_->isJS())
                script += TNZelvoExtensions::embededInClosure(result.content, closure);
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
        // order every run.
        auto templates = pack_->sharedTemplates();
        auto context = publishingContext(*context_);
        std::vector<TemplateResults> insertions;
        for (auto filter : insertionFilters)
            insertions.push_back(render(filter(templates), *context));
        std::string* texts[] = { &pageStart_, &pageEnd_, &headStart_, &headEnd_, &bodyStart_, &bodyEnd_ };
        for (std::size_t index = 0; index < insertions.size(); ++index)
            *texts[index] = joined(htmlResults(insertions[index]));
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
