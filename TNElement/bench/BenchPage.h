/*
 * Builds a fixed workload for timing property computation. The Page constructor decodes property
 * definitions from JSON, fills a table of answers and creates contexts whose stored ids point into
 * that table. computeRange and cachedRange then run each property against a strided subset of the
 * contexts, pass the same resolver along and return the number of result entries. page() builds
 * one Page on first use and shares it as const.
 */
#pragma once

// A page of element instances with 20 properties of mixed kinds and a resolver over a hash map, shared by
// the computation and cache benchmarks.

#include "TNElement/Property.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ResponsiveContextValue.h>

#include <functional>
#include <unordered_map>

namespace TNElementBench {

using namespace TNElement;
using TNZelvoIL::Context;
using TNZelvoIL::ContextValue;

inline const std::optional<std::vector<std::string>> breakpoints = std::vector<std::string> { "sm", "md", "lg" };
// "base" followed by the names in `breakpoints`, in the same order; the two lists have to change
// together, and the loop bound of 4 in perBreakpoint with them.
inline const char* const breakpointKeys[] = { "base", "sm", "md", "lg" };

// Calls `make` with 0 for base, 1 for sm, 2 for md and 3 for lg, and wraps the four results as one
// responsive value.
inline ContextValue perBreakpoint(const std::function<ContextValue(int)>& make)
{
    std::map<std::string, ContextValue> entries;
    for (int i = 0; i < 4; ++i)
        entries.emplace(breakpointKeys[i], make(i));
    return ContextValue::responsive(TNZelvoIL::ResponsiveContextValue(std::move(entries)));
}

struct Definition {
    const char* kind;
    std::string json;
};

// Arguments are spliced in without escaping, so names and formats must already fit inside a JSON
// string and `payload` must be a complete JSON value. The payload goes under a key equal to the
// kind, except that "info" uses "information": kind "buttons" with payload {} ends in
// "kind":"buttons","buttons":{}. An empty format leaves its key out.
inline std::string propertyJSON(const std::string& name, const std::string& kind, const std::string& payload, bool responsive, const std::string& format = "")
{
    std::string json = R"({"identifier":")" + name + R"(","propertyName":")" + name + R"(","responsive":)" + (responsive ? "true" : "false");
    if (!format.empty())
        json += R"(,"format":")" + format + "\"";
    return json + R"(,"kind":")" + kind + R"(",")" + (kind == "info" ? std::string("information") : kind) + "\":" + payload + "}";
}

inline std::string named(const std::string& name) { return R"({"propertyName":")" + name + "\"}"; }

// Twenty properties of mixed kinds, and the values an instance stores for them.
struct Page {
    std::vector<std::shared_ptr<const Property>> properties;
    std::vector<std::shared_ptr<Context>> instances;
    std::unordered_map<std::string, Platform::AnyValue> answers;
    // Captures this Page's address, so a Page has to stay where it was constructed; a copy's
    // function would still read the first one's answers. page() meets this by building its
    // instance in place.
    PropertyCompute::ValueFor valueFor;

    explicit Page(std::size_t instanceCount)
    {
        // Each propertyName is also the key under which the instances below store a value, so the
        // two must be renamed together. Fifteen definitions are responsive; tint, href, image,
        // when and head are not.
        const std::vector<Definition> definitions {
            { "segmented", propertyJSON("align", "segmented", R"({"propertyName":"align","items":[]})", true, "text-{{value}}") },
            { "select", propertyJSON("size", "select", R"({"propertyName":"size","items":[]})", true, "w-{{value}}") },
            { "slider", propertyJSON("gap", "slider", R"({"propertyName":"gap","min":0,"max":10,"round":true,"ticks":0,"units":"","snap":false})", true, "gap-{{value}}") },
            { "themeFont", propertyJSON("font", "themeFont", named("font"), true) },
            { "themeTextStyle", propertyJSON("style", "themeTextStyle", named("style"), true) },
            { "themeTypography", propertyJSON("prose", "themeTypography", named("prose"), true) },
            { "themeSpacing", propertyJSON("padding", "themeSpacing", R"({"propertyName":"padding","mode":"padding","allowNegative":false})", true) },
            { "themeSpacing single", propertyJSON("margin", "themeSpacing", R"({"propertyName":"margin","mode":"single","allowNegative":true})", true, "{{negate}}m-{{value}}") },
            { "themeShadow", propertyJSON("shadow", "themeShadow", R"({"propertyName":"shadow","mode":"box"})", true) },
            { "themeBorderWidth", propertyJSON("border", "themeBorderWidth", named("border"), true) },
            { "themeBorderRadius", propertyJSON("radius", "themeBorderRadius", named("radius"), true) },
            { "themeColor", propertyJSON("tint", "themeColor", named("tint"), false, "bg-{{value}}") },
            { "inputs", propertyJSON("classes", "inputs", R"({"propertyName":"classes","inputs":[{"id":"1","propertyName":"classes"}]})", true) },
            { "multi", propertyJSON("extra", "multi", R"({"propertyName":"extra","size":4})", true, "x-{{value}}") },
            { "numbers", propertyJSON("cols", "numbers", R"({"propertyName":"cols","units":"","numbers":[{"id":"1","propertyName":"cols","min":1,"max":12,"round":true,"format":"grid-cols-{{value}}"}]})", true) },
            { "buttons", propertyJSON("bold", "buttons", R"({"propertyName":"bold","radio":false,"style":"switch","buttons":[{"id":"1","propertyName":"bold","falseValue":"font-normal","trueValue":"font-bold","fontAwesomeIcon":0}]})", true) },
            { "link", propertyJSON("href", "link", R"({"propertyName":"href","absoluteURL":false})", false) },
            { "resource", propertyJSON("image", "resource", R"({"propertyName":"image","types":["image"]})", false) },
            { "date", propertyJSON("when", "date", named("when"), false) },
            { "heading", propertyJSON("head", "heading", "{}", false) },
        };
        for (const auto& definition : definitions)
            properties.push_back(Platform::JSONDecoder().decode<std::shared_ptr<const Property>>(definition.json));

        // Keys are "recordName:recordId". The ids match those stored further down, such as "f" in
        // font, "sp" in the spacing value and "c1" and "c2" in the color.
        const std::pair<const char*, const char*> names[] {
            { "themeFont:f", "Heading" }, { "themeFontStyle:s", "lead" }, { "themeTypography:t", "lg" }, { "themeSpacing:sp", "4" },
            { "themeSpacing:md", "2" }, { "themeBorderWidth:bw", "2" }, { "themeBorderRadius:br", "lg" }, { "themeShadow:sh", "md" },
            { "themeColor:c1", "brand" }, { "themeColor:c2", "night" }, { "resource:img", "images/photo.jpg" },
            { "link:noLink:false", "#" },
        };
        for (const auto& [key, answer] : names)
            answers.emplace(key, Platform::AnyValue(answer));
        valueFor = [this](const ComputedContextValue& question) -> std::optional<Platform::AnyValue> {
            std::string key(question.recordName());
            key += ':';
            key += question.recordId();
            auto found = answers.find(key);
            // A key outside the table is answered with nullopt, so an id changed in the stored
            // values but not in `answers` becomes an unanswered question, with no error here.
            if (found == answers.end())
                return std::nullopt;
            return found->second;
        };

        TNZelvoExtensions::TNThemeSpacingValue spacing;
        spacing.topSpacingId = "sp";
        spacing.bottomSpacingId = "sp";
        spacing.singleId = "sp";
        TNZelvoExtensions::TNThemeBorderWidthValue width;
        width.topBorderWidthId = "bw";
        TNZelvoExtensions::TNThemeBorderRadiusValue radius;
        radius.topLeftBorderRadiusId = "br";
        TNZelvoExtensions::TNThemeShadowValue shadow;
        shadow.themeShadowName = "sh";
        TNZelvoExtensions::TNThemeColorValue color;
        color.colorStripId = "c1";
        color.darkColorStripId = "c2";
        color.darkShade = TNZelvoExtensions::Brightness::twoHunred;

        for (std::size_t i = 0; i < instanceCount; ++i) {
            // Only size depends on the instance: at i = 9, i % 7 is 2, so base to lg store "2",
            // "3", "4" and "5", the same as at i = 2. The other values repeat in every instance,
            // so equal inputs recur across the page. when and head store nothing.
            Context::Values values {
                { "align", perBreakpoint([](int b) { return ContextValue::string(b % 2 ? "left" : "center"); }) },
                { "size", perBreakpoint([&](int b) { return ContextValue::string(std::to_string(i % 7 + b)); }) },
                { "gap", perBreakpoint([](int b) { return ContextValue::float_(1.5f * b); }) },
                { "font", perBreakpoint([](int) { return ContextValue::string("f"); }) },
                { "style", perBreakpoint([](int) { return ContextValue::string("s"); }) },
                { "prose", perBreakpoint([](int) { return ContextValue::string("t"); }) },
                { "padding", perBreakpoint([&](int) { return ContextValue::themeSpacing(spacing); }) },
                { "margin", perBreakpoint([&](int) { return ContextValue::themeSpacing(spacing); }) },
                { "shadow", perBreakpoint([&](int) { return ContextValue::themeShadow(shadow); }) },
                { "border", perBreakpoint([&](int) { return ContextValue::themeBorderWidth(width); }) },
                { "radius", perBreakpoint([&](int) { return ContextValue::themeBorderRadius(radius); }) },
                { "tint", ContextValue::themeColor(color) },
                { "classes", perBreakpoint([](int) { return ContextValue::string("p-4 m-2"); }) },
                { "extra", perBreakpoint([](int) { return ContextValue::string("a b"); }) },
                { "cols", perBreakpoint([](int b) { return ContextValue::integer(b + 1); }) },
                { "bold", perBreakpoint([](int b) { return ContextValue::bool_(b % 2 == 0); }) },
                { "href", ContextValue::link({}) },
                { "image", ContextValue::string("img") },
            };
            instances.push_back(Context::make(std::move(values)));
        }
    }

    // Visits first, first + step and so on: (1, 4) on 2000 instances takes 1, 5, up to 1997, which
    // is 500 of them. Callers that share a step and start at different indices below it cover
    // disjoint sets. `step` must be greater than zero, or the loop does not advance. The returned
    // sum gives the caller a value that depends on the computations.
    std::size_t computeRange(std::size_t first, std::size_t step) const
    {
        std::size_t entries = 0;
        for (std::size_t i = first; i < instances.size(); i += step) {
            for (const auto& property : properties)
                entries += property->computeValues(*instances[i], breakpoints, TNZelvoExtensions::TNExportMode::edit, valueFor).result.size();
        }
        return entries;
    }

    /// The same through the result cache.
    std::size_t cachedRange(std::size_t first, std::size_t step, PropertyCompute::CacheUse use) const
    {
        // `use` goes straight to cachedCompute, so one loop can be timed with the cache on or off.
        // Entries are counted as in computeRange, which makes the totals comparable.
        std::size_t entries = 0;
        for (std::size_t i = first; i < instances.size(); i += step) {
            for (const auto& property : properties)
                entries += property->cachedCompute(*instances[i], breakpoints, TNZelvoExtensions::TNExportMode::edit, valueFor, use)->result.size();
        }
        return entries;
    }
};

inline const Page& page()
{
    // Initialization of a function-local static is thread-safe and happens on the first call, so
    // calling page() before a timed loop keeps construction out of the timing. A full pass,
    // computeRange(0, 1), is 2000 x 20 = 40,000 computations.
    static const Page shared(2000);
    return shared;
}

}
