/*
 * Reads an XML property list by letting libxml2 build a tree and then walking it into PropertyList
 * values. The document is first screened for size and declarations, and an enclosing plist element
 * is unwrapped. The reader then picks a conversion by element name, and arrays and dictionaries
 * recurse through it, sharing one object count. The scalar conversions insist on consuming their
 * whole text, and bad input at any stage ends in a PropertyListError. Names are viewed in the
 * libxml2 tree, which must therefore outlive the walk, while text is copied out.
 */
#include "Platform/PropertyList.h"

#include "Platform/Base64.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Platform {

namespace {

// libxml2 trees have to be released with xmlFreeDoc; as a unique_ptr deleter this also covers the
// paths that throw.
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

std::string_view name(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

// The text of an element: its text and CDATA children joined; any other child is an error.
std::string textOf(const xmlNode* element)
{
    std::string text;
    for (const xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            // Comments are skipped, so text split by one is joined again: "ab", a comment and "cd"
            // give "abcd".
            if (child->content)
                text += reinterpret_cast<const char*>(child->content);
        } else if (child->type != XML_COMMENT_NODE) {
            throw PropertyListError("unexpected content in <" + std::string(name(element)) + ">");
        }
    }
    return text;
}

// Returns a view into its argument, which must stay alive; blank text gives an empty view.
std::string_view trimmed(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// Blank text, such as indentation, is passed over, and other text throws. A caller that wants an
// empty element can therefore just test the result for emptiness.
std::vector<const xmlNode*> elementChildren(const xmlNode* element)
{
    std::vector<const xmlNode*> children;
    for (const xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            children.push_back(child);
        else if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content
            && !trimmed(reinterpret_cast<const char*>(child->content)).empty())
            throw PropertyListError("text between the elements of <" + std::string(name(element)) + ">");
    }
    return children;
}

PropertyList integer(std::string_view text)
{
    text = trimmed(text);
    // The sign is taken off by hand because from_chars accepts neither sign for an unsigned
    // number; a second one, as in "--5", then fails to parse.
    bool negative = !text.empty() && text[0] == '-';
    std::string_view digits = text.substr(negative || (!text.empty() && text[0] == '+') ? 1 : 0);
    int base = 10;
    // from_chars knows no "0x" prefix, so it is removed here. A bare "0x" is too short to match,
    // is read as decimal and fails at the "x".
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // The end check refuses trailing characters such as the "a" of "12a"; the error check catches
    // magnitudes past 64 bits.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw PropertyListError("invalid integer \"" + std::string(text) + "\"");
    // A number is stored unsigned just when it exceeds INT64_MAX, so 5 is signed and
    // 9223372036854775808 is not.
    if (!negative)
        return magnitude > INT64_MAX ? PropertyList(magnitude) : PropertyList(static_cast<std::int64_t>(magnitude));
    // The negative range reaches one further than the positive, so a magnitude of exactly 2^63 is
    // accepted.
    if (magnitude > std::uint64_t(INT64_MAX) + 1)
        throw PropertyListError("integer below the 64-bit range");
    // Subtracting while unsigned wraps in a defined way and yields INT64_MIN for 2^63; negating a
    // signed value there would overflow.
    return PropertyList(static_cast<std::int64_t>(0 - magnitude));
}

PropertyList real(std::string_view text)
{
    text = trimmed(text);
    double value = 0;
    // Independent of the locale, so the decimal separator is a point; a leading plus sign is
    // refused.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw PropertyListError("invalid real \"" + std::string(text) + "\"");
    return PropertyList(value);
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Counts years from March, which puts the leap day at the end: January and February belong to
    // the year before.
    year -= month <= 2;
    // Division rounded down to 400-year cycles, so that year - era * 400 stays within 0 to 399 for
    // negative years too.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // The fraction gives the days before a month counted from March: April is month 1, and (153 +
    // 2) / 5 = 31.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // A 400-year cycle has 146097 days, and 719468 moves the origin from 0000-03-01 to 1970-01-01.
    // For 2001-01-01 this is 5 * 146097 + 306 - 719468 = 11323.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

PropertyList date(std::string_view text)
{
    text = trimmed(text);
    int year, month, day, hour, minute, second;
    char zone;
    std::string copy(text);
    // The order matters: the fields have no values until sscanf reports all seven, and the range
    // tests come after that. A second of 60 is allowed for leap seconds and runs into the next
    // minute.
    if (copy.size() != 20 || std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &zone) != 7
        || zone != 'Z' || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        throw PropertyListError("invalid date \"" + copy + "\"");
    // Dates count from the start of 2001, so 2001-01-02T00:00:01Z gives 86401.
    std::int64_t seconds = (daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - daysFromCivil(2001, 1, 1)) * 86400
        + hour * 3600 + minute * 60 + second;
    return PropertyList(Date { static_cast<double>(seconds) });
}

PropertyList dataValue(std::string_view text)
{
    std::string compact;
    for (char c : text) {
        // The XML writer wraps and indents its base64, so whitespace is dropped before decoding.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            compact += c;
    }
    std::optional<Data> bytes = base64Decoded(compact);
    if (!bytes)
        throw PropertyListError("invalid base64 data");
    return PropertyList(std::move(*bytes));
}

// Walks one document: the object count runs on across the recursion, so each document needs a new
// reader.
class XMLReader {
public:
    PropertyList value(const xmlNode* element, std::size_t depth)
    {
        // Bounds the recursion, and with it the stack that nested input can use.
        if (depth > PropertyList::maximumDepth)
            throw PropertyListError("elements nest too deep");
        // Counts value elements, containers included; key elements do not pass through here.
        if (++objects_ > PropertyList::maximumObjects)
            throw PropertyListError("too many objects");
        std::string_view kind = name(element);
        if (kind == "string")
            return PropertyList(textOf(element));
        if (kind == "integer")
            return integer(textOf(element));
        if (kind == "real")
            return real(textOf(element));
        if (kind == "true" || kind == "false") {
            if (!elementChildren(element).empty())
                throw PropertyListError("content in <" + std::string(kind) + ">");
            return PropertyList(kind == "true");
        }
        if (kind == "date")
            return date(textOf(element));
        if (kind == "data")
            return dataValue(textOf(element));
        if (kind == "array") {
            PropertyList::Array array;
            for (const xmlNode* child : elementChildren(element))
                array.push_back(value(child, depth + 1));
            return PropertyList(std::move(array));
        }
        if (kind == "dict")
            return dictionary(element, depth);
        throw PropertyListError("unknown element <" + std::string(kind) + ">");
    }

private:
    PropertyList dictionary(const xmlNode* element, std::size_t depth)
    {
        std::vector<const xmlNode*> children = elementChildren(element);
        // Keys and values alternate as siblings, so an odd number leaves one without its partner.
        // The loop below relies on this when it reads i + 1.
        if (children.size() % 2 != 0)
            throw PropertyListError("a <dict> key without a value");
        PropertyList::Dictionary dictionary;
        for (std::size_t i = 0; i < children.size(); i += 2) {
            if (name(children[i]) != "key")
                throw PropertyListError("<" + std::string(name(children[i])) + "> where a <key> belongs");
            // A repeated key keeps its last value, as PropertyListView::member does; the earlier
            // one is still read and counted.
            dictionary.insert_or_assign(textOf(children[i]), value(children[i + 1], depth + 1));
        }
        // The XML form writes a UID as a dictionary of one integer under "CF$UID".
        if (dictionary.size() == 1 && dictionary.begin()->first == "CF$UID") {
            // A negative number or another type under that key leaves an ordinary dictionary.
            if (auto number = dictionary.begin()->second.integer(); number && *number >= 0)
                return PropertyList(PropertyList::UID { static_cast<std::uint64_t>(*number) });
        }
        return PropertyList(std::move(dictionary));
    }

    std::size_t objects_ = 0;
};

}

PropertyList PropertyList::readXML(const Data& bytes)
{
    // xmlReadMemory takes its length as an int, so a larger size would not survive the cast.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        throw PropertyListError("document too large");
    // No network, no entity substitution, no DTD loading: a property list needs none of them.
    std::unique_ptr<xmlDoc, DocumentDeleter> document(xmlReadMemory(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
        nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document)
        throw PropertyListError("not a property list: the XML does not parse");
    // The usual DOCTYPE line has an internal subset without children and passes; one with
    // declarations in brackets is refused.
    if (document->intSubset && document->intSubset->children)
        throw PropertyListError("property lists declare no entities");
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root)
        throw PropertyListError("empty XML document");
    // The wrapper is optional: a bare value element as the root is read directly.
    if (name(root) == "plist") {
        std::vector<const xmlNode*> children = elementChildren(root);
        if (children.size() != 1)
            throw PropertyListError("<plist> must hold exactly one value");
        root = children.front();
    }
    return XMLReader().value(root, 0);
}

}
