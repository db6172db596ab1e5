/*
 * Offers rendering for one document, for a batch in sequence and for a batch in parallel, along
 * with the escaping helpers. Each batch builds its lookup tables once and shares them between
 * documents. The tables only point into the theme, which must therefore stay unchanged until the
 * call returns.
 */
#include "TNSlate/SlateHTML.h"

#include "render/ConcurrentPerform.h"
#include "render/HTMLText.h"
#include "render/Renderer.h"

#include <nlohmann/json.hpp>

namespace TNSlate {

SlateHTML::Result SlateHTML::process(const SlateDocument& document, const Theme& theme)
{
    return Render::renderDocument(document, Render::ThemeTables::of(theme));
}

std::vector<SlateHTML::Result> SlateHTML::processAll(std::span<const SlateDocument> documents, const Theme& theme)
{
    auto tables = Render::ThemeTables::of(theme);
    std::vector<Result> results;
    results.reserve(documents.size());
    for (const SlateDocument& document : documents)
        results.push_back(Render::renderDocument(document, tables));
    return results;
}

std::vector<SlateHTML::Result> SlateHTML::processAllConcurrent(std::span<const SlateDocument> documents, const Theme& theme)
{
    auto tables = Render::ThemeTables::of(theme);
    // Each iteration writes only its own slot; the slots are read after the loop has returned.
    std::vector<Result> results(documents.size());
    concurrentPerform(documents.size(), [&](std::size_t index) { results[index] = Render::renderDocument(documents[index], tables); });
    return results;
}

std::string SlateHTML::escapeHTML(std::string text)
{
    // Measuring first lets text without special characters return unchanged, and otherwise allows
    // one exact reservation.
    std::size_t growth = HTMLText::escapeGrowth(text);
    if (growth == 0)
        return text;
    std::string escaped;
    escaped.reserve(text.size() + growth);
    HTMLText::appendEscaped(escaped, text);
    return escaped;
}

void SlateHTML::appendEscapedHTML(std::string& out, std::string_view text)
{
    HTMLText::appendEscaped(out, text);
}

std::string SlateHTML::restoreTemplateSpaces(std::string html)
{
    std::string restored;
    return HTMLText::restoreTemplateSpaces(html, restored) ? restored : html;
}

}
