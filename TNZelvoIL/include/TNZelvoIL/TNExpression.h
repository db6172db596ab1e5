#pragma once

#include "TNZelvoIL/Forward.h"
#include "TNZelvoIL/Indirect.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform {
class RegularExpression;
}

namespace TNZelvoIL {

/// A boolean rule over the properties of an element instance, such as
/// `layout == 'grid' && count > 2 || title matches /^A/`: terms joined by && and || (equal precedence,
/// applied from left to right), a term a comparison of two operands or a bracketed expression, an
/// operand a property name, a 'quoted string' (no escapes), an integer, a floating number, true, false
/// or a /pattern/ (ICU syntax, no flags). Building never fails: malformed text gives a tree in which
/// every token out of place evaluates as false.
class TNExpression {
public:
    /// Patterns longer than this many bytes are not compiled; they count as invalid.
    static constexpr std::size_t maximumPatternLength = 1000;
    /// The time limit of one search, in the regular expression engine's steps (about a millisecond each).
    static constexpr int searchTimeLimit = 50;

    enum class Op { equals, notEquals, lessThan, lessThanOrEqual, greaterThan, greaterThanOrEqual, matches };

    struct Token;

    /// An operator before folding.
    struct Comparison {
        Op op;
        friend bool operator==(const Comparison&, const Comparison&) = default;
    };
    struct Property {
        std::string name;
        friend bool operator==(const Property&, const Property&) = default;
    };
    struct StringValue {
        std::string text;
        friend bool operator==(const StringValue&, const StringValue&) = default;
    };
    struct IntValue {
        std::int64_t value;
        friend bool operator==(const IntValue&, const IntValue&) = default;
    };
    struct FloatValue {
        float value;
        friend bool operator==(const FloatValue&, const FloatValue&) = default;
    };
    struct BoolValue {
        bool value;
        friend bool operator==(const BoolValue&, const BoolValue&) = default;
    };
    /// A compiled pattern; none when it did not compile (or was too long).
    struct RegexValue {
        std::shared_ptr<const Platform::RegularExpression> regex;
        /// Equal when both are absent or both have the same pattern.
        friend bool operator==(const RegexValue&, const RegexValue&);
    };
    /// A bracketed group, and the whole expression.
    struct NodeGroup {
        std::vector<Token> items;
        friend bool operator==(const NodeGroup&, const NodeGroup&) = default;
    };
    /// A folded comparison: the operand before the operator, the operator and the operand after it.
    struct Node {
        Op op;
        Indirect<Token> left;
        Indirect<Token> right;
        friend bool operator==(const Node&, const Node&) = default;
    };
    struct OpenBracket {
        friend bool operator==(OpenBracket, OpenBracket) { return true; }
    };
    struct CloseBracket {
        friend bool operator==(CloseBracket, CloseBracket) { return true; }
    };
    struct And {
        friend bool operator==(And, And) { return true; }
    };
    struct Or {
        friend bool operator==(Or, Or) { return true; }
    };

    struct Token {
        using Case = std::variant<Comparison, Property, StringValue, IntValue, FloatValue, BoolValue, RegexValue, NodeGroup, Node,
            OpenBracket, CloseBracket, And, Or>;
        Case value;

        template <typename C>
        Token(C&& token)
            requires(!std::same_as<std::remove_cvref_t<C>, Token>)
            : value(std::forward<C>(token))
        {
        }
        template <typename C>
        const C* as() const { return std::get_if<C>(&value); }
        friend bool operator==(const Token&, const Token&) = default;
    };

    /// The stored value of a property (the element instance's own, else the nearest parent's), or none.
    using PropertyLookup = std::function<std::optional<ContextValue>(const std::string& name)>;

    /// The root of the parsed tree.
    Token token;

    /// Parses the text. Never fails.
    static std::shared_ptr<TNExpression> build(std::string_view text);

    /// Evaluates the rule. A property's value comes from `lookup`; when `prefixes` are given (an empty
    /// list too) a responsive value is read for those breakpoint prefixes first. A property without a
    /// value reads as false. A pattern that did not compile, or a search that outruns its time limit,
    /// makes its term false and prints one line ("Invalid regex", "Regex search failed: ...") the first
    /// time this expression meets it. Never fails.
    bool exec(const PropertyLookup& lookup, const std::optional<std::vector<std::string>>& prefixes = std::nullopt) const;

    /// The property names that the comparisons read, depth first, duplicates kept.
    std::vector<std::string> propertyNames() const;

    /// The expression as text, with property names replaced through the map.
    std::string rendered(const std::map<std::string, std::string>& renamingProperties = {}) const;

    TNExpression(const TNExpression&) = delete;
    TNExpression& operator=(const TNExpression&) = delete;

private:
    explicit TNExpression(Token root)
        : token(std::move(root))
    {
    }

    bool evaluate(const Token&, const PropertyLookup&, const std::optional<std::vector<std::string>>& prefixes) const;
    bool matches(const Node&, const PropertyLookup&, const std::optional<std::vector<std::string>>& prefixes) const;

    mutable std::atomic<bool> reportedInvalidRegex_ { false };
    mutable std::atomic<bool> reportedSearchFailure_ { false };
};

}
