#pragma once

#include "TNElement/Forward.h"

#include <Platform/Forward.h>
#include <TNZelvoIL/Forward.h>
#include <TNZelvoIL/TNElementValue.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNElement {

/// When a property's control is enabled or shown: either an expression of the template expression
/// language, or a comparison of one context value with a fixed value. Immutable after decoding and
/// shared (`std::shared_ptr<const Enable>`) by the properties that use it; evaluated from any thread.
///
/// JSON: a bare string is the expression form. An object is the comparison form: "property" (else "id",
/// then required), "index" (integer), "op" (else "operator"), "round" (false when absent), "value" (any
/// dynamic value). Written back as the bare string, or as {"property", "index", "op", "round", "value"}
/// with "round" always present and the other optionals only when set.
class Enable {
public:
    /// Coded as its text, matched exactly (letter case included).
    enum class Operator {
        equals, ///< "=="
        notEquals, ///< "!="
        lessThan, ///< "<"
        lessThanOrEqual, ///< "<="
        greaterThan, ///< ">"
        greaterThanOrEqual, ///< ">="
        contains, ///< "contains": the expected text is not empty and occurs in the actual text (canonical forms)
        matches, ///< "matches": the actual text matches the wildcard pattern ("*" any run, "?" one character)
        caseInsensitiveMatches, ///< "caseInsensitiveMatches": as matches, both texts lower-cased
        doesntcontain, ///< "doesntcontain"
        doesntmatch, ///< "doesntmatch"
        caseinsensitivedoesntmatch, ///< "caseinsensitivedoesntmatch"
    };

    /// Comparison form.
    std::optional<std::string> property;
    std::optional<std::int64_t> index;
    std::optional<Operator> op;
    /// Read and written back; no evaluation consults it.
    bool round = false;
    std::optional<TNZelvoIL::TNElementValue> value;
    /// Expression form.
    std::optional<std::string> expressionValue;
    std::shared_ptr<const TNZelvoIL::TNExpression> expression;
    /// The context value names the condition reads: the expression's, or the one compared ("items[2]"
    /// for property "items" and index 2).
    std::vector<std::string> propertyNames;

    /// The expression form of the text.
    static std::shared_ptr<const Enable> makeExpression(std::string text);
    /// The comparison form.
    static std::shared_ptr<const Enable> makeComparison(std::string property, std::optional<std::int64_t> index = {},
        std::optional<Operator> op = {}, std::optional<TNZelvoIL::TNElementValue> value = {}, bool round = false);

    /// Throws Platform::DecodingError: keyNotFound "id" for an object naming no property, typeMismatch
    /// for keys of the wrong type, dataCorrupted for an unknown operator text (a bad "op" fails even beside
    /// a good "operator").
    static std::shared_ptr<const Enable> decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;

    /// Whether the condition holds for the element instance's context and the breakpoint prefixes.
    /// Never fails: an expression that cannot be evaluated gives false; a missing context value and a
    /// missing expected value count as the empty text; a missing operator counts as equals.
    bool evaluate(const TNZelvoIL::Context& context, const std::optional<std::vector<std::string>>& prefixes = std::nullopt) const;

    /// The test of `op` on the actual context value (left) and the expected value.
    static bool compare(Operator op, const TNZelvoIL::TNElementValue& actual, const TNZelvoIL::TNElementValue& expected);

    Enable() = default;
};

/// The text of an operator.
const char* rawValue(Enable::Operator);

/// Wildcard match of a whole text: "*" matches any run of characters (none included), "?" exactly one
/// extended grapheme cluster; canonically equivalent texts match. Linear in the text for the patterns
/// that make backtracking matchers explode.
bool wildcardMatches(std::string_view text, std::string_view pattern);

}
