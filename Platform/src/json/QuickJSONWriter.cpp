/*
 * Turns a JSON tree into text, appended to a string the caller owns. The public functions are thin
 * entries to two routines: `writeValue` walks the tree by recursion, and `writeString` quotes and
 * escapes both string values and member names. One signed indent carries the layout through the
 * recursion. A false from any level ends the walk at once and leaves the text written so far in
 * place.
 */
#include "json/QuickJSONWriter.h"
#include "json/UTF8.h"

#include <charconv>
#include <cmath>

namespace Platform::detail {

namespace {

// Checks the UTF-8 as it goes but copies characters beyond ASCII unescaped. On false, the opening
// quote and all that came before the bad byte are already in `text`.
bool writeString(std::string_view value, std::string& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    text += '"';
    // Unsigned bytes, so that those of 0x80 and above do not compare as negative.
    const auto* at = reinterpret_cast<const unsigned char*>(value.data());
    const auto* end = at + value.size();
    while (at != end) {
        const auto* run = at;
        while (at != end && *at >= 0x20 && *at < 0x80 && *at != '"' && *at != '\\')
            ++at;
        text.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(at - run));
        if (at == end)
            break;
        const unsigned char c = *at;
        if (c >= 0x80) {
            const auto length = utf8Length(at, end);
            if (!length)
                return false;
            text.append(reinterpret_cast<const char*>(at), length);
            at += length;
            continue;
        }
        switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\b': text += "\\b"; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\f': text += "\\f"; break;
        case '\r': text += "\\r"; break;
        default:
            text += "\\u00";
            text += hex[c >> 4];
            text += hex[c & 0xF];
        }
        // Passes the one escaped byte; the multi-byte branch has moved the pointer itself.
        ++at;
    }
    text += '"';
    return true;
}

template <typename Number>
void writeInteger(Number number, std::string& text)
{
    // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so the conversion has
    // room and its error code is not looked at. The buffer is not null-terminated, hence the
    // append by length.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    text.append(buffer, result.ptr);
}

}

namespace {

void newLine(std::string& text, unsigned indent)
{
    text += '\n';
    text.append(indent, ' ');
}

// `indent` is the indentation of the line the value starts on when pretty, negative when compact. For either
// kind of document: members are written in the order the document holds them.
template <typename Document>
bool writeValue(const Document& value, std::string& text, int indent)
{
    using JSON = Document;
    switch (value.type()) {
    case JSON::value_t::null:
        text += "null";
        return true;
    case JSON::value_t::boolean:
        text += value.template get<bool>() ? "true" : "false";
        return true;
    case JSON::value_t::number_integer:
        writeInteger(value.template get<typename JSON::number_integer_t>(), text);
        return true;
    case JSON::value_t::number_unsigned:
        writeInteger(value.template get<typename JSON::number_unsigned_t>(), text);
        return true;
    case JSON::value_t::number_float: {
        const double number = value.template get<double>();
        // JSON has no spelling for infinity or NaN. They must be sorted out before `to_chars`,
        // which takes finite numbers only.
        if (!std::isfinite(number)) {
            text += "null";
            return true;
        }
        // nlohmann's own shortest form (Grisu2), so the text is the same to the byte.
        char buffer[64];
        text.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, number));
        return true;
    }
    case JSON::value_t::string:
        return writeString(value.template get_ref<const std::string&>(), text);
    case JSON::value_t::array: {
        const auto& elements = *value.template get_ptr<const typename JSON::array_t*>();
        text += '[';
        // As nlohmann's writer lays them out: empty containers on one line, else one item per line.
        if (elements.empty()) {
            text += ']';
            return true;
        }
        bool first = true;
        for (const auto& element : elements) {
            if (!first)
                text += ',';
            first = false;
            // Items stand two spaces deeper than the line the container starts on: with an indent
            // of 4 they get 6, and the closing bracket goes back to 4.
            if (indent >= 0)
                newLine(text, static_cast<unsigned>(indent) + 2);
            // Compact mode passes on -1 as it is; adding 2 to it would give 1 and switch the
            // nested values to pretty text.
            if (!writeValue(element, text, indent >= 0 ? indent + 2 : -1))
                return false;
        }
        if (indent >= 0)
            newLine(text, static_cast<unsigned>(indent));
        text += ']';
        return true;
    }
    case JSON::value_t::object: {
        const auto& members = *value.template get_ptr<const typename JSON::object_t*>();
        text += '{';
        if (members.empty()) {
            text += '}';
            return true;
        }
        bool first = true;
        for (const auto& [name, member] : members) {
            if (!first)
                text += ',';
            first = false;
            if (indent >= 0)
                newLine(text, static_cast<unsigned>(indent) + 2);
            // A name that is not UTF-8 fails the whole document, just as a string value does.
            if (!writeString(name, text))
                return false;
            text += indent >= 0 ? ": " : ":";
            if (!writeValue(member, text, indent >= 0 ? indent + 2 : -1))
                return false;
        }
        if (indent >= 0)
            newLine(text, static_cast<unsigned>(indent));
        text += '}';
        return true;
    }
    case JSON::value_t::binary:
    case JSON::value_t::discarded:
        // These kinds have no JSON text, so they end in the false below.
        break;
    }
    return false;
}

}

bool writeJSONQuickly(const JSON& value, std::string& text)
{
    return writeValue(value, text, -1);
}

bool writeJSONQuickly(const nlohmann::json& value, std::string& text)
{
    return writeValue(value, text, -1);
}

bool writeJSONStringQuickly(std::string_view value, std::string& text)
{
    return writeString(value, text);
}

// The first line gets no indentation here, as the caller has already begun it; `indent` shows from
// the second line on.
bool writeJSONQuicklyPretty(const JSON& value, std::string& text, unsigned indent)
{
    return writeValue(value, text, static_cast<int>(indent));
}

}
