#pragma once

#include "TNElement/EditorContent.h"
#include "TNElement/ElementLog.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace TNElement {

/// What one render of an element instance hands back: the template results, the editor content, the error
/// that stopped it, a log group, and where the time went (nanoseconds of the monotonic clock).
struct TNRenderResult {
    explicit TNRenderResult(std::optional<std::vector<TNRenderTemplateResult>> result = std::nullopt,
        std::optional<EditorContent> editorContent = std::nullopt, std::exception_ptr error = nullptr,
        std::optional<ElementLog::LogGroup> logGroup = std::nullopt)
        : error(std::move(error))
        , templateResults(std::move(result))
        , editorContent(std::move(editorContent))
        , logGroup(std::move(logGroup))
    {
    }

    /// Null when the render succeeded.
    std::exception_ptr error;
    std::optional<std::vector<TNRenderTemplateResult>> templateResults;
    std::optional<EditorContent> editorContent;
    std::optional<ElementLog::LogGroup> logGroup;
    std::uint64_t hooksNs = 0;
    std::uint64_t templatesLoadNs = 0;
    std::uint64_t templateRenderNs = 0;
    std::uint64_t editorContentNs = 0;
};

}
