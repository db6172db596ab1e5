/*
 * Parses small conditions over named properties and evaluates them. build works in three steps:
 * the tokenizer cuts the text into a flat list, foldComparisons joins an operator and its two
 * operands into a node, and grouped turns brackets into nested groups until one root token is
 * left. exec walks that tree, fetches properties through the lookup it is given and compares them
 * as TNElementValue. The same tree yields the property names and the text form. Malformed input is
 * not rejected: a piece that forms no term counts as false.
 */
#include "TNZelvoIL/TNExpression.h"

#include "TNZelvoIL/ContextValue.h"
#include "TNZelvoIL/TNElementValue.h"
#include "TNZelvoIL/ValueText.h"
#include "values/ElementValueKinds.h"

#include <Platform/Diagnostics.h>
#include <Platform/RegularExpression.h>

#include <iostream>

namespace TNZelvoIL {

namespace {

using Token = TNExpression::Token;
using Op = TNExpression::Op;

// Null stands for a pattern that is too long or does not compile. The expression is still built;
// matches later reports the pattern and answers false.
std::shared_ptr<const Platform::RegularExpression> compiled(const std::string& pattern)
{
    // Patterns come with packs: a size cap keeps a hostile one from costing much to compile.
    if (pattern.size() > TNExpression::maximumPatternLength)
        return nullptr;
    try {
        return std::make_shared<const Platform::RegularExpression>(pattern);
    } catch (const Platform::RegularExpression::InvalidPattern&) {
        return nullptr;
    }
}

// Scans the text once in one of three states: inside a string, inside a pattern, or plain. word_
// collects characters in all three. "count>=10 && name == 'x'" gives seven tokens: count, >=, 10,
// &&, name, == and the string x. An instance serves one text only, since tokens gives its list
// away and does not reset the states.
class Tokenizer {
public:
    std::vector<Token> tokens(std::string_view text)
    {
        // The first spelling that fits wins, so "<=" must stand before "<" and ">=" before ">".
        // Otherwise "<=" would give a less-than and leave "=" to start the next word.
        static constexpr std::pair<std::string_view, std::variant<Op, TNExpression::And, TNExpression::Or>> operators[] {
            { "&&", TNExpression::And {} },
            { "||", TNExpression::Or {} },
            { "matches", Op::matches },
            { "==", Op::equals },
            { "!=", Op::notEquals },
            { "<=", Op::lessThanOrEqual },
            { "<", Op::lessThan },
            { ">=", Op::greaterThanOrEqual },
            { ">", Op::greaterThan },
        };
        while (!text.empty()) {
            char c = text.front();
            // Within quotes, spaces, slashes and operators are plain characters, and there is no
            // escape for a quote. Two quotes in a row give an empty string token.
            if (inString_) {
                if (c == '\'') {
                    tokens_.emplace_back(TNExpression::StringValue { std::move(word_) });
                    // A moved-from string has unspecified content, so it is emptied before the
                    // next word starts.
                    word_.clear();
                    inString_ = false;
                } else {
                    word_ += c;
                }
                text.remove_prefix(1);
                continue;
            }
            if (inRegex_) {
                if (c == '/') {
                    tokens_.emplace_back(TNExpression::RegexValue { compiled(word_) });
                    word_.clear();
                    inRegex_ = false;
                } else {
                    word_ += c;
                }
                text.remove_prefix(1);
                continue;
            }
            bool matchedOperator = false;
            for (const auto& [spelling, token] : operators) {
                if (text.starts_with(spelling)) {
                    // An operator ends the word before it, so "a==b" needs no spaces.
                    flush();
                    std::visit([&](auto op) {
                        if constexpr (std::same_as<decltype(op), Op>)
                            tokens_.emplace_back(TNExpression::Comparison { op });
                        else
                            tokens_.emplace_back(op);
                    },
                        token);
                    text.remove_prefix(spelling.size());
                    matchedOperator = true;
                    break;
                }
            }
            if (matchedOperator)
                continue;
            switch (c) {
            // A quote, a slash or an opening bracket does not end the word before it: "ab'cd'" is the
            // string abcd.
            case '\'': inString_ = true; break;
            case '/': inRegex_ = true; break;
            case '(': tokens_.emplace_back(TNExpression::OpenBracket {}); break;
            case ')':
                flush();
                tokens_.emplace_back(TNExpression::CloseBracket {});
                break;
            case ' ': flush(); break;
            default: word_ += c; break;
            }
            text.remove_prefix(1);
        }
        // An unterminated string or pattern ends as an ordinary word.
        flush();
        return std::move(tokens_);
    }

private:
    // Gives a finished word the first reading that fits: integer, float, boolean, and otherwise
    // property name. "10" becomes an IntValue, "1.5" a FloatValue, and a spelled-out infinity is a
    // number, not a property. Tabs and line breaks do not end a word, so they are trimmed from its
    // edges here; a word of nothing else gives no token.
    void flush()
    {
        std::string_view word = trimmingWhitespaceAndNewlines(word_);
        if (!word.empty()) {
            if (auto integer = parseDecimalInt64(word))
                tokens_.emplace_back(TNExpression::IntValue { *integer });
            else if (auto number = parseSingleText(word))
                tokens_.emplace_back(TNExpression::FloatValue { *number });
            else if (word == "true" || word == "false")
                tokens_.emplace_back(TNExpression::BoolValue { word == "true" });
            else
                tokens_.emplace_back(TNExpression::Property { std::string(word) });
        }
        word_.clear();
    }

    std::vector<Token> tokens_;
    std::string word_;
    bool inString_ = false;
    bool inRegex_ = false;
};

// Each comparison takes the tokens on either side as its operands; the new node can be the left operand
// of the next comparison, so chains group from the left.
void foldComparisons(std::vector<Token>& tokens)
{
    // For a == b == c, i = 1 turns the first three tokens into a node at index 0. The list is then
    // node, ==, c, and i = 1 folds again with that node on the left.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        auto* comparison = tokens[i].as<TNExpression::Comparison>();
        // A comparison at either end has an operand missing and stays as it is.
        if (!comparison || i == 0 || i + 1 >= tokens.size())
            continue;
        // The node takes its operands before the left one's place is overwritten with the node
        // itself.
        TNExpression::Node node { comparison->op, tokens[i - 1], tokens[i + 1] };
        tokens[i - 1] = std::move(node);
        tokens.erase(tokens.begin() + std::ptrdiff_t(i), tokens.begin() + std::ptrdiff_t(i) + 2);
        // i is at least 1 here, so stepping back cannot wrap around. The loop's ++i then lands on
        // the token that moved into this place.
        --i;
    }
}

// Innermost brackets first: each closing bracket with an opening one before it becomes a group of what
// lies between them. A closing bracket without an opening one stops the grouping.
Token grouped(std::vector<Token> tokens)
{
    // The added outer pair makes the whole text one group, so that a single root remains at the
    // front. Empty text gives an empty group, which evaluate takes as true.
    tokens.insert(tokens.begin(), TNExpression::OpenBracket {});
    tokens.emplace_back(TNExpression::CloseBracket {});
    while (true) {
        auto close = std::find_if(tokens.begin(), tokens.end(), [](const Token& token) { return token.as<TNExpression::CloseBracket>(); });
        if (close == tokens.end())
            break;
        // Going backwards from the first closing bracket finds the nearest opening one, so no
        // other bracket lies between them. In ( A && ( B || C ) ) the group of B || C forms first,
        // and the outer group then holds A, && and that group.
        auto open = std::find_if(std::make_reverse_iterator(close), tokens.rend(), [](const Token& token) { return token.as<TNExpression::OpenBracket>(); });
        if (open == tokens.rend())
            break;
        // The base of a reverse iterator lies one place after its element, hence the step back.
        auto first = std::prev(open.base());
        // The contents are copied out before the opening bracket is overwritten and the rest
        // erased. Erasing invalidates the iterators, so each pass searches anew.
        TNExpression::NodeGroup group { std::vector<Token>(std::next(first), close) };
        *first = std::move(group);
        tokens.erase(std::next(first), std::next(close));
    }
    // For "A ) B" the front is the group of A, and B is dropped. With an opening bracket too many,
    // the front is that bracket, which evaluate counts as false.
    return std::move(tokens.front());
}

// The spaces belong to the text, because render adds none between an operator and its operands.
const char* operatorText(Op op)
{
    switch (op) {
    case Op::equals: return " == ";
    case Op::notEquals: return " != ";
    case Op::lessThan: return " < ";
    case Op::lessThanOrEqual: return " <= ";
    case Op::greaterThan: return " > ";
    case Op::greaterThanOrEqual: return " >= ";
    case Op::matches: return " matches ";
    }
    return " ";
}

// An overload set for std::visit. A lambda for the exact type wins over one that takes const
// auto&, which therefore serves as the fallback for the remaining token types.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang 14).
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Declared early because render and renderItems call each other.
std::string render(const Token& token, const std::map<std::string, std::string>& renaming);

std::string renderItems(const std::vector<Token>& items, const std::map<std::string, std::string>& renaming)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += render(items[i], renaming);
    }
    return out;
}

// Writes a token back as expression text. Renaming touches properties only, not the same word
// inside a string or a pattern. A RegexValue without a compiled pattern gives "//".
std::string render(const Token& token, const std::map<std::string, std::string>& renaming)
{
    return std::visit(Overloaded {
                          [&](const TNExpression::Property& property) {
                              auto renamed = renaming.find(property.name);
                              return renamed == renaming.end() ? property.name : renamed->second;
                          },
                          [](const TNExpression::StringValue& string) { return "'" + string.text + "'"; },
                          [](const TNExpression::IntValue& integer) { return std::to_string(integer.value); },
                          [](const TNExpression::FloatValue& number) { return standardText(number.value); },
                          [](const TNExpression::BoolValue& boolean) { return std::string(boolean.value ? "true" : "false"); },
                          [](const TNExpression::RegexValue& regex) { return "/" + (regex.regex ? regex.regex->pattern() : std::string()) + "/"; },
                          [&](const TNExpression::NodeGroup& group) { return "(" + renderItems(group.items, renaming) + ")"; },
                          [&](const TNExpression::Node& node) { return render(*node.left, renaming) + operatorText(node.op) + render(*node.right, renaming); },
                          [](const TNExpression::And&) { return std::string("&&"); },
                          [](const TNExpression::Or&) { return std::string("||"); },
                          [](const auto&) { return std::string(); }, // brackets and unfolded comparisons
                      },
        token.value);
}

// Gathers names in reading order and keeps repeats. A property that stands alone, or sits in a
// comparison used as an operand, is left out: evaluation does not look those up either.
void collectNames(const Token& token, std::vector<std::string>& names)
{
    if (auto* group = token.as<TNExpression::NodeGroup>()) {
        for (const auto& item : group->items)
            collectNames(item, names);
    } else if (auto* node = token.as<TNExpression::Node>()) {
        if (auto* left = node->left->as<TNExpression::Property>())
            names.push_back(left->name);
        if (node->op == Op::matches)
            return; // its right operand is a pattern, never read as a property
        if (auto* right = node->right->as<TNExpression::Property>())
            names.push_back(right->name);
    }
}

// Turns an operand into a value to compare. A property that the lookup does not know reads as
// false, so comparing it with false by == holds.
TNElementValue operandValue(const Token& token, const TNExpression::PropertyLookup& lookup, const std::optional<std::vector<std::string>>& prefixes)
{
    return std::visit(Overloaded {
                          [&](const TNExpression::Property& property) {
                              std::optional<ContextValue> stored = lookup(property.name);
                              if (!stored)
                                  return TNElementValue::false_();
                              // With prefixes, a responsive value is reduced to one entry,
                              // including the fallback to "base" or an empty text. Without them it
                              // is passed on whole.
                              if (prefixes && stored->isResponsiveValue())
                                  return stored->payload<ResponsiveContextValue>()->valueForPrefixes(*prefixes).asTNElementValue();
                              return stored->asTNElementValue();
                          },
                          [](const TNExpression::StringValue& string) { return TNElementValue::string(string.text); },
                          [](const TNExpression::IntValue& integer) { return TNElementValue::int_(integer.value); },
                          [](const TNExpression::FloatValue& number) { return TNElementValue(Platform::AnyValue(number.value)); },
                          [](const TNExpression::BoolValue& boolean) { return TNElementValue::bool_(boolean.value); },
                          [](const TNExpression::RegexValue& regex) { return TNElementValue(Platform::AnyValue::object(regex)); },
                          [](const auto&) { return TNElementValue::false_(); }, // an operand is never a sub-expression
                      },
        token.value);
}

}

// Compares the pattern texts and not the shared pointers, so two separate compilations of one
// pattern are equal. Two values without a compiled pattern are equal as well.
bool operator==(const TNExpression::RegexValue& a, const TNExpression::RegexValue& b)
{
    if (!a.regex || !b.regex)
        return !a.regex && !b.regex;
    return a.regex->pattern() == b.regex->pattern();
}

// Folding runs on the flat list before grouping, so comparisons inside brackets are already single
// nodes when their group is formed.
std::shared_ptr<TNExpression> TNExpression::build(std::string_view text)
{
    std::vector<Token> tokens = Tokenizer().tokens(text);
    foldComparisons(tokens);
    return std::shared_ptr<TNExpression>(new TNExpression(grouped(std::move(tokens))));
}

bool TNExpression::exec(const PropertyLookup& lookup, const std::optional<std::vector<std::string>>& prefixes) const
{
    return evaluate(token, lookup, prefixes);
}

bool TNExpression::evaluate(const Token& token, const PropertyLookup& lookup, const std::optional<std::vector<std::string>>& prefixes) const
{
    if (auto* group = token.as<NodeGroup>()) {
        const auto& items = group->items;
        if (items.empty())
            return true;
        // For A || B && C with A true and the others false, result goes from true to true to
        // false; with the usual precedence it would be true.
        bool result = evaluate(items[0], lookup, prefixes);
        // Connectives apply strictly from left to right, with no precedence and no short-circuit; a
        // pair whose first token is no connective is skipped, a single token left at the end ignored.
        for (std::size_t i = 1; i + 1 < items.size(); i += 2) {
            bool operand = evaluate(items[i + 1], lookup, prefixes);
            if (items[i].as<Or>())
                result = result || operand;
            else if (items[i].as<And>())
                result = result && operand;
        }
        return result;
    }
    auto* node = token.as<Node>();
    if (!node)
        return false; // a bare operand, bracket or connective is no term
    // Handled apart, because the right operand is a compiled pattern and not a value to compare.
    if (node->op == Op::matches)
        return matches(*node, lookup, prefixes);
    TNElementValue left = operandValue(*node->left, lookup, prefixes);
    TNElementValue right = operandValue(*node->right, lookup, prefixes);
    switch (node->op) {
    case Op::equals: return left == right;
    // operator== gives false for a left date or list, so for these != is true whatever stands on
    // the right.
    case Op::notEquals: return !(left == right);
    case Op::lessThan: return left < right;
    case Op::lessThanOrEqual: return left <= right;
    case Op::greaterThan: return left > right;
    case Op::greaterThanOrEqual: return left >= right;
    // Has returned above; the case only completes the switch.
    case Op::matches: break;
    }
    return false;
}

// The left side is searched by its text, so the integer 42 is read as "42", and a kind without a
// text form as an empty string. A right side that is no pattern, such as a quoted string, gives
// false.
bool TNExpression::matches(const Node& node, const PropertyLookup& lookup, const std::optional<std::vector<std::string>>& prefixes) const
{
    std::string text = operandValue(*node.left, lookup, prefixes).stringValue();
    auto* pattern = node.right->as<RegexValue>();
    if (!pattern)
        return false;
    if (!pattern->regex) {
        // exchange returns the previous flag, so an expression prints this line once and not on
        // each evaluation.
        if (!reportedInvalidRegex_.exchange(true))
            Platform::printLine("Invalid regex");
        return false;
    }
    // Even a valid pattern can fail during the search, which runs under a time limit. Such a
    // failure counts as no match and does not leave exec as an exception.
    try {
        return pattern->regex->containsMatch(text, searchTimeLimit);
    } catch (const Platform::RegularExpression::SearchFailed& error) {
        if (!reportedSearchFailure_.exchange(true))
            Platform::printLine(std::string("Regex search failed: ") + error.what());
        return false;
    }
}

std::vector<std::string> TNExpression::propertyNames() const
{
    std::vector<std::string> names;
    collectNames(token, names);
    return names;
}

// The outermost group comes from the pair that grouped adds, so its brackets are not written.
// Otherwise each round of rendering and building would nest the expression one level deeper.
std::string TNExpression::rendered(const std::map<std::string, std::string>& renamingProperties) const
{
    if (auto* group = token.as<NodeGroup>())
        return renderItems(group->items, renamingProperties);
    return render(token, renamingProperties);
}

}
