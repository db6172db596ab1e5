// Questions a template answers about its own structure. Each walk enters its own set of segment kinds;
// those differences are part of what the callers rely on.

#include "TNZelvoIL/ContainerMeta.h"
#include "TNZelvoIL/TNElementValue.h"
#include "TNZelvoIL/TNTemplate.h"

#include "template/Loops.h"
#include "template/RenderLimits.h"

namespace TNZelvoIL {

namespace {

using RenderLimits::LimitReporter;
using Segments = std::vector<Segment>;

// Appends the segments in the order the editor queries see them: each segment, then for a condition its
// statements and the flattening of its branches, for a repeat the flattening of its block.
void flatten(const Segments& segments, std::vector<const Segment*>& flat, int depth, LimitReporter& limits)
{
    // The outermost list has depth 0, so blocks down to depth 256 are visited and the ones below
    // are left out.
    if (!limits.withinNesting(depth))
        return;
    for (const auto& segment : segments) {
        flat.push_back(&segment);
        if (auto condition = segment.as<Segment::Condition>()) {
            // Statements are listed but not entered: a calculation used as a statement appears in
            // the result, its operands do not.
            for (const auto& branch : condition->conditions)
                flat.push_back(&branch.statement);
            for (const auto& branch : condition->conditions)
                flatten(branch.thenBlock, flat, depth + 1, limits);
            if (condition->elseBlocks)
                flatten(*condition->elseBlocks, flat, depth + 1, limits);
        } else if (auto repeats = segment.as<Segment::Repeats>()) {
            flatten(repeats->block, flat, depth + 1, limits);
        }
    }
}

// The pointers refer into the given segments, so the result is usable only while those vectors
// stay alive and unchanged.
std::vector<const Segment*> flattened(const Segments& segments)
{
    std::vector<const Segment*> flat;
    LimitReporter limits;
    flatten(segments, flat, 0, limits);
    return flat;
}

// A segment without a recorded position yields a default range, not a gap, so rangesOf returns
// exactly one range for each segment it matches.
NSRange rangeOf(const std::optional<Segment::TemplateSyntax>& syntax)
{
    return syntax ? NSRange { syntax->offset, syntax->length } : NSRange {};
}

template <typename Case>
std::vector<NSRange> rangesOf(const Segments& segments)
{
    std::vector<NSRange> ranges;
    for (const Segment* segment : flattened(segments)) {
        if (auto found = segment->as<Case>())
            ranges.push_back(rangeOf(found->syntax));
    }
    return ranges;
}

// An absent argument gives nullopt and an empty one gives an empty string. Callers that supply a
// default with value_or therefore replace only the absent one.
std::optional<std::string> argumentText(const ComponentArgs& args, const char* name)
{
    auto found = args.find(name);
    return found == args.end() ? std::nullopt : std::optional<std::string>(found->second.stringValue());
}

const char* defaultTitle(Component type)
{
    switch (type) {
    case Component::text: return "Text";
    case Component::richtext: return "Rich Text";
    case Component::markdown: return "Markdown";
    case Component::html: return "HTML";
    default: return "";
    }
}

void collectContainers(const Segments& segments, std::vector<ContainerMeta>& out, int depth, LimitReporter& limits);

// Appends an entry for each text, rich text, markdown, HTML and dropzone component, in the order
// of the template. It enters the blocks of conditions, inline templates, portals and repeats,
// adding one to the depth for each block.
void collectContainers(const Segment& segment, std::vector<ContainerMeta>& out, int depth, LimitReporter& limits)
{
    if (auto component = segment.as<Segment::Component>()) {
        const ComponentArgs& args = component->args;
        switch (component->type) {
        case Component::text:
        case Component::richtext:
        case Component::markdown:
        case Component::html:
            // The title falls back to the fixed one of its type only when the argument is absent;
            // an empty title is kept as it is.
            out.emplace_back(component->type, component->identifier, std::nullopt, std::nullopt, false,
                argumentText(args, "title").value_or(defaultTitle(component->type)), argumentText(args, "default"));
            break;
        case Component::dropzone: {
            auto init = argumentText(args, "init");
            auto accepts = argumentText(args, "accepts");
            auto horizontal = args.find("horizontal");
            // The string views point into the locals init and accepts, which must therefore stay
            // alive until emplace_back has returned.
            out.emplace_back(Component::dropzone, component->identifier, init ? std::optional<std::string_view>(*init) : std::nullopt,
                accepts ? std::optional<std::string_view>(*accepts) : std::nullopt,
                horizontal != args.end() && horizontal->second.boolValue(), argumentText(args, "title").value_or(""));
            break;
        }
        // Images and anchors add no entry.
        case Component::image:
        case Component::anchor: break;
        }
    } else if (auto condition = segment.as<Segment::Condition>()) {
        // Every branch contributes, whichever of them would render, because no statement is
        // evaluated here.
        for (const auto& branch : condition->conditions)
            collectContainers(branch.thenBlock, out, depth + 1, limits);
        if (condition->elseBlocks)
            collectContainers(*condition->elseBlocks, out, depth + 1, limits);
    } else if (auto inlineTemplate = segment.as<Segment::Template>()) {
        collectContainers(inlineTemplate->block, out, depth + 1, limits);
    } else if (auto portal = segment.as<Segment::Portal>()) {
        collectContainers(portal->block, out, depth + 1, limits);
    } else if (auto repeats = segment.as<Segment::Repeats>()) {
        // Loops run against a new, empty context: a collection loop finds no array, and a repeat takes its
        // count only from `count`, since no property gives one.
        std::int64_t passes = limits.cappedIterations(repeats->count && *repeats->count >= 1 ? *repeats->count : 0);
        // The block is collected once per pass, so a dropzone in a repeat with count 3 gives three
        // entries with the same identifier. Nested repeats draw on one budget: an outer count of 3
        // around an inner count of 4 uses 3 + 3 * 4 = 15 passes.
        for (std::int64_t pass = 0; pass < passes; ++pass)
            collectContainers(repeats->block, out, depth + 1, limits);
    }
}

void collectContainers(const Segments& segments, std::vector<ContainerMeta>& out, int depth, LimitReporter& limits)
{
    if (!limits.withinNesting(depth))
        return;
    for (const auto& segment : segments)
        collectContainers(segment, out, depth, limits);
}

bool containsDropzone(const Segment& segment, int depth, LimitReporter& limits);

// Stops at the first hit. A block nested too deeply counts as having no dropzone.
bool anyContainsDropzone(const Segments& segments, int depth, LimitReporter& limits)
{
    if (!limits.withinNesting(depth))
        return false;
    for (const auto& segment : segments) {
        // The depth grows here, on the step from a block to its segments, because containsDropzone
        // hands its own depth on unchanged. Adding one there as well would count each level twice.
        if (containsDropzone(segment, depth + 1, limits))
            return true;
    }
    return false;
}

// Looks at structure only: loop blocks are searched without regard to how many passes they would
// make, and condition statements are not entered.
bool containsDropzone(const Segment& segment, int depth, LimitReporter& limits)
{
    if (auto component = segment.as<Segment::Component>())
        return component->type == Component::dropzone;
    if (auto each = segment.as<Segment::Each>())
        return anyContainsDropzone(each->block, depth, limits);
    if (auto repeats = segment.as<Segment::Repeats>())
        return anyContainsDropzone(repeats->block, depth, limits);
    if (auto inlineTemplate = segment.as<Segment::Template>())
        return anyContainsDropzone(inlineTemplate->block, depth, limits);
    if (auto portal = segment.as<Segment::Portal>())
        return anyContainsDropzone(portal->block, depth, limits);
    if (auto condition = segment.as<Segment::Condition>()) {
        for (const auto& branch : condition->conditions) {
            if (anyContainsDropzone(branch.thenBlock, depth, limits))
                return true;
        }
        return condition->elseBlocks && anyContainsDropzone(*condition->elseBlocks, depth, limits);
    }
    return false;
}

bool hasDynamicDropzones(const Segment& segment, int depth, LimitReporter& limits);

bool anyHasDynamicDropzones(const Segments& segments, int depth, LimitReporter& limits)
{
    if (!limits.withinNesting(depth))
        return false;
    for (const auto& segment : segments) {
        if (hasDynamicDropzones(segment, depth + 1, limits))
            return true;
    }
    return false;
}

// A dropzone is dynamic when a loop surrounds it at some level. One inside a plain condition gives
// false; the same condition inside a collection loop gives true.
bool hasDynamicDropzones(const Segment& segment, int depth, LimitReporter& limits)
{
    const Segments* loopBlock = nullptr;
    if (auto each = segment.as<Segment::Each>())
        loopBlock = &each->block;
    else if (auto repeats = segment.as<Segment::Repeats>())
        loopBlock = &repeats->block;
    // Below a loop the kind of nesting no longer matters, so the search changes to finding any
    // dropzone at all.
    if (loopBlock)
        return anyContainsDropzone(*loopBlock, depth, limits) || anyHasDynamicDropzones(*loopBlock, depth, limits);
    if (auto condition = segment.as<Segment::Condition>()) {
        for (const auto& branch : condition->conditions) {
            if (anyHasDynamicDropzones(branch.thenBlock, depth, limits))
                return true;
        }
        return condition->elseBlocks && anyHasDynamicDropzones(*condition->elseBlocks, depth, limits);
    }
    if (auto inlineTemplate = segment.as<Segment::Template>())
        return anyHasDynamicDropzones(inlineTemplate->block, depth, limits);
    if (auto portal = segment.as<Segment::Portal>())
        return anyHasDynamicDropzones(portal->block, depth, limits);
    // A component reached here has no loop around it, so even a dropzone answers false.
    return false;
}

void collectDropzoneIds(const Segments& segments, Context& context, std::vector<std::string>& out, int depth, LimitReporter& limits);

// Lists the dropzones as a render with this context would number them, except that all branches of
// a condition contribute. The context serves the loops alone: it supplies their arrays and counts
// and holds the stack of pass indexes.
void collectDropzoneIds(const Segment& segment, Context& context, std::vector<std::string>& out, int depth, LimitReporter& limits)
{
    if (auto component = segment.as<Segment::Component>()) {
        // The suffix comes from the loop indexes currently pushed, which tells apart the ids that
        // one component gets in different passes.
        if (component->type == Component::dropzone)
            out.push_back(component->identifier + context.currentLoopIndexSuffix());
    } else if (auto condition = segment.as<Segment::Condition>()) {
        for (const auto& branch : condition->conditions)
            collectDropzoneIds(branch.thenBlock, context, out, depth + 1, limits);
        if (condition->elseBlocks)
            collectDropzoneIds(*condition->elseBlocks, context, out, depth + 1, limits);
    } else if (auto inlineTemplate = segment.as<Segment::Template>()) {
        collectDropzoneIds(inlineTemplate->block, context, out, depth + 1, limits);
    } else if (auto portal = segment.as<Segment::Portal>()) {
        collectDropzoneIds(portal->block, context, out, depth + 1, limits);
    } else if (auto each = segment.as<Segment::Each>()) {
        // eachIteration writes the current item into the context before it calls the body, so an
        // inner loop can take its array from the item of the outer one.
        eachIteration(each->name, each->inArg, context, limits, [&](std::int64_t) { collectDropzoneIds(each->block, context, out, depth + 1, limits); });
    } else if (auto repeats = segment.as<Segment::Repeats>()) {
        repeatIteration(repeats->count, repeats->arg, context, limits,
            [&](std::int64_t) { collectDropzoneIds(repeats->block, context, out, depth + 1, limits); });
    }
}

void collectDropzoneIds(const Segments& segments, Context& context, std::vector<std::string>& out, int depth, LimitReporter& limits)
{
    if (!limits.withinNesting(depth))
        return;
    for (const auto& segment : segments)
        collectDropzoneIds(segment, context, out, depth, limits);
}

}

// Runs against the caller's context and changes it: the loop indexes are popped again, but the
// loop variables keep the values of their last pass.
std::vector<std::string> Segment::dropzoneIds(Context& context) const
{
    std::vector<std::string> out;
    LimitReporter limits;
    collectDropzoneIds(*this, context, out, 0, limits);
    return out;
}

std::vector<std::string> TNTemplate::dropzoneIds(Context& context) const
{
    std::vector<std::string> out;
    LimitReporter limits;
    collectDropzoneIds(segments_, context, out, 0, limits);
    return out;
}

std::vector<ContainerMeta> TNTemplate::containers() const
{
    std::vector<ContainerMeta> out;
    // A new reporter for each call gives every query its own pass budget and its own set of
    // messages already printed.
    LimitReporter limits;
    collectContainers(segments_, out, 0, limits);
    return out;
}

bool Segment::hasDynamicDropzones() const
{
    LimitReporter limits;
    // The qualified name is needed because inside this member function the plain name would find
    // the member itself and hide the free function.
    return ::TNZelvoIL::hasDynamicDropzones(*this, 0, limits);
}

bool TNTemplate::hasDynamicDropzones() const
{
    LimitReporter limits;
    return anyHasDynamicDropzones(segments_, 0, limits);
}

// Returns one dictionary per component, from its identifier to its default text, so components
// with the same identifier stay separate entries. Plain text components are skipped, although
// containers() does report their defaults. The walk is the flattened one: a repeat's block counts
// once whatever its count, and components inside collection loops, portals and inline templates
// are not seen.
std::vector<Platform::AnyValue::Dictionary> TNTemplate::defaultValues() const
{
    std::vector<Platform::AnyValue::Dictionary> defaults;
    for (const Segment* segment : flattened(segments_)) {
        auto component = segment->as<Segment::Component>();
        if (!component || (component->type != Component::html && component->type != Component::richtext && component->type != Component::markdown))
            continue;
        if (auto text = argumentText(component->args, "default"))
            defaults.push_back({ { component->identifier, Platform::AnyValue(std::move(*text)) } });
    }
    return defaults;
}

std::vector<NSRange> TNTemplate::conditionRanges() const
{
    std::vector<NSRange> ranges;
    for (const Segment* segment : flattened(segments_)) {
        auto condition = segment->as<Segment::Condition>();
        // A condition without recorded positions adds nothing, unlike rangesOf, which adds a
        // default range. One with positions can add several, as its syntax is a list.
        if (condition && condition->syntax) {
            for (const auto& syntax : *condition->syntax)
                ranges.push_back({ syntax.offset, syntax.length });
        }
    }
    return ranges;
}

// These three see only what flattened lists. A calculation over two properties therefore gives one
// function range and no variable ranges, because its operands are not entered.
std::vector<NSRange> TNTemplate::funcRanges() const { return rangesOf<Segment::Calc>(segments_); }
std::vector<NSRange> TNTemplate::varRanges() const { return rangesOf<Segment::Arg>(segments_); }
std::vector<NSRange> TNTemplate::componentRanges() const { return rangesOf<Segment::Component>(segments_); }

// True for exactly one segment that is a text: an empty template gives false, and so do two texts
// in a row. The size is checked first because front() must not be called on an empty vector.
bool TNTemplate::onlyContainsText() const
{
    return segments_.size() == 1 && segments_.front().as<Segment::Text>();
}

}
