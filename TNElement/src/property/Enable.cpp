/*
 * Decides whether a property is enabled or visible, from a condition that is either an expression
 * or a comparison of one context value with an expected one. `decode` picks the form from the JSON
 * and calls the matching factory, which also fills `propertyNames`. `evaluate` runs the
 * expression, or looks up the value and passes it to `compare`. The text operators there use
 * substring search or wildcard matching, both on NFC-normalised text, so composed and decomposed
 * spellings of a letter agree.
 */
#include "TNElement/Enable.h"

#include "property/PropertyCoding.h"

#include <Platform/AnyValue.h>
#include <Platform/CanonicalText.h>
#include <Platform/TextCase.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/TNExpression.h>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>

namespace TNElement {

using TNZelvoIL::ContextValue;
using TNZelvoIL::TNElementValue;

namespace {

// Builds the path used for the context lookup: property "margin" with index 2 gives "margin[2]".
std::string nameWithIndex(const std::string& property, const std::optional<std::int64_t>& index)
{
    if (!index)
        return property;
    return property + "[" + std::to_string(*index) + "]";
}

bool isPlainASCII(std::string_view text)
{
    for (unsigned char c : text) {
        // A carriage return joins a following line feed into one character.
        if (c >= 0x80 || c == '\r')
            return false;
    }
    return true;
}

// Extended grapheme clusters, as views into `text`.
std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> clusters;
    clusters.reserve(text.size());
    // Without bytes above 0x7F or carriage returns, each byte is one character, so ICU can be
    // skipped.
    if (isPlainASCII(text)) {
        for (std::size_t i = 0; i < text.size(); ++i)
            clusters.push_back(text.substr(i, 1));
        return clusters;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status), &ubrk_close);
    if (U_SUCCESS(status))
        ubrk_setUText(breaks.get(), utext.get(), &status);
    // If ICU cannot be set up, matching still works, but byte by byte: "?" then stands for one
    // byte of a multi-byte character.
    if (U_FAILURE(status)) {
        for (std::size_t i = 0; i < text.size(); ++i)
            clusters.push_back(text.substr(i, 1));
        return clusters;
    }
    // The iterator runs over UTF-8 text, so its positions are byte offsets and can be used
    // directly in `substr`.
    int32_t start = ubrk_first(breaks.get());
    for (int32_t end = ubrk_next(breaks.get()); end != UBRK_DONE; start = end, end = ubrk_next(breaks.get()))
        clusters.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    return clusters;
}

bool containsText(const std::string& actual, const std::string& expected)
{
    // `find` would report an empty string as present everywhere. Here it counts as not contained,
    // which makes `doesntcontain` true for an empty expected value.
    if (expected.empty())
        return false;
    return Platform::nfcNormalized(actual).find(Platform::nfcNormalized(expected)) != std::string::npos;
}

}

bool wildcardMatches(std::string_view text, std::string_view pattern)
{
    // The character views point into these two strings, so both must stay alive and unchanged
    // until matching ends.
    std::string normalizedText = Platform::nfcNormalized(text);
    std::string normalizedPattern = Platform::nfcNormalized(pattern);
    auto t = characters(normalizedText);
    auto p = characters(normalizedPattern);

    // Greedy: on a mismatch, the last "*" takes one more character and matching resumes after it. Earlier
    // stars never need to be revisited, so no input makes this explode.
    std::size_t ti = 0, pi = 0;
    std::size_t star = std::string_view::npos, mark = 0;
    while (ti < t.size()) {
        // The test against "*" keeps a star in the pattern from being used up as a literal: for
        // text "*x" and pattern "*" it would otherwise match the first character only and then
        // fail on "x".
        if (pi < p.size() && (p[pi] == "?" || (p[pi] != "*" && p[pi] == t[ti]))) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == "*") {
            star = pi++;
            mark = ti;
        } else if (star != std::string_view::npos) {
            // For text "abcbd" and pattern "a*bd", the star first takes nothing and "b" matches,
            // but "c" is not "d". Matching resumes at "c", then at the second "b", where "bd" fits
            // to the end.
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "ab" fits "ab**", and an empty text fits an empty pattern
    // or one made only of stars.
    while (pi < p.size() && p[pi] == "*")
        ++pi;
    return pi == p.size();
}

// The pointer is returned as a C string, so the names in the table must be null-terminated and
// outlive the caller's use. A value without a row reads as equality.
const char* rawValue(Enable::Operator op)
{
    for (const auto& [value, name] : detail::operatorNames) {
        if (value == op)
            return name.data();
    }
    return "==";
}

std::shared_ptr<const Enable> Enable::makeExpression(std::string text)
{
    auto condition = std::make_shared<Enable>();
    condition->expression = TNZelvoIL::TNExpression::build(text);
    condition->propertyNames = condition->expression->propertyNames();
    // Moved last, because `build` still needs the text above. The original string is kept since
    // `encode` writes it back as it was.
    condition->expressionValue = std::move(text);
    return condition;
}

std::shared_ptr<const Enable> Enable::makeComparison(std::string property, std::optional<std::int64_t> index, std::optional<Operator> op,
    std::optional<TNElementValue> value, bool round)
{
    auto condition = std::make_shared<Enable>();
    // The lookup path must be built before `property` is moved away. Name and index are also kept
    // apart, because `encode` writes them as separate keys.
    condition->propertyNames = { nameWithIndex(property, index) };
    condition->property = std::move(property);
    condition->index = index;
    condition->op = op;
    condition->round = round;
    condition->value = std::move(value);
    return condition;
}

std::shared_ptr<const Enable> Enable::decode(const Platform::Decoder& decoder)
{
    // A bare JSON string is an expression; anything else is read as a comparison object.
    if (decoder.json().is_string())
        return makeExpression(decoder.decode<std::string>());

    auto c = decoder.container();
    auto property = c.decodeIfPresent<std::string>("property");
    // "id" and "operator" are accepted as other spellings of "property" and "op", which win when
    // both are present. `encode` writes only "property" and "op". One of the two name keys is
    // required, while the operator may be absent.
    if (!property)
        property = c.decode<std::string>("id");
    auto index = c.decodeIfPresent<std::int64_t>("index");
    auto op = c.decodeIfPresent<Operator>("op");
    if (!op)
        op = c.decodeIfPresent<Operator>("operator");
    bool round = c.decodeIfPresent<bool>("round").value_or(false);
    auto value = c.decodeIfPresent<TNElementValue>("value");
    return makeComparison(std::move(*property), index, op, std::move(value), round);
}

void Enable::encode(Platform::Encoder& encoder) const
{
    if (expressionValue) {
        encoder.encode(*expressionValue);
        return;
    }
    auto c = encoder.container();
    c.encode("property", property.value_or(std::string()));
    c.encodeIfPresent("index", index);
    c.encodeIfPresent("op", op);
    c.encode("round", round);
    c.encodeIfPresent("value", value);
}

bool Enable::evaluate(const TNZelvoIL::Context& context, const std::optional<std::vector<std::string>>& prefixes) const
{
    if (expression) {
        try {
            return expression->exec([&context](const std::string& name) { return context.value<std::optional<ContextValue>>(name); }, prefixes);
        } catch (...) {
            return false; // an expression that cannot be evaluated disables or hides
        }
    }
    // A condition made by neither factory has no name to look up and counts as not met.
    if (propertyNames.empty())
        return false;

    // A property that is not found is compared as an empty string. With the defaults below, a
    // condition with neither operator nor value therefore asks whether the property is missing or
    // empty.
    TNElementValue actual = TNElementValue::emptyString();
    if (auto found = context.valueForPath(propertyNames.front(), prefixes)) {
        if (const auto* contextValue = found->as<ContextValue>())
            actual = contextValue->asTNElementValue();
        else
            actual = TNElementValue(std::move(*found));
    }
    return compare(op.value_or(Operator::equals), actual, value.value_or(TNElementValue::emptyString()));
}

// Each negated text operator is the exact opposite of its partner, so exactly one of the two holds
// for any input.
bool Enable::compare(Operator op, const TNElementValue& actual, const TNElementValue& expected)
{
    switch (op) {
    case Operator::equals:
        return actual == expected;
    case Operator::notEquals:
        return !(actual == expected);
    case Operator::lessThan:
        return actual < expected;
    case Operator::lessThanOrEqual:
        return actual <= expected;
    case Operator::greaterThan:
        return actual > expected;
    case Operator::greaterThanOrEqual:
        return actual >= expected;
    case Operator::contains:
        return containsText(actual.stringValue(), expected.stringValue());
    case Operator::doesntcontain:
        return !containsText(actual.stringValue(), expected.stringValue());
    case Operator::matches:
        return wildcardMatches(actual.stringValue(), expected.stringValue());
    case Operator::doesntmatch:
        return !wildcardMatches(actual.stringValue(), expected.stringValue());
    case Operator::caseInsensitiveMatches:
        // Both sides are lowercased before matching; "*" and "?" have no case and keep their
        // meaning.
        return wildcardMatches(Platform::lowercased(actual.stringValue()), Platform::lowercased(expected.stringValue()));
    case Operator::caseinsensitivedoesntmatch:
        return !wildcardMatches(Platform::lowercased(actual.stringValue()), Platform::lowercased(expected.stringValue()));
    }
    return false;
}

}
