// The per-kind rules that turn stored values into class texts: formatted choices, theme items and
// sliders.

#include "compute/ComputeSupport.h"

#include <Platform/TextCase.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>
#include <TNZelvoIL/PageContextData.h>

namespace TNElement::PropertyCompute {

using namespace detail;
using TNZelvoIL::ResponsiveContextValue;

// Turns each breakpoint's stored string into one piece of class text. The breakpoint prefix is
// written first and the format applies to the value alone, so format "p-{{value}}" with "4" adds
// "p-4" after the prefix. Without a format the value is used as it stands.
ComputeResult computeFormattedClasses(const std::string& propertyName, const Params& params)
{
    auto read = responsiveValue(params, propertyName);
    Joiner joiner;
    forEachBreakpoint(params, [&](std::string_view breakpoint) {
        // Leaves before joiner.next(), so a breakpoint without a value asks the joiner for no
        // piece.
        if (!read.hasValueFor(breakpoint))
            return;
        std::string& out = joiner.next();
        appendPrefix(out, breakpoint);
        appendFormatted(out, params.format, read.stringValue(breakpoint));
    });
    // The read is handed over last because the loop above still needs it; singleNameResult keeps
    // its per-breakpoint values only when params.responsive is set.
    return singleNameResult(propertyName, std::move(joiner.text()), params, std::move(read));
}

namespace {

// Selects the question put to the theme, the class prefix and the treatment of the name in
// computeThemeNameClasses.
enum class ThemeName { font, textStyle, typography };

// Shared body of the three theme name rules. The stored value is an id, which is resolved to the
// theme's name and given its class prefix before params.format is applied, so {{value}} stands for
// the whole "font-...", "text-..." or "prose-..." text and not for the bare name.
ComputeResult computeThemeNameClasses(const std::string& propertyName, ThemeName which, const Params& params)
{
    auto read = responsiveValue(params, propertyName);
    Joiner joiner;
    forEachBreakpoint(params, [&](std::string_view breakpoint) {
        if (!read.hasValueFor(breakpoint))
            return;
        std::string id = read.stringValue(breakpoint);
        std::string value;
        switch (which) {
        case ThemeName::font:
            // Only font names are lowercased: "Sans" becomes "font-sans", while text style and
            // typography names keep their case. Moving the id is fine because it is read anew for
            // each breakpoint and only one case runs.
            value = "font-" + Platform::lowercased(resolvedName(params, { ComputedContextValue::ThemeFontName { std::move(id) } }, ""));
            break;
        case ThemeName::textStyle:
            value = "text-" + resolvedName(params, { ComputedContextValue::ThemeFontStyleName { std::move(id) } }, "");
            break;
        case ThemeName::typography: {
            std::string name = resolvedName(params, { ComputedContextValue::ThemeTypographyName { std::move(id) } }, "");
            // An empty name would leave a bare "prose-", so the breakpoint is dropped. The return
            // leaves the lambda, not just the switch, and the loop goes on with the next
            // breakpoint.
            if (name.empty())
                return;
            value = "prose-" + name;
            break;
        }
        }
        std::string& out = joiner.next();
        appendPrefix(out, breakpoint);
        appendFormatted(out, params.format, value);
    });
    return singleNameResult(propertyName, std::move(joiner.text()), params, std::move(read));
}

// "DEFAULT" names the theme's default step, whose class carries no size suffix.
std::string withoutDefault(std::string name)
{
    // The match is exact and case-sensitive: "DEFAULT" becomes an empty string, while "md" or
    // "default" passes through unchanged.
    if (name == "DEFAULT")
        name.clear();
    return name;
}

}

ComputeResult computeThemeFontClasses(const std::string& propertyName, const Params& params)
{
    return computeThemeNameClasses(propertyName, ThemeName::font, params);
}

ComputeResult computeThemeTextStyleClasses(const std::string& propertyName, const Params& params)
{
    return computeThemeNameClasses(propertyName, ThemeName::textStyle, params);
}

// May produce fewer pieces than there are breakpoints with values, since a typography whose name
// resolves to nothing is skipped.
ComputeResult computeThemeTypographyClasses(const std::string& propertyName, const Params& params)
{
    return computeThemeNameClasses(propertyName, ThemeName::typography, params);
}

// Mode "single" builds one value per breakpoint and runs it through params.format, with an
// optional minus sign. Any other mode resolves four sides and leaves the class text to
// classesForMode, where params.format plays no part. In single mode, name "4", negated, with
// format "{{negate}}m-{{value}}" gives "-m-4".
ComputeResult computeThemeSpacingClasses(const std::string& propertyName, const std::string& mode, const Params& params)
{
    auto read = responsiveValue(params, propertyName);
    Joiner joiner;
    // A side without an id is asked for as "md", so every side has a name to pass on.
    auto spacingName = [&](const std::optional<std::string>& id) {
        return resolvedName(params, { ComputedContextValue::ThemeSpacingName { id.value_or("md") } }, "md");
    };
    if (mode == "single") {
        forEachBreakpoint(params, [&](std::string_view breakpoint) {
            if (!read.hasValueFor(breakpoint))
                return;
            auto spacing = read.spacingValue(breakpoint);
            std::string value;
            // Stays empty unless a theme step is negated, which makes a {{negate}} mark vanish
            // from the output. A view is enough, as the "-" it may point to is a literal.
            std::string_view negate;
            if (spacing.useCustomSpacing) {
                // Square brackets are Tailwind's notation for arbitrary values: "12px" with format
                // "p-{{value}}" gives "p-[12px]". The negated flag is not consulted for custom
                // spacing.
                value = "[" + spacing.custom.value_or(std::string()) + "]";
            } else {
                value = spacingName(spacing.singleId);
                if (spacing.singleSpacingNegated.value_or(false))
                    negate = "-";
            }
            std::string& out = joiner.next();
            appendPrefix(out, breakpoint);
            appendFormatted(out, params.format, value, negate);
        });
    } else {
        forEachBreakpoint(params, [&](std::string_view breakpoint) {
            // Without params.responsive only the base breakpoint contributes, even if others hold
            // values.
            if ((!params.responsive && breakpoint != baseBreakpoint) || !read.hasValueFor(breakpoint))
                return;
            auto spacing = read.spacingValue(breakpoint);
            std::string top = spacingName(spacing.topSpacingId);
            std::string bottom = spacingName(spacing.bottomSpacingId);
            std::string left = spacingName(spacing.leftSpacingId);
            std::string right = spacingName(spacing.rightSpacingId);
            // The prefix goes in as an argument instead of through appendPrefix, so classesForMode
            // decides where it is placed.
            joiner.next() += spacing.classesForMode(mode, breakpointPrefix(breakpoint), top, bottom, left, right);
        });
    }
    return singleNameResult(propertyName, std::move(joiner.text()), params, std::move(read));
}

// Resolves each side's width on its own and lets the value's classes() combine them, passing it
// the prefix and the format. The sides are plain strings in the order top, bottom, left, right, so
// the compiler would not notice a swap.
ComputeResult computeThemeBorderWidthClasses(const std::string& propertyName, const Params& params)
{
    auto read = responsiveValue(params, propertyName);
    Joiner joiner;
    auto sideName = [&](const std::optional<std::string>& id) {
        // A side without an id counts as "0", not as the theme's default width. The default step
        // itself arrives as an empty name.
        return withoutDefault(resolvedName(params, { ComputedContextValue::ThemeBorderWidthName { id.value_or("0") } }, "0"));
    };
    forEachBreakpoint(params, [&](std::string_view breakpoint) {
        if ((!params.responsive && breakpoint != baseBreakpoint) || !read.hasValueFor(breakpoint))
            return;
        auto width = read.borderWidthValue(breakpoint);
        std::string top = sideName(width.topBorderWidthId);
        std::string bottom = sideName(width.bottomBorderWidthId);
        std::string left = sideName(width.leftBorderWidthId);
        std::string right = sideName(width.rightBorderWidthId);
        joiner.next() += width.classes(breakpointPrefix(breakpoint), params.format, top, bottom, left, right);
    });
    return singleNameResult(propertyName, std::move(joiner.text()), params, std::move(read));
}

// Works like the border width rule, but per corner, in the order top left, top right, bottom left,
// bottom right, and a corner without an id is asked for as "md" instead of "0".
ComputeResult computeThemeBorderRadiusClasses(const std::string& propertyName, const Params& params)
{
    auto read = responsiveValue(params, propertyName);
    Joiner joiner;
    auto cornerName = [&](const std::optional<std::string>& id) {
        return withoutDefault(resolvedName(params, { ComputedContextValue::ThemeBorderRadiusName { id.value_or("md") } }, "md"));
    };
    forEachBreakpoint(params, [&](std::string_view breakpoint) {
        if ((!params.responsive && breakpoint != baseBreakpoint) || !read.hasValueFor(breakpoint))
            return;
        auto radius = read.borderRadiusValue(breakpoint);
        std::string topLeft = cornerName(radius.topLeftBorderRadiusId);
        std::string topRight = cornerName(radius.topRightBorderRadiusId);
        std::string bottomLeft = cornerName(radius.bottomLeftBorderRadiusId);
        std::string bottomRight = cornerName(radius.bottomRightBorderRadiusId);
        joiner.next() += radius.classes(breakpointPrefix(breakpoint), params.format, topLeft, topRight, bottomLeft, bottomRight);
    });
    return singleNameResult(propertyName, std::move(joiner.text()), params, std::move(read));
}

ComputeResult computeThemeShadowClasses(const std::string& propertyName, Payload::ThemeShadow::Mode mode, const Params& params)
{
    auto read = responsiveValue(params, propertyName);
    Joiner joiner;
    forEachBreakpoint(params, [&](std::string_view breakpoint) {
        if (!read.hasValueFor(breakpoint))
            return;
        auto shadow = read.shadowValue(breakpoint);
        // Uses answeredText to keep "no answer" apart from an empty name: an unanswered question
        // stays nullopt, while "DEFAULT" becomes an empty string. The classesFor methods receive
        // that difference.
        std::optional<std::string> name = answeredText(params, { ComputedContextValue::ThemeShadowName { shadow.themeShadowName } });
        if (name)
            name = withoutDefault(std::move(*name));
        std::string classes;
        // Each case passes an empty first argument; the breakpoint prefix is written afterwards by
        // appendPrefix, and params.format then wraps the finished classes.
        switch (mode) {
        case Payload::ThemeShadow::Mode::box:
            classes = shadow.classesForBoxShadow("", name);
            break;
        case Payload::ThemeShadow::Mode::drop:
            classes = shadow.classesForDropShadow("", name);
            break;
        case Payload::ThemeShadow::Mode::text:
            classes = shadow.classesForTextShadow("", name);
            break;
        }
        std::string& out = joiner.next();
        appendPrefix(out, breakpoint);
        appendFormatted(out, params.format, classes);
    });
    return singleNameResult(propertyName, std::move(joiner.text()), params, std::move(read));
}

namespace {

// Dark mode is on unless the project says otherwise: no page context, no "allowDarkMode" entry or
// an entry that does not read as a bool all give true.
bool allowsDarkMode(const TNZelvoIL::Context& context)
{
    if (!context.renderState.pageContextData)
        return true;
    const auto& project = context.renderState.pageContextData->project;
    auto found = project.find("allowDarkMode");
    if (found == project.end())
        return true;
    if (const bool* allowed = found->second.as<bool>())
        return *allowed;
    return true;
}

}

// Reads a single color straight from the context, not one per breakpoint, and adds dark variants
// where they apply. With format "bg-{{value}}", name "primary" and shade "500", plus dark "gray"
// and "900", the text is "bg-primary-500 dark:bg-gray-900".
ComputeResult computeThemeColorClasses(const std::string& propertyName, const Params& params)
{
    auto color = params.context.value<TNZelvoExtensions::TNThemeColorValue>(propertyName);
    auto token = [&](const std::string& stripId, const TNZelvoExtensions::Brightness& shade) {
        std::string text = resolvedName(params, { ComputedContextValue::ThemeColorName { stripId } }, "") + "-" + shade.stringValue();
        // replacingValue fills in only {{value}}; a {{negate}} mark in a color format would stay
        // as literal text.
        return params.format ? replacingValue(*params.format, text) : text;
    };
    std::string text = token(color.colorStripId, color.shade);
    // Strip and shade must both be set for a dark color; one alone adds nothing.
    if (color.darkColorStripId && color.darkShade && allowsDarkMode(params.context)) {
        std::string dark = token(*color.darkColorStripId, *color.darkShade);
        std::string darkClasses;
        // The format may hold several classes, and each needs its own variant: "bg-gray-900
        // border-gray-900" becomes "dark:bg-gray-900 dark:border-gray-900". One prefix in front
        // would cover just the first.
        forEachWord(dark, [&](std::string_view piece) {
            if (!darkClasses.empty())
                darkClasses += ' ';
            darkClasses += "dark:";
            darkClasses += piece;
        });
        text += ' ';
        text += darkClasses;
    }
    // Built by hand because there is no responsive read to pass to singleNameResult;
    // responsiveValues is left as constructed.
    ComputeResult result;
    result.result.emplace(propertyName, TNZelvoIL::ContextValue::string(std::move(text)));
    result.responsivePropertyName = propertyName;
    return result;
}

// The round setting is read once and holds for all breakpoints. When it is on, halves go away from
// zero, so 12.5 becomes "13" and -2.5 becomes "-3"; otherwise the stored text is used unchanged.
ComputeResult computeSliderClasses(const std::string& propertyName, const TNZelvoIL::TNElementValue& round, const Params& params)
{
    auto read = responsiveValue(params, propertyName);
    bool rounds = round.boolValue();
    Joiner joiner;
    forEachBreakpoint(params, [&](std::string_view breakpoint) {
        if (!read.hasValueFor(breakpoint))
            return;
        std::string value;
        if (rounds) {
            auto rounded = roundedInteger(read.floatValue(breakpoint));
            // NaN, infinity and numbers beyond 64 bits have no integer form, so the breakpoint is
            // left out.
            if (!rounded)
                return;
            value = std::to_string(*rounded);
        } else {
            value = read.stringValue(breakpoint);
        }
        std::string& out = joiner.next();
        appendPrefix(out, breakpoint);
        appendFormatted(out, params.format, value);
    });
    return singleNameResult(propertyName, std::move(joiner.text()), params, std::move(read));
}

}
