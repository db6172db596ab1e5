// The per-kind rules that fill several names or a structured value: numbers, inputs, multi, buttons,
// link and resource.

#include "compute/ComputeSupport.h"

#include <TNZelvoExtensions/TNLinkInfo.h>

namespace TNElement::PropertyCompute {

using namespace detail;
using TNZelvoIL::ContextValue;
using TNZelvoIL::ResponsiveContextValue;

namespace {

// Returns a reference to one of the two arguments, not a copy, so the result lives only as long as
// they do. A template that is present wins even when its text is empty.
const std::optional<std::string>& templateFor(const std::optional<std::string>& own, const Params& params)
{
    return own ? own : params.format;
}

// The combined text of a list kind under the property's own name.
void storeCombined(ComputeResult& result, const std::vector<std::string>& texts, const Params& params)
{
    // A property without a name of its own has no place for the combined text; the entries under
    // the single names are then the whole result.
    if (!params.property)
        return;
    std::string combined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The space depends on the position, not on the content, so an empty text keeps its slot:
        // "a", "" and "b" give "a", two spaces, "b".
        if (i > 0)
            combined += ' ';
        combined += texts[i];
    }
    // Runs after the single names are stored, so the combined text replaces an entry that has the
    // same name as the property.
    result.result.insert_or_assign(*params.property, ContextValue::string(std::move(combined)));
}

// One input's text: the plain stored text stands for every breakpoint when there is no responsive value.
std::string inputText(const std::string& name, const std::optional<std::string>& format, const Params& params, ResponsiveContextValue& read)
{
    // Handed back through the parameter because the callers report the responsive values of the
    // last name they read.
    read = responsiveValue(params, name);
    std::string plain = read.isEmpty() ? params.context.value<std::string>(name) : std::string();
    Joiner joiner;
    forEachBreakpoint(params, [&](std::string_view breakpoint) {
        std::string value;
        // With the one breakpoint md after base, a plain "4" is emitted twice, once bare and once
        // under "md:". A breakpoint with no value returns before joiner.next(), so it leaves no
        // stray space.
        if (read.isEmpty() && !plain.empty())
            value = plain;
        else if (read.hasValueFor(breakpoint))
            value = read.stringValue(breakpoint);
        else
            return;
        // Outside responsive mode the value is formatted as a whole, its spaces included, and gets
        // a single prefix in front.
        if (!params.responsive) {
            std::string& out = joiner.next();
            appendPrefix(out, breakpoint);
            appendFormatted(out, format, value);
            return;
        }
        // In responsive mode each word is formatted by itself, so a format made for one value also
        // works on a list of them.
        forEachWord(value, [&](std::string_view word) {
            std::string& out = joiner.next();
            if (breakpoint == baseBreakpoint) {
                appendFormatted(out, format, word);
                return;
            }
            // Formatting can turn one word into several, and each needs the prefix: a word that
            // becomes "px-4 py-4" at md must end up as "md:px-4 md:py-4". So the text is built
            // aside first and then split again.
            std::string formatted;
            appendFormatted(formatted, format, word);
            bool first = true;
            forEachWord(formatted, [&](std::string_view piece) {
                if (!first)
                    out += ' ';
                first = false;
                appendPrefix(out, breakpoint);
                out += piece;
            });
        });
    });
    // text() returns a reference, so without the move the string would be copied.
    return std::move(joiner.text());
}

// Accepts a name only if it cannot end the attribute or the tag it is written into: "data-id"
// passes, "a=b" and the empty name do not. The bytes are read as unsigned so that those of
// non-ASCII letters are not negative and taken for control characters.
bool isAttributeName(std::string_view name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == ' ' || c == '"' || c == '\'' || c == '>' || c == '<' || c == '/' || c == '=')
            return false;
    }
    return true;
}

// One pass over the input, so the ampersand of an inserted entity is not escaped again: a"b&c
// becomes a&quot;b&amp;c. Single quotes pass unchanged; the caller encloses the value in double
// quotes.
void appendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
}

}

// Each number yields a text under its own name, and the same texts joined go under the property's
// name. Of the responsive values only those of the last number are reported, together with its
// name.
ComputeResult computeNumbersValues(const std::vector<Payload::Number>& numbers, const Params& params)
{
    ComputeResult result;
    std::vector<std::string> texts;
    texts.reserve(numbers.size());
    // Declared outside the loop so that the last number's values are still there after it.
    ResponsiveContextValue read;
    for (const auto& number : numbers) {
        read = responsiveValue(params, number.propertyName);
        const auto& format = templateFor(number.format, params);
        Joiner joiner;
        forEachBreakpoint(params, [&](std::string_view breakpoint) {
            if (!read.hasValueFor(breakpoint))
                return;
            std::string value;
            if (number.round) {
                // 2.5 becomes 3 and -2.5 becomes -3. A value that cannot be rounded is dropped
                // before joiner.next(), so neither a space nor a prefix is left behind.
                auto rounded = roundedInteger(read.floatValue(breakpoint));
                if (!rounded)
                    return;
                value = std::to_string(*rounded);
            } else {
                value = read.stringValue(breakpoint);
            }
            std::string& out = joiner.next();
            appendPrefix(out, breakpoint);
            appendFormatted(out, format, value);
        });
        // Copied here before the next statement moves the string away; the two must stay in this
        // order.
        texts.push_back(joiner.text());
        result.result.insert_or_assign(number.propertyName, ContextValue::string(std::move(joiner.text())));
    }
    // With an empty list this still stores an empty text under the property's name, while the
    // block below reports nothing.
    storeCombined(result, texts, params);
    if (!numbers.empty()) {
        if (params.responsive)
            result.responsiveValues = std::move(read.responsiveValues);
        result.responsivePropertyName = numbers.back().propertyName;
    }
    return result;
}

// Works like computeNumbersValues, except that inputText also accepts a plain stored text and, in
// responsive mode, formats word by word.
ComputeResult computeInputsValues(const std::vector<Payload::Input>& inputs, const Params& params)
{
    ComputeResult result;
    std::vector<std::string> texts;
    texts.reserve(inputs.size());
    ResponsiveContextValue read;
    for (const auto& input : inputs) {
        std::string text = inputText(input.propertyName, templateFor(input.format, params), params, read);
        texts.push_back(text);
        result.result.insert_or_assign(input.propertyName, ContextValue::string(std::move(text)));
    }
    storeCombined(result, texts, params);
    if (!inputs.empty()) {
        if (params.responsive)
            result.responsiveValues = std::move(read.responsiveValues);
        result.responsivePropertyName = inputs.back().propertyName;
    }
    return result;
}

ComputeResult computeMultiClasses(const std::string& propertyName, const Params& params)
{
    // The format is applied once, to each word (or the whole value), not again to the joined text.
    ResponsiveContextValue read;
    std::string text = inputText(propertyName, params.format, params, read);
    return singleNameResult(propertyName, std::move(text), params, std::move(read));
}

// Responsive and other properties take separate paths: the first treats every button as a switch
// with its own name, the second reads one Boolean under the property's name.
ComputeResult computeButtonsValues(const std::vector<Payload::Button>& buttons, const Params& params)
{
    ComputeResult result;
    // A button's own value stands in for trueValue when it is set. The explicit return type keeps
    // this a reference instead of a copy.
    auto onValue = [](const Payload::Button& button) -> const TNZelvoIL::TNElementValue& { return button.value ? *button.value : button.trueValue; };

    if (!params.responsive) {
        if (!params.property || buttons.empty())
            return result;
        auto read = responsiveValue(params, *params.property);
        // Only the base breakpoint decides here, and only the first button's pair of values is
        // used.
        bool on = read.valueForPrefixes({ std::string(baseBreakpoint) }).boolValue();
        const auto& first = buttons.front();
        const auto& chosen = on ? onValue(first) : first.falseValue;
        // A Boolean is passed on as a Boolean, without the format; turned into text, "false" would
        // no longer be a false value.
        if (chosen.isBool()) {
            result.result.emplace(*params.property, ContextValue::bool_(chosen.boolValue()));
            return result;
        }
        std::string text = chosen.stringValue();
        // With the format "is-{{value}}" the text "on" becomes "is-on".
        if (params.format)
            text = replacingValue(*params.format, text);
        result.result.emplace(*params.property, ContextValue::string(std::move(text)));
        return result;
    }

    std::vector<std::string> texts;
    texts.reserve(buttons.size());
    ResponsiveContextValue read;
    for (const auto& button : buttons) {
        read = responsiveValue(params, button.propertyName);
        std::string onText = onValue(button).stringValue();
        std::string offText = button.falseValue.stringValue();
        Joiner joiner;
        forEachBreakpoint(params, [&](std::string_view breakpoint) {
            if (!read.hasValueFor(breakpoint))
                return;
            std::string& out = joiner.next();
            appendPrefix(out, breakpoint);
            appendFormatted(out, params.format, read.boolValue(breakpoint) ? onText : offText);
        });
        texts.push_back(joiner.text());
        result.result.insert_or_assign(button.propertyName, ContextValue::string(std::move(joiner.text())));
    }
    if (params.property) {
        storeCombined(result, texts, params);
        // Unlike numbers and inputs, this reports the property's own name, while the values below
        // are those of the last button.
        result.responsivePropertyName = *params.property;
    }
    if (!buttons.empty())
        result.responsiveValues = std::move(read.responsiveValues);
    return result;
}

ComputeResult computeLinkValues(const std::string& propertyName, bool absoluteURL, const Params& params)
{
    auto link = params.context.value<TNZelvoExtensions::TNLinkInfo>(propertyName);
    // An answer that is missing or not text gives an empty href, so the key is present in any
    // case.
    std::string href = answeredText(params, { ComputedContextValue::Link { link, absoluteURL } }).value_or(std::string());

    ContextValue::Dictionary dictionary;
    for (const auto& [key, value] : link.attributes)
        dictionary.insert_or_assign(key, ContextValue::string(value));
    // Stored after the link's attributes so that the computed href and target replace attributes
    // of the same name; args and attributes below do the same.
    dictionary.insert_or_assign("href", ContextValue::string(std::move(href)));
    dictionary.insert_or_assign("target", ContextValue::string(link.target()));

    // Attribute values come from users and imported projects and end up inside a tag: escaped, and only
    // under names that cannot break out of it.
    std::string args;
    ContextValue::Array attributes;
    for (const auto& [key, value] : link.attributes) {
        // Skipped names stay out of args and the attributes list, but their values remain in the
        // dictionary under their own keys.
        if (key == "title" || key == "href" || !isAttributeName(key))
            continue;
        if (!args.empty())
            args += ' ';
        args += key;
        args += "=\"";
        appendEscaped(args, value);
        args += '"';
        // The list holds the raw value, and only args holds the escaped one, so a reader of the
        // list has to escape it before writing it into markup.
        attributes.push_back(ContextValue::dict({ { "key", ContextValue::string(key) }, { "value", ContextValue::string(value) } }));
    }
    dictionary.insert_or_assign("args", ContextValue::string(std::move(args)));
    dictionary.insert_or_assign("attributes", ContextValue::array(std::move(attributes)));

    ComputeResult result;
    result.result.emplace(propertyName, ContextValue::dict(std::move(dictionary)));
    return result;
}

ComputeResult computeResourceValues(const std::string& propertyName, const Params& params)
{
    ComputeResult result;
    std::string identifier = params.context.value<std::string>(propertyName);
    // Without a host to ask, without an answer, or with an answer that cannot be converted, the
    // name is left out of the result instead of being stored empty.
    if (!params.valueFor)
        return result;
    auto answer = params.valueFor(ComputedContextValue { ComputedContextValue::Resource { std::move(identifier) } });
    if (!answer)
        return result;
    if (auto value = ContextValue::converted(*answer))
        result.result.emplace(propertyName, std::move(*value));
    return result;
}

}
