/*
 * Renders parsed template segments into text and evaluates them into values. render appends to one
 * output buffer and passes value-like segments to evaluate, which renders block-like ones into a
 * string; both carry a depth that bounds nesting. Loop variables live in a stack of scopes and
 * reach the context only when something must read them there, so components, includes and repeats
 * have them written first. Resolved loop references are remembered by the address of their key, so
 * changes to the scope stack, or to what its names mean, must be followed by scopesChanged.
 */
#include "template/Evaluator.h"

#include "TNZelvoIL/Calculation.h"
#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/DateFormatting.h"
#include "TNZelvoIL/Evaluation.h"
#include "TNZelvoIL/TNElementValue.h"
#include "TNZelvoIL/TNTemplateFeedback.h"
#include "TNZelvoIL/ValueText.h"

#include "context/ValueWalk.h"
#include "template/ComponentRenderer.h"
#include "template/Loops.h"
#include "template/SegmentValueOf.h"

#include <TNSlate/SlateHTML.h>

#include <algorithm>
#include <charconv>

namespace TNZelvoIL {

namespace {

using Segments = std::vector<Segment>;

// The index must be present, since it is read without a check; argValue calls this only when it
// is. "item" with index 3 gives "item[3]", and 24 characters hold the longest 64-bit number, a
// sign and 19 digits.
std::string keyFor(const std::string& name, std::optional<std::int64_t> index)
{
    std::string key = name;
    key += '[';
    char digits[24];
    key.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, *index).ptr - digits));
    key += ']';
    return key;
}

// The first "maxSize" attribute, when its value is a decimal integer.
std::optional<std::int64_t> maxSizeOf(const std::optional<std::vector<Segment::ArgAttribute>>& attrs)
{
    if (!attrs)
        return std::nullopt;
    for (const auto& attribute : *attrs) {
        // The search ends at this first match even when it has no value or no number, so a later
        // "maxSize" is not considered.
        if (attribute.name == "maxSize")
            return attribute.value ? parseDecimalInt64(*attribute.value) : std::nullopt;
    }
    return std::nullopt;
}

// Declared ahead because the block and segment overloads call each other.
bool readsOnly(const Segment& segment);

bool readsOnly(std::span<const Segment> block)
{
    return std::all_of(block.begin(), block.end(), [](const Segment& segment) { return readsOnly(segment); });
}

// Whether rendering the segment leaves the rendered context as it is: nothing in it writes loop variables
// (nested loops, repeats, includes, components and indexed references write them) or registers templates.
bool readsOnly(const Segment& segment)
{
    return std::visit(
        [](const auto& value) -> bool {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::same_as<Case, Segment::Text> || std::same_as<Case, Segment::Mode> || std::same_as<Case, Segment::Resource>) {
                return true;
            } else if constexpr (std::same_as<Case, Segment::Arg>) {
                // An indexed reference makes visitArg materialize the loops, which writes the
                // context. renderEach relies on this answer to hold the context's read lock during
                // the passes, so a wrong true would let a body write under that lock.
                return !value.index;
            } else if constexpr (std::same_as<Case, Segment::ArgRef>) {
                return !value.index && readsOnly(*value.segment);
            } else if constexpr (std::same_as<Case, Segment::Calc>) {
                return readsOnly(value.left) && readsOnly(value.right);
            } else if constexpr (std::same_as<Case, Segment::Format>) {
                return readsOnly(*value.value);
            } else if constexpr (std::same_as<Case, Segment::Condition>) {
                // Which branch will run is unknown before rendering, so the statements and blocks
                // of all branches must qualify, the else block included.
                for (const auto& branch : value.conditions) {
                    if (!readsOnly(branch.statement) || !readsOnly(branch.thenBlock))
                        return false;
                }
                return !value.elseBlocks || readsOnly(*value.elseBlocks);
            } else {
                // Segment kinds not named above count as writing. A new kind therefore takes the
                // copying loop until it is added here, which costs time but not correctness.
                return false;
            }
        },
        segment.value);
}

// The segment as a plain reference (no index, not inverted) that renders at `depth`, or null: evaluate
// reports the nesting limit.
const Segment::Arg* plainArg(const Segment& segment, int depth)
{
    const auto* arg = std::get_if<Segment::Arg>(&segment.value);
    return arg && !arg->index && !arg->inverse && depth <= RenderLimits::maxNestingDepth ? arg : nullptr;
}

void appendValue(std::string& out, const TNSegmentValue& value)
{
    value.appendTo(out);
}

}

// Segments run strictly in order, so what one writes into the context or registers as a template
// is visible to the segments after it. They share one depth; the caller has already added the
// level.
void Evaluator::renderBlock(std::span<const Segment> block, Context& context, Includes* includes, std::string& out, int depth)
{
    for (const Segment& segment : block)
        render(segment, context, includes, out, depth);
}

// Beyond the nesting limit the segment appends nothing. What is nested in this segment gets depth
// + 1, while handing the same segment on to evaluate keeps the depth, since that is no new level.
void Evaluator::render(const Segment& segment, Context& context, Includes* includes, std::string& out, int depth)
{
    if (!limits_.withinNesting(depth))
        return;
    // The commonest segments in place, without the visit's call per case.
    if (const auto* text = std::get_if<Segment::Text>(&segment.value)) {
        out += text->text;
        return;
    }
    if (const auto* arg = std::get_if<Segment::Arg>(&segment.value)) {
        renderArg(arg->name, arg->index, arg->attrs, arg->inverse, context, out);
        return;
    }
    const int inner = depth + 1;
    if (const auto* condition = std::get_if<Segment::Condition>(&segment.value)) {
        if (auto branch = selectedBranch(*condition, context, inner))
            renderBlock(*branch, context, includes, out, inner);
        return;
    }
    std::visit(
        [&](const auto& value) {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::same_as<Case, Segment::Text>) {
                out += value.text;
            } else if constexpr (std::same_as<Case, Segment::Arg>) {
                renderArg(value.name, value.index, value.attrs, value.inverse, context, out);
            } else if constexpr (std::same_as<Case, Segment::Each>) {
                renderEach(value, context, includes, out, inner);
            } else if constexpr (std::same_as<Case, Segment::Repeats>) {
                renderRepeats(value, context, includes, out, inner);
            } else if constexpr (std::same_as<Case, Segment::Condition>) {
                if (auto branch = selectedBranch(value, context, inner))
                    renderBlock(*branch, context, includes, out, inner);
            } else if constexpr (std::same_as<Case, Segment::Component>) {
                // The component renderer is given the context but not the scopes, so the current
                // loop variables must be in the context before the call.
                materializeLoops();
                appendComponent(out, value.identifier, value.args, context, feedback_, value.type);
            } else if constexpr (std::same_as<Case, Segment::Resource>) {
                renderResourceSegment(value, context, out);
            } else if constexpr (std::same_as<Case, Segment::Include>) {
                renderInclude(value, context, includes, out, inner);
            } else if constexpr (std::same_as<Case, Segment::Template>) {
                registerTemplate(value, includes);
            } else if constexpr (std::same_as<Case, Segment::Portal>) {
                // The output buffer is not passed: a portal's content goes to the feedback and
                // leaves nothing at this place in the text.
                renderPortal(value, context, includes, inner);
            } else if constexpr (std::same_as<Case, Segment::Format>) {
                // The escaping formats (formatDateValue's rule) write the escaped text straight into the output.
                if (value.format.kind == FormatOperator::Kind::encodeHTML || value.format.kind == FormatOperator::Kind::encodeHTMLAttribute) {
                    // A stored text that a plain reference names is escaped where it lies; anything else is
                    // evaluated first.
                    bool escaped = false;
                    // escaped stays false when the name is not found or holds something other than
                    // a text, and the segment is then evaluated in the ordinary way below.
                    if (const auto* arg = plainArg(*value.value, inner)) {
                        visitArg(arg->name, KeyLife::segment, false, context, [&](const ContextValue* found) {
                            if (auto text = found ? found->payload<std::string>() : nullptr) {
                                TNSlate::SlateHTML::appendEscapedHTML(out, *text);
                                escaped = true;
                            }
                        });
                    }
                    if (escaped)
                        return;
                    // Without includes, include and template segments inside the formatted value
                    // do nothing.
                    TNSegmentValue formatted = evaluate(*value.value, context, nullptr, inner);
                    if (auto text = formatted.as<std::string>())
                        TNSlate::SlateHTML::appendEscapedHTML(out, *text);
                    else
                        formatted.appendTo(out);
                } else {
                    appendValue(out, evaluate(segment, context, includes, depth));
                }
            } else {
                appendValue(out, evaluate(segment, context, includes, depth));
            }
        },
        segment.value);
}

// Keeps the kind of a value, so that a number stays a number for calculations and conditions.
// Kinds not handled here are rendered into a text, and render in turn sends the kinds it lacks
// here. Each kind must be handled by at least one of the two: otherwise they would call each other
// without end, as the depth does not grow between them.
TNSegmentValue Evaluator::evaluate(const Segment& segment, Context& context, Includes* includes, int depth)
{
    if (!limits_.withinNesting(depth))
        return std::string();
    const int inner = depth + 1;
    return std::visit(
        [&](const auto& value) -> TNSegmentValue {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::same_as<Case, Segment::Text>) {
                return value.text;
            } else if constexpr (std::same_as<Case, Segment::Arg>) {
                return argValue(value.name, KeyLife::segment, value.index, value.attrs, value.inverse, context);
            } else if constexpr (std::same_as<Case, Segment::ArgRef>) {
                // The inner segment supplies the name: if it evaluates to "title", the value of
                // "title" is looked up. The name is a local string whose address may be reused by
                // another, so it is marked transient and kept out of the references remembered by
                // address.
                std::string name = evaluate(*value.segment, context, nullptr, inner).stringValue();
                return argValue(name, KeyLife::transient, value.index, value.attrs, value.inverse, context);
            } else if constexpr (std::same_as<Case, Segment::Mode>) {
                bool matches = modeMatches(value, context);
                return value.inverse ? !matches : matches;
            } else if constexpr (std::same_as<Case, Segment::Calc>) {
                TNSegmentValue result = applyCalcOperator(operand(value.left, context, inner), operand(value.right, context, inner), value.op);
                return value.inverse ? result.inverted() : result;
            } else if constexpr (std::same_as<Case, Segment::Format>) {
                return formatDateValue(evaluate(*value.value, context, nullptr, inner), value.format);
            } else {
                std::string out;
                render(segment, context, includes, out, depth);
                return out;
            }
        },
        segment.value);
}

// Hands read a pointer to the stored value, or null, instead of a copy. The pointer may be guarded
// by the context's lock only during the call, so read must take what it needs and keep nothing. A
// segment key must be a string that lives in the template, because its address identifies it; a
// key built on the spot is transient.
template <typename Read>
void Evaluator::visitArg(const std::string& key, KeyLife life, bool indexed, Context& context, Read&& read)
{
    // An indexed reference may fall back to the bare name, which only the context answers.
    if (indexed && !scopes_.empty())
        materializeLoops();
    // Loop variables are read where the loop holds them; anything else in place, under the holding
    // context's lock: no copy of the stored value.
    if (!indexed && !scopes_.empty()) {
        // Separates two kinds of null: a loop variable that owns the name but has nothing at the
        // rest of the path, which ends the search here, and a name no scope answers for, which
        // goes to the context.
        bool answered = false;
        const ContextValue* value = life == KeyLife::segment ? resolvedLoopValue(key, answered) : loopValue(key, answered);
        if (answered) {
            read(value);
            return;
        }
    }
    context.visitValueForPath(key, read);
}

// Second attempt for a key that the stored values did not answer. With an index, "item[2]" is
// tried first and then the bare "item". Finding nothing gives an empty text, whereas an empty
// optional means that something was found which has no segment value.
std::optional<TNSegmentValue> Evaluator::unstoredArgValue(const std::string& key, const std::string& name, bool indexed, Context& context)
{
    std::optional<Platform::AnyValue> found = context.value<std::optional<Platform::AnyValue>>(key);
    if (!found && indexed)
        found = context.value<std::optional<Platform::AnyValue>>(name);
    return found ? segmentValueOf(std::move(*found)) : TNSegmentValue(std::string());
}

// Finds a reference's value in two steps: the stored value read in place, then unstoredArgValue.
// renderArg, argTruth and operand repeat this rule for the common kinds without building the
// value, so a change here must be made there too.
TNSegmentValue Evaluator::argValue(const std::string& name, KeyLife life, std::optional<std::int64_t> index,
    const std::optional<std::vector<Segment::ArgAttribute>>& attrs, bool inverse, Context& context)
{
    // Most references have no index: their name is the key, used without a copy.
    std::string indexedKey;
    if (index)
        indexedKey = keyFor(name, index);
    const std::string& key = index ? indexedKey : name;
    std::optional<std::int64_t> maxSize = maxSizeOf(attrs);
    bool stored = false;
    std::optional<TNSegmentValue> value;
    // stored is kept apart from value because a stored value may have no segment value. It then
    // reads as the empty text, without a second look-up. An indexed key is a local string, hence
    // transient.
    visitArg(key, index ? KeyLife::transient : life, index.has_value(), context, [&](const ContextValue* found) {
        if (!found)
            return;
        stored = true;
        // A dictionary is a resource and stands for its path; one that renders to nothing is absent,
        // which reads as the empty text.
        if (auto resource = found->payload<ContextValue::Dictionary>()) {
            std::string path;
            appendResource(path, *resource, maxSize, feedback_);
            value = TNSegmentValue(std::move(path));
        } else {
            value = segmentValueOf(*found);
        }
    });
    if (!stored)
        value = unstoredArgValue(key, name, index.has_value(), context);
    // This comes before the inversion: a value without a segment form gives the empty text even
    // for an inverted reference, while a name not found at all is an empty text that does get
    // inverted.
    if (!value)
        return std::string();
    return inverse ? value->inverted() : std::move(*value);
}

void Evaluator::renderArg(const std::string& name, std::optional<std::int64_t> index, const std::optional<std::vector<Segment::ArgAttribute>>& attrs,
    bool inverse, Context& context, std::string& out)
{
    // An inversion needs the finished value and an index needs a built key, so both take the
    // slower way through argValue.
    if (inverse || index) {
        appendValue(out, argValue(name, KeyLife::segment, index, attrs, inverse, context));
        return;
    }
    // argValue's rule, written straight into the output: a stored text is appended without a copy.
    bool stored = false;
    visitArg(name, KeyLife::segment, false, context, [&](const ContextValue* found) {
        if (!found)
            return;
        stored = true;
        // The common kinds by hand; the rest through their segment value.
        switch (found->kind()) {
        case ContextValue::Kind::dict: appendResource(out, *found->payload<ContextValue::Dictionary>(), maxSizeOf(attrs), feedback_); break;
        case ContextValue::Kind::string: out += *found->payload<std::string>(); break;
        case ContextValue::Kind::integer: {
            char digits[24];
            // Pointer and length: the iterator-pair append goes through the general replace.
            out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, *found->payload<std::int64_t>()).ptr - digits));
            break;
        }
        case ContextValue::Kind::bool_: out += *found->payload<bool>() ? "true" : "false"; break;
        case ContextValue::Kind::float_: appendFloatText(out, *found->payload<float>()); break;
        // A kind that has no segment value appends nothing, and since stored is already set, no
        // second look-up follows.
        default:
            if (auto value = segmentValueOf(*found))
                appendValue(out, *value);
        }
    });
    if (!stored) {
        if (auto value = unstoredArgValue(name, name, false, context))
            appendValue(out, *value);
    }
}

// Used by selectedBranch for plain references only; it knows neither index nor inversion and does
// not check the nesting depth, so the caller does.
bool Evaluator::argTruth(const std::string& name, const std::optional<std::vector<Segment::ArgAttribute>>& attrs, Context& context)
{
    // argValue(...).boolValue() without making the value.
    bool stored = false;
    bool truth = false;
    visitArg(name, KeyLife::segment, false, context, [&](const ContextValue* found) {
        if (!found)
            return;
        stored = true;
        switch (found->kind()) {
        case ContextValue::Kind::dict: {
            std::string path;
            appendResource(path, *found->payload<ContextValue::Dictionary>(), maxSizeOf(attrs), feedback_);
            truth = !path.empty();
            break;
        }
        // A text holds when it is not empty, whatever it says: "false" and "0" both count as true
        // here.
        case ContextValue::Kind::string: truth = !found->payload<std::string>()->empty(); break;
        case ContextValue::Kind::bool_: truth = *found->payload<bool>(); break;
        default:
            if (auto value = segmentValueOf(*found))
                truth = value->boolValue();
        }
    });
    if (!stored) {
        if (auto value = unstoredArgValue(name, name, false, context))
            truth = value->boolValue();
    }
    return truth;
}

// A single segment keeps its kind, so a stored 2 is calculated as a number. Several segments are
// joined into one text first: "1" followed by "2" becomes the text "12". An empty list gives the
// empty text.
TNSegmentValue Evaluator::operand(const Segments& segments, Context& context, int depth)
{
    if (segments.size() == 1) {
        // A stored number or truth that a plain reference names is taken as it is (argValue gives the same).
        if (const auto* arg = plainArg(segments.front(), depth)) {
            // Stays empty for texts, dictionaries and missing names, which the evaluate call below
            // then looks up again under its full rules.
            std::optional<TNSegmentValue> number;
            visitArg(arg->name, KeyLife::segment, false, context, [&](const ContextValue* found) {
                if (!found)
                    return;
                switch (found->kind()) {
                case ContextValue::Kind::float_: number = TNSegmentValue(*found->payload<float>()); break;
                case ContextValue::Kind::integer: number = TNSegmentValue(*found->payload<std::int64_t>()); break;
                case ContextValue::Kind::bool_: number = TNSegmentValue(*found->payload<bool>()); break;
                default: break;
                }
            });
            if (number)
                return std::move(*number);
        }
        return evaluate(segments.front(), context, nullptr, depth);
    }
    std::string joined;
    for (const auto& segment : segments)
        appendValue(joined, evaluate(segment, context, nullptr, depth));
    return joined;
}

// Compares the "mode" entry of the page's project with the wanted mode as texts. Without page
// data, or without that entry, no mode matches, so an inverted mode segment holds.
bool Evaluator::modeMatches(const Segment::Mode& mode, Context& context)
{
    if (!context.renderState.pageContextData)
        return false;
    const auto& project = context.renderState.pageContextData->project;
    auto entry = project.find("mode");
    if (entry == project.end())
        return false;
    auto value = segmentValueOf(entry->second);
    return value && value->stringValue() == mode.mode;
}

// The first branch whose statement holds wins, and later statements are not evaluated. The result
// points into the condition itself and is null when nothing holds and there is no else block.
// Statements are evaluated without includes.
const Segments* Evaluator::selectedBranch(const Segment::Condition& condition, Context& context, int depth)
{
    for (const auto& branch : condition.conditions) {
        const auto* arg = std::get_if<Segment::Arg>(&branch.statement.value);
        // argTruth makes no depth check of its own, so withinNesting runs first; beyond the limit
        // the statement counts as false, as the empty text from evaluate would.
        bool holds = arg && !arg->index && !arg->inverse ? limits_.withinNesting(depth) && argTruth(arg->name, arg->attrs, context)
                                                         : evaluate(branch.statement, context, nullptr, depth).boolValue();
        if (holds)
            return &branch.thenBlock;
    }
    return condition.elseBlocks ? &*condition.elseBlocks : nullptr;
}

// Reads a path from the innermost loop outwards. For "item.address.city" the name is "item" and
// the rest "address.city"; leading dots are skipped. Null with answered true means that the
// variable exists but the path leads nowhere, and null with answered false sends the caller to the
// context.
const ContextValue* Evaluator::loopValue(std::string_view path, bool& answered) const
{
    answered = false;
    if (scopes_.empty())
        return nullptr;
    std::size_t start = path.find_first_not_of('.');
    if (start == std::string_view::npos)
        return nullptr;
    std::size_t end = path.find('.', start);
    std::string_view name = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string_view subPath = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
        const ContextValue* variable = scope->variable(name);
        if (!variable)
            continue;
        // A shadowed scope's variables have been overwritten in the context, which now holds the
        // valid ones. The search stops here instead of trying outer scopes, because the name
        // belongs to this loop.
        if (scope->shadowed)
            return nullptr;
        answered = true;
        return walkStoredPath(*variable, subPath);
    }
    return nullptr;
}

// Ordered so that a bool used as an index finds its own value.
const ContextValue Evaluator::LoopScope::truths[2] = { ContextValue::bool_(false), ContextValue::bool_(true) };

// Does the text work of a look-up once, so that later passes only follow the result. next and rest
// are views into the key, which must therefore stay unchanged where it is. The scope is kept as a
// level, not a pointer, because the vector of scopes may move its elements when it grows.
void Evaluator::resolveLoopReference(LoopReference& reference, const std::string& key) const
{
    // loopValue's reading of the path, kept.
    reference.key = &key;
    reference.scopesVersion = scopesVersion_;
    reference.answered = false;
    reference.next = {};
    reference.rest = {};
    std::string_view path = key;
    std::size_t start = path.find_first_not_of('.');
    if (start == std::string_view::npos) {
        reference.nextIsLast = true;
        reference.nextIsImage = false;
        return;
    }
    std::size_t end = path.find('.', start);
    std::string_view name = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string_view subPath = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    // Counts down from the innermost scope without the unsigned level passing below zero: with two
    // scopes it visits 1 and then 0.
    for (std::size_t level = scopes_.size(); level-- > 0;) {
        auto variable = scopes_[level].variableNamed(name);
        if (!variable)
            continue;
        // answered stays false, so this key is read from the context until the scopes change
        // again.
        if (scopes_[level].shadowed)
            break;
        reference.answered = true;
        reference.level = level;
        reference.variable = *variable;
        break;
    }
    // For "item.a.b.c" next is "a" and rest "b.c". For "item.image" next is "image" and rest is
    // empty, which sets both flags below. Dots left at the end do not count as a further
    // component.
    std::size_t next = subPath.find_first_not_of('.');
    if (next != std::string_view::npos) {
        std::size_t dot = subPath.find('.', next);
        reference.next = subPath.substr(next, dot == std::string_view::npos ? std::string_view::npos : dot - next);
        reference.rest = dot == std::string_view::npos ? std::string_view() : subPath.substr(dot + 1);
    }
    reference.nextIsLast = reference.rest.find_first_not_of('.') == std::string_view::npos;
    reference.nextIsImage = reference.nextIsLast && reference.next == "image";
}

// Finds a loop variable through a small table of resolved references, one slot per hash value. It
// must give the same answers as loopValue, only without splitting the path each time.
const ContextValue* Evaluator::resolvedLoopValue(const std::string& key, bool& answered)
{
    // Fibonacci hashing of the address: its high bits pick the slot.
    static_assert(std::tuple_size_v<decltype(loopReferences_)> == 16);
    // Shifting the 64-bit product right by 60 leaves four bits, a slot from 0 to 15, which is why
    // the table size is asserted. Two keys may share a slot; the address check below then resolves
    // the slot anew, so a clash costs time and not correctness.
    LoopReference& reference = loopReferences_[(reinterpret_cast<std::uintptr_t>(&key) * 0x9E3779B97F4A7C15u) >> 60];
    if (reference.key != &key || reference.scopesVersion != scopesVersion_) [[unlikely]]
        resolveLoopReference(reference, key);
    answered = reference.answered;
    if (!reference.answered)
        return nullptr;
    // walkStoredPath's first step, with the component already split off.
    const ContextValue* value = scopes_[reference.level].value(reference.variable);
    if (reference.next.empty())
        return value;
    // A value that is no dictionary answers for itself and the rest of the path is ignored: if
    // "item" is the text "x", then "item.name" gives "x".
    const ContextValue::Dictionary* entries = value->payload<ContextValue::Dictionary>();
    if (!entries)
        return value;
    // A final "image" on a dictionary marked as a resource means the resource itself, so the
    // dictionary is returned and no entry of that name is looked up.
    if (reference.nextIsImage) {
        auto flag = entries->find("tn:isResource");
        if (flag != entries->end() && flag->second == ContextValue::bool_(true))
            return value;
    }
    const ContextValue* entry = findEntry(*entries, reference.next);
    if (!entry)
        return nullptr;
    return reference.rest.empty() ? entry : walkStoredPath(*entry, reference.rest);
}

// The copying counterpart of loopValue, for callers that need a value of their own. Empty
// components are dropped, so "a..b" reads like "a.b". Once an unshadowed loop owns the first
// component its answer is final, even when empty; a shadowed one leaves the whole path to the
// context.
std::optional<Platform::AnyValue> Evaluator::loopAwareValueForPath(std::string_view path, Context& context) const
{
    std::vector<std::string> components;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('.', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            components.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (!components.empty()) {
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
            const ContextValue* variable = scope->variable(components.front());
            if (!variable)
                continue;
            if (scope->shadowed)
                break;
            std::vector<std::string> subPath(components.begin() + 1, components.end());
            return variable->valueForPath(subPath);
        }
    }
    return context.valueForPath(path);
}

// Brings the context up to date with the scope's current pass. materialized remembers the last
// pass written, so repeated calls within a pass write nothing more. item is supplied when the
// collection was only borrowed and may no longer be read through items; it is moved from.
void Evaluator::writeLoopVariables(LoopScope& scope, std::optional<ContextValue>* item)
{
    if (scope.materialized == scope.index)
        return;
    // In the order a pass has always written them.
    scope.context->dangerouslyUpdateValue(ContextValue::integer(scope.index), scope.indexKey);
    scope.context->dangerouslyUpdateValue(ContextValue::bool_(scope.index == 0), scope.isFirstKey);
    // Compares with the size of the whole collection, not with the number of passes: if 5 items
    // are cut to 3 passes, the last index rendered is 2 and this stays false.
    scope.context->dangerouslyUpdateValue(ContextValue::bool_(scope.index == scope.count - 1), scope.isLastKey);
    scope.context->dangerouslyUpdateValue(item ? std::move(*item) : (*scope.items)[static_cast<std::size_t>(scope.index)], scope.name);
    scope.materialized = scope.index;
}

// Goes from the outermost loop to the innermost, so that where two loops share a name the inner
// one is written last and wins. Shadowed scopes are skipped, since writing them would overwrite
// the newer values in the context.
void Evaluator::materializeLoops()
{
    for (auto& scope : scopes_) {
        if (!scope.shadowed)
            writeLoopVariables(scope);
    }
}

void Evaluator::renderEach(const Segment::Each& each, Context& context, Includes* includes, std::string& out, int depth)
{
    // A body that only reads may borrow the collection where the rendered context stores it, under the
    // context's read lock (the body's reads of the same context take it again without waiting). Only the
    // context's own values: a parent's lock must not be held while the child's is taken.
    const bool plainName = !each.inArg.empty() && each.inArg.find('.') == std::string::npos;
    // A name held by a loop scope may not be in the context yet, so such a collection takes the
    // copying way below, as do dotted paths, linked contexts and bodies that write.
    if (plainName && std::none_of(scopes_.begin(), scopes_.end(), [&](const LoopScope& scope) { return scope.hasKey(each.inArg); })
        && !context.parentContext() && readsOnly(each.block)) {
        std::optional<ContextValue> lastItem;
        std::optional<std::size_t> level;
        context.visitValueForPath(each.inArg, [&](const ContextValue* found) {
            if (auto items = found ? found->payload<ContextValue::Array>() : nullptr)
                level = runPasses(each, *items, context, includes, out, depth, &lastItem);
        });
        // The final pass's variables are written after the lock is left: a write sends change events,
        // whose subscribers may write the context.
        if (level)
            endLoop(*level, &lastItem);
        return;
    }
    // Otherwise one copy of the collection per loop; its items are read in place by the passes.
    std::optional<Platform::AnyValue> found = loopAwareValueForPath(each.inArg, context);
    const ContextValue::Array* items = found ? found->as<ContextValue::Array>() : nullptr;
    if (!items)
        return;
    // The scope points into the copy held by found, which must live until endLoop has written the
    // final item from it.
    if (auto level = runPasses(each, *items, context, includes, out, depth, nullptr))
        endLoop(*level, nullptr);
}

// Renders the body once per item and leaves its scope on the stack. When a level is returned the
// caller must pass it to endLoop, which writes the final variables and removes the scope. With no
// passes nothing is pushed and nothing is returned, so there is nothing to end.
std::optional<std::size_t> Evaluator::runPasses(const Segment::Each& each, const ContextValue::Array& items, Context& context,
    Includes* includes, std::string& out, int depth, std::optional<ContextValue>* lastItem)
{
    const auto count = static_cast<std::int64_t>(items.size());
    const std::int64_t passes = limits_.cappedIterations(count);
    const std::size_t level = scopes_.size();
    if (passes == 0)
        return std::nullopt;
    LoopScope scope;
    scope.context = &context;
    scope.name = each.name;
    // A loop variable "item" brings along "item::index", "item::isFirst" and "item::isLast". They
    // are built once here instead of on every pass.
    scope.indexKey = scope.name + "::index";
    scope.isFirstKey = scope.name + "::isFirst";
    scope.isLastKey = scope.name + "::isLast";
    scope.items = &items;
    scope.count = count;
    scopes_.push_back(std::move(scope));
    scopesChanged();
    for (std::int64_t index = 0; index < passes; ++index) {
        // References resolved while this scope was shadowed are remembered as not answered, so
        // they are dropped before the next pass begins.
        if (scopes_[level].shadowed)
            scopesChanged();
        // The scope is reached by its level each time: a nested loop in the body pushes onto the
        // same vector, which may move the scopes and would leave a held reference dangling.
        scopes_[level].enter(index);
        context.pushLoopIndex(index);
        renderBlock(each.block, context, includes, out, depth);
        context.popLoopIndex();
    }
    scopes_[level].index = passes - 1;
    // Copied while the items can still be read; the borrowing caller leaves the lock before
    // endLoop needs this value.
    if (lastItem)
        *lastItem = items[static_cast<std::size_t>(passes - 1)];
    return level;
}

// Closes the scope that runPasses left at this level, which must be the innermost one, as the last
// element is what gets removed.
void Evaluator::endLoop(std::size_t level, std::optional<ContextValue>* lastItem)
{
    // The final pass's variables stay in the context, written after the enclosing loops' current ones
    // when they share keys, so the enclosing loops then read them from the context as before.
    LoopScope& ended = scopes_[level];
    bool overlaps = std::any_of(scopes_.begin(), scopes_.begin() + static_cast<std::ptrdiff_t>(level),
        [&](const LoopScope& enclosing) { return enclosing.sharesKeyWith(ended); });
    if (overlaps) {
        // With an outer and an inner loop both named "item", the outer values go in first and the
        // inner ones then replace them. In the reverse order the outer values would be the ones
        // left in the context.
        for (std::size_t outer = 0; outer < level; ++outer) {
            if (!scopes_[outer].shadowed)
                writeLoopVariables(scopes_[outer]);
        }
    }
    writeLoopVariables(ended, lastItem);
    // Taken off the stack before the comparison below, so that only enclosing scopes are tested,
    // while its keys are still at hand.
    LoopScope finished = std::move(scopes_[level]);
    scopes_.pop_back();
    for (auto& enclosing : scopes_) {
        if (enclosing.sharesKeyWith(finished))
            enclosing.shadowed = true;
    }
    scopesChanged();
}

// Renders the block once per iteration with the rules of repeatIteration, which gets the
// evaluator's own limits so that they count for the whole render.
void Evaluator::renderRepeats(const Segment::Repeats& repeats, Context& context, Includes* includes, std::string& out, int depth)
{
    // The count may be read from a loop variable, and every pass writes "repeatIndex" into the context.
    materializeLoops();
    // A loop that itself uses the key "repeatIndex" loses it to the passes, so it is marked to be
    // read from the context. This must follow materializeLoops, which skips shadowed scopes and
    // would leave their variables unwritten.
    for (auto& scope : scopes_) {
        if (scope.hasKey("repeatIndex"))
            scope.shadowed = true;
    }
    scopesChanged();
    repeatIteration(repeats.count, repeats.arg, context, limits_, [&](std::int64_t) { renderBlock(repeats.block, context, includes, out, depth); });
}

// Appends the path of a resource named directly by the segment. A value that is missing or no
// dictionary appends nothing; unlike in renderArg, no second look-up follows.
void Evaluator::renderResourceSegment(const Segment::Resource& resource, Context& context, std::string& out)
{
    // Made once: a key spelled as a literal would be made into a string at every look-up.
    static const std::string sizeKey = "size";
    std::optional<std::int64_t> maxSize;
    if (auto size = resource.args.find(sizeKey); size != resource.args.end())
        maxSize = size->second.intValue();
    // A plain name is the stored value itself, read in place; a path keeps the copying walk's rules.
    if (!resource.resource.empty() && resource.resource.find('.') == std::string::npos) {
        visitArg(resource.resource, KeyLife::segment, false, context, [&](const ContextValue* found) {
            if (auto entries = found ? found->payload<ContextValue::Dictionary>() : nullptr)
                appendResource(out, *entries, maxSize, feedback_);
        });
        return;
    }
    std::optional<Platform::AnyValue> found = loopAwareValueForPath(resource.resource, context);
    const ContextValue::Dictionary* entries = found ? found->as<ContextValue::Dictionary>() : nullptr;
    if (!entries)
        return;
    appendResource(out, *entries, maxSize, feedback_);
}

// Renders a named template against a copy of the context, so that its arguments do not reach the
// caller's own. Without includes, a "template" argument or a known template of that name it
// appends nothing; these tests come first, so such a segment takes nothing from the include
// limits.
void Evaluator::renderInclude(const Segment::Include& include, Context& context, Includes* includes, std::string& out, int depth)
{
    auto nameArgument = include.args.find("template");
    if (nameArgument == include.args.end() || !includes)
        return;
    const std::string name = nameArgument->second.stringValue();
    auto found = includes->find(name);
    if (found == includes->end())
        return;
    // The list of includes now being rendered gives their nesting depth, so a template that
    // includes itself ends here instead of running on without bound.
    if (activeIncludes_.size() >= static_cast<std::size_t>(RenderLimits::maxIncludeDepth)) {
        limits_.report(RenderLimits::Limit::includes);
        return;
    }
    if (!limits_.takeInclude())
        return;

    // The copy takes the loop variables of this pass; inside the include only its own loops are scoped.
    materializeLoops();
    std::shared_ptr<Context> copy = Context::copy(context);
    // Arguments belong to the included render: on a linked copy they must not be written through to the
    // shared parent, so the copy overrides every argument name.
    if (copy->parentContext()) {
        // Must be in place before the arguments are set below, because it decides where those
        // writes go.
        auto overrides = copy->globalPropertyOverrides();
        for (const auto& [argumentName, argument] : include.args) {
            if (argumentName != "template")
                overrides.insert(argumentName);
        }
        copy->setGlobalPropertyOverrides(std::move(overrides));
    }
    for (const auto& [argumentName, argument] : include.args) {
        if (argumentName == "template")
            continue;
        std::string text = argument.stringValue();
        if (!text.starts_with("ref::")) {
            copy->setValue<std::optional<Platform::AnyValue>>(argumentName, Platform::AnyValue(std::move(text)));
            continue;
        }
        // "ref::user.name" drops its five-character prefix and reads "user.name". It is read from
        // the calling context and not the copy, so an argument cannot see another argument set
        // just before it.
        std::optional<Platform::AnyValue> referenced = context.valueForPath(std::string_view(text).substr(5));
        if (auto entries = referenced ? referenced->as<ContextValue::Dictionary>() : nullptr)
            copy->setValue<std::optional<ContextValue>>(argumentName, ContextValue::dict(*entries));
        else if (auto items = referenced ? referenced->as<ContextValue::Array>() : nullptr)
            copy->setValue<std::optional<ContextValue>>(argumentName, ContextValue::array(*items));
        else
            copy->setValue<std::optional<Platform::AnyValue>>(argumentName, std::move(referenced));
    }

    // An inline template of the same name may replace this entry while it renders: the segments are
    // taken as a span, which stays valid because a replaced template is retired, not destroyed.
    std::span<const Segment> segments = found->second.segments();
    // Listed before rendering starts, so that registerTemplate can tell that this template's
    // segments are in use and must be kept if it is replaced.
    activeIncludes_.push_back(name);
    // The set-aside scopes belong to the calling context. Left in place, they would answer names
    // ahead of the copy and hide arguments of the same name. Both exchanges are followed by
    // scopesChanged, since remembered levels refer to one particular stack.
    std::vector<LoopScope> enclosingLoops = std::exchange(scopes_, {});
    scopesChanged();
    renderBlock(segments, *copy, includes, out, depth);
    scopes_ = std::move(enclosingLoops);
    scopesChanged();
    activeIncludes_.pop_back();
}

// Makes an inline template available to later includes in the same render, replacing one of the
// same name. Where no includes are passed, as in evaluated operands and conditions, it does
// nothing.
void Evaluator::registerTemplate(const Segment::Template& inlineTemplate, Includes* includes)
{
    if (!includes)
        return;
    TNTemplate made(Converter { "1" }, inlineTemplate.block);
    auto existing = includes->find(inlineTemplate.name);
    if (existing == includes->end()) {
        includes->emplace(inlineTemplate.name, std::move(made));
        return;
    }
    // An include of this name is still walking the old segments, so the old template is moved
    // aside and not destroyed. One that is not being rendered can simply be overwritten.
    if (std::find(activeIncludes_.begin(), activeIncludes_.end(), inlineTemplate.name) != activeIncludes_.end())
        retired_.push_back(std::move(existing->second));
    existing->second = std::move(made);
    // The replaced segments may be gone, and a later key may reuse the address of one of their names.
    scopesChanged();
}

// Renders the block into a buffer of its own and files it in the feedback under the portal's name.
// The block runs even for includeOnce content, so its effects on the context happen each time.
void Evaluator::renderPortal(const Segment::Portal& portal, Context& context, Includes* includes, int depth)
{
    std::string content;
    renderBlock(portal.block, context, includes, content, depth);
    std::optional<std::string> key;
    // An explicit "id" goes before the id of the node's component. With neither there is no key,
    // and the content is appended even when includeOnce is set.
    if (auto id = portal.args.find("id"); id != portal.args.end())
        key = id->second.stringValue();
    else if (context.renderState.nodeContextData)
        key = context.renderState.nodeContextData->component.id;
    auto includeOnce = portal.args.find("includeOnce");
    if (key && includeOnce != portal.args.end() && includeOnce->second.boolValue())
        feedback_.setIncludeOncePortalContent(*key, portal.name, std::move(content));
    else
        feedback_.appendPortalContent(portal.name, content);
}

// Each call makes its own evaluator, so it starts at depth 0 with no loop scopes; loop variables
// must already be in the context to be found.
TNSegmentValue evaluateSegment(const Segment& segment, Context& context, TNTemplate::Includes* includes, TNTemplateFeedback& feedback)
{
    Evaluator evaluator(feedback);
    return evaluator.evaluate(segment, context, includes, 0);
}

// For segments evaluated on their own: without includes, an include or inline template segment
// yields the empty text.
TNSegmentValue evaluateSegment(const Segment& segment, Context& context, TNTemplateFeedback& feedback)
{
    return evaluateSegment(segment, context, nullptr, feedback);
}

std::string renderBlock(const std::vector<Segment>& block, Context& context, TNTemplate::Includes* includes, TNTemplateFeedback& feedback)
{
    Evaluator evaluator(feedback);
    std::string out;
    evaluator.renderBlock(block, context, includes, out, 0);
    return out;
}

// The body is a plain function called with state and the index, so a caller can pass its own data
// through state without this being a template. state is handed on untouched and must stay valid
// until the call returns.
void forEachIteration(std::string_view name, std::string_view inArg, Context& context, IterationBody body, void* state)
{
    RenderLimits::LimitReporter limits;
    eachIteration(name, inArg, context, limits, [&](std::int64_t index) { body(state, index); });
}

void forRepeatIteration(std::optional<std::int64_t> count, const std::optional<std::string>& arg, Context& context, IterationBody body,
    void* state)
{
    RenderLimits::LimitReporter limits;
    repeatIteration(count, arg, context, limits, [&](std::int64_t index) { body(state, index); });
}

std::string TNTemplate::process(Context& context, Includes* includes, TNTemplateFeedback& feedback) const
{
    Evaluator evaluator(feedback);
    // Room for the template's own text and as much again for values: most renders then grow the output
    // once or never.
    std::size_t textBytes = 0;
    // Counts only texts at the top level; those inside loops and conditions are left out, as how
    // often they appear is unknown here.
    for (const Segment& segment : segments_) {
        if (auto text = segment.as<Segment::Text>())
            textBytes += text->text.size();
    }
    // The last render of the same template on this thread gives a better size: renders of one element, or
    // of the elements of a page made from one template, mostly come out alike. A template that has gone
    // and left its address to another only costs a wrong guess.
    struct LastRender {
        const TNTemplate* source;
        std::size_t size;
    };
    thread_local LastRender lastRender { nullptr, 0 };
    std::size_t expected = 2 * textBytes + 64;
    // 300 bytes of text give 2 * 300 + 64 = 664; if this template's last render was 2000 bytes
    // long, 2000 are reserved instead. The remembered pointer is only compared and never followed,
    // so it may outlive its template.
    if (lastRender.source == this)
        expected = std::max(expected, lastRender.size);
    std::string out;
    out.reserve(expected);
    evaluator.renderBlock(segments_, context, includes, out, 0);
    // There is one slot per thread, so rendering another template in between replaces the guess.
    lastRender = { this, out.size() };
    return out;
}

// Evaluates both sides as segments, applies the operator and wraps the result as an element value.
// The feedback made here serves both evaluations and is not handed to the caller.
TNElementValue process(Context& context, const TNElementValue& left, CalcOperator op, const TNElementValue& right)
{
    auto feedback = TNTemplateFeedback::create();
    TNSegmentValue leftValue = evaluateSegment(left.templateSegment(), context, *feedback);
    TNSegmentValue rightValue = evaluateSegment(right.templateSegment(), context, *feedback);
    TNSegmentValue result = applyCalcOperator(leftValue, rightValue, op);
    return std::visit(
        [](const auto& value) -> TNElementValue {
            using V = std::decay_t<decltype(value)>;
            // Truths, integers and floats keep their kind; other results become their text.
            if constexpr (std::same_as<V, bool> || std::same_as<V, std::int64_t> || std::same_as<V, float>)
                return TNElementValue(Platform::AnyValue(value));
            else
                return TNElementValue(Platform::AnyValue(TNSegmentValue(value).stringValue()));
        },
        result.storage());
}

}
