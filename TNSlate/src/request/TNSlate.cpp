/*
 * Renders documents for requests, either directly, through an operation placed on the transpile
 * queue, or as a coroutine resumed on that queue. All three end in the same render function, which
 * reads the optional value mappings in place, without copying them. An operation publishes its
 * result through an atomic flag, so it can be polled from another thread.
 */
#include "TNSlate/TNSlate.h"

#include "render/Renderer.h"

#include <Platform/Task.h>
#include <TNZelvoExtensions/OperationQueueSettings.h>

namespace TNSlate {

TNSlateResult TNSlate::render(const SlateDocument& document, const std::optional<TNZelvoExtensions::TNValueMappings>& valueMapping)
{
    // Without mappings the tables stay empty, so every lookup misses and class keys are written as
    // they are.
    Render::ThemeTables tables;
    if (valueMapping) {
        tables = { Render::Lookup(valueMapping->color), Render::Lookup(valueMapping->font), Render::Lookup(valueMapping->textSize),
            Render::Lookup(valueMapping->pagePaths), Render::Lookup(valueMapping->resourcePaths) };
    }
    SlateHTML::Result rendered = Render::renderDocument(document, tables);
    return TNSlateResult { std::move(rendered.html), std::move(rendered.anchors), std::nullopt };
}

std::shared_ptr<SlateOperationResult> TNSlate::process(SlateDocument document, std::optional<TNZelvoExtensions::TNValueMappings> valueMapping)
{
    auto operation = std::make_shared<TNSlateOperation>(TNSlateOperation::Key(), std::move(document), std::move(valueMapping));
    TNZelvoExtensions::transpileQueue().addOperation(operation);
    return operation;
}

Platform::Task<TNSlateResult> TNSlate::processAsync(SlateDocument document, std::optional<TNZelvoExtensions::TNValueMappings> valueMapping)
{
    // On the transpile queue as an executor: the render takes one of the slots its operations share.
    co_await Platform::resumeOn(TNZelvoExtensions::transpileQueue());
    co_return render(document, valueMapping);
}

TNSlateOperation::TNSlateOperation(Key, std::optional<SlateDocument> source, std::optional<TNZelvoExtensions::TNValueMappings> valueMapping)
    : source_(std::move(source))
    , valueMapping_(std::move(valueMapping))
{
}

std::optional<TNSlateResult> TNSlateOperation::result() const
{
    if (!hasResult_.load(std::memory_order_acquire))
        return std::nullopt;
    return result_;
}

void TNSlateOperation::execute()
{
    // An operation without a source renders an empty array.
    static const SlateDocument emptyDocument = SlateDocument::array();
    result_ = TNSlate::render(source_ ? *source_ : emptyDocument, valueMapping_);
    // The order matters: the release store follows the write of result_, so a reader that sees
    // true through the acquire load also sees the complete result. finish() comes last, when the
    // result is already readable.
    hasResult_.store(true, std::memory_order_release);
    finish();
}

}
