#pragma once

#include "TNElement/EditorContent.h"
#include "TNElement/ElementLog.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace TNElement {

/// What one render of an element instance hands back: the template results, the editor content, the error
/// that stopped it, a log group, and where the time went (nanoseconds of the monotonic clock).
///
/// The results and the content are shared with the operation that rendered them (it keeps the last ones),
/// never changed once handed out: a later render replaces them and leaves these as they were.
struct TNRenderResult {
    using TemplateResults = std::vector<TNRenderTemplateResult>;

    explicit TNRenderResult(std::shared_ptr<const TemplateResults> result = nullptr,
        std::shared_ptr<const EditorContent> editorContent = nullptr, std::exception_ptr error = nullptr,
        std::optional<ElementLog::LogGroup> logGroup = std::nullopt)
        : error(std::move(error))
        , templateResults(std::move(result))
        , editorContent(std::move(editorContent))
        , logGroup(std::move(logGroup))
    {
    }

    /// Null when the render succeeded.
    std::exception_ptr error;
    std::shared_ptr<const TemplateResults> templateResults;
    std::shared_ptr<const EditorContent> editorContent;
    std::optional<ElementLog::LogGroup> logGroup;
    std::uint64_t hooksNs = 0;
    std::uint64_t templatesLoadNs = 0;
    std::uint64_t templateRenderNs = 0;
    std::uint64_t editorContentNs = 0;
};

}
