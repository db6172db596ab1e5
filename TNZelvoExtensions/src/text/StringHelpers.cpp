/*
 * Turns text into other text or values: path parts, names for scripts, files and classes, escaped
 * PHP and XML strings, URLs, numbers and timestamps. The path functions tidy the slashes first,
 * then find components and extensions by byte position in that copy. Prefix, suffix and escaping
 * functions walk the user-perceived characters of the Unicode helpers instead, so that letters
 * stay with their combining marks. Apart from one locale object made on first use the functions
 * share no state, and they can be called in any order. Failed conversions fall back to values such
 * as the unchanged text, an empty string or 1.
 */
#include "TNZelvoExtensions/StringHelpers.h"

#include "text/Unicode.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

namespace TNZelvoExtensions {

namespace {

// Repeated slashes collapse to one and a trailing slash goes, except for the root itself.
std::string fixingSlashes(std::string_view path)
{
    std::string fixed;
    fixed.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !fixed.empty() && fixed.back() == '/')
            continue;
        fixed += c;
    }
    // The size test spares the root: "///" has already collapsed to "/" here and must not become
    // empty.
    if (fixed.size() > 1 && fixed.back() == '/')
        fixed.pop_back();
    return fixed;
}

// Byte index where the last component begins: 4 for "a/b/c", 0 without a slash. The path must be
// tidied before, since a trailing slash would make the last component look empty.
std::size_t startOfLastComponent(const std::string& fixed)
{
    auto slash = fixed.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position just after the "." that starts the extension, if the last component has one.
std::optional<std::size_t> startOfExtension(const std::string& fixed)
{
    auto componentStart = startOfLastComponent(fixed);
    // The last dot of the whole path counts, so "a.tar.gz" has the extension "gz". In "a.b/c" that
    // dot lies before the last component and is rejected.
    auto dot = fixed.rfind('.');
    if (dot == std::string::npos || dot < componentStart)
        return std::nullopt;
    if (dot == componentStart)
        return std::nullopt; // ".profile" is a name, not an extension
    if (dot == componentStart + 1 && fixed[componentStart] == '.')
        return std::nullopt; // "..x"
    // For a name ending in a dot this equals the size, which substr accepts; the extension is then
    // empty.
    return dot + 1;
}

bool isSafeNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

void lowerASCII(std::string& text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

// Decides whether id can stand after a dot in JavaScript unchanged. Reserved words such as "class"
// pass, because they are legal as property names.
bool isJavaScriptIdentifierName(std::string_view id)
{
    if (id.empty())
        return false;
    // ASCII names (nearly all) are decided without decoding or the character database: there ID_Start is
    // the letters and ID_Continue adds the digits and "_".
    if (std::all_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (std::size_t index = 0; index < id.size(); ++index) {
            char c = id[index];
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_' || (index > 0 && c >= '0' && c <= '9');
            if (!ok)
                return false;
        }
        return true;
    }
    bool first = true;
    for (const auto& scalar : Unicode::scalars(id)) {
        auto c = scalar.codePoint;
        // A negative code point marks malformed UTF-8, which no identifier may contain.
        if (c < 0)
            return false;
        // The zero-width characters U+200C and U+200D are legal in an identifier, but not as its
        // first character.
        bool ok = c == '$' || c == '_'
            || (first ? u_hasBinaryProperty(c, UCHAR_ID_START)
                      : (u_hasBinaryProperty(c, UCHAR_ID_CONTINUE) || c == 0x200C || c == 0x200D));
        if (!ok)
            return false;
        first = false;
    }
    return true;
}

std::string replacingAll(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// Made once, on the first call, and shared for the life of the process, so callers must not free
// it.
locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// timestamp and tad2Date both use this pattern, so one can read what the other writes. The POSIX
// locale keeps digits and calendar independent of the user's settings. No time zone is set, so
// ICU's default zone applies and the text itself names none.
std::unique_ptr<icu::SimpleDateFormat> timestampFormatter()
{
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString(u"yyyyMMdd'T'HHmmss.SSSS"), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return nullptr;
    // A lenient formatter would roll month 13 over into the next year when parsing; a strict one
    // refuses it.
    formatter->setLenient(false);
    return formatter;
}

}

std::string pathExtension(std::string_view path)
{
    auto fixed = fixingSlashes(path);
    auto start = startOfExtension(fixed);
    return start ? fixed.substr(*start) : std::string();
}

std::string lastPathComponent(std::string_view path)
{
    auto fixed = fixingSlashes(path);
    // For "/" the last component would start at 1 and come out empty, so the root is returned as
    // its own name.
    if (fixed.size() <= 1)
        return fixed;
    return fixed.substr(startOfLastComponent(fixed));
}

std::string deletingLastPathComponent(std::string_view path)
{
    auto fixed = fixingSlashes(path);
    if (fixed.empty() || fixed == "/")
        return fixed;
    auto start = startOfLastComponent(fixed);
    // A single relative name has no parent, while a name directly below the root ("/a", start 1)
    // has the root as its parent.
    if (start == 0)
        return "";
    if (start == 1)
        return "/";
    // Drops the slash as well: "a/b/c" has start 4, and the first 3 bytes are "a/b".
    return fixed.substr(0, start - 1);
}

std::string deletingPathExtension(std::string_view path)
{
    auto fixed = fixingSlashes(path);
    auto start = startOfExtension(fixed);
    // One less than the start also removes the dot. "file." loses its dot here although its
    // extension is empty.
    return start ? fixed.substr(0, *start - 1) : fixed;
}

bool hasPathExtension(std::string_view path)
{
    return !pathExtension(path).empty();
}

std::string basename(std::string_view path)
{
    return deletingPathExtension(lastPathComponent(path));
}

std::string appendingPathComponent(std::string_view path, std::string_view component)
{
    std::string joined(path);
    // The slash goes in only between two non-empty parts, so an empty path does not turn a
    // relative component into an absolute one. A doubled slash, as from "a" and "/b", collapses
    // below.
    if (!joined.empty() && !component.empty())
        joined += '/';
    joined += component;
    return fixingSlashes(joined);
}

std::string appendingPathExtension(std::string_view path, std::string_view extension, RefusedExtension whenRefused)
{
    auto fixed = fixingSlashes(path);
    // An extension needs a name to attach to and must not add a component. On refusal keepText
    // returns the path exactly as passed, with its slashes untouched.
    if (fixed.empty() || fixed == "/" || extension.find('/') != std::string_view::npos)
        return whenRefused == RefusedExtension::keepText ? std::string(path) : std::string();
    return fixed + "." + std::string(extension);
}

std::string removingPrefix(std::string_view text, std::string_view prefix)
{
    auto characters = Unicode::graphemeClusters(text);
    auto prefixCharacters = Unicode::graphemeClusters(prefix);
    if (prefixCharacters.size() > characters.size())
        return std::string(text);
    // Comparing whole characters means the prefix "e" does not match an "e" that carries a
    // combining accent, while precomposed and decomposed forms of the same letter do match.
    for (std::size_t i = 0; i < prefixCharacters.size(); ++i)
        if (!Unicode::canonicallyEqual(characters[i], prefixCharacters[i]))
            return std::string(text);
    if (prefixCharacters.empty())
        return std::string(text);
    // The cut is measured in the text, not by the prefix length, since equal characters may differ
    // in bytes: a precomposed é takes 2, a decomposed one 3.
    auto cut = static_cast<std::size_t>(characters[prefixCharacters.size() - 1].end() - text.data());
    return std::string(text.substr(cut));
}

std::string removingSuffix(std::string_view text, std::string_view suffix)
{
    auto characters = Unicode::graphemeClusters(text);
    auto suffixCharacters = Unicode::graphemeClusters(suffix);
    if (suffixCharacters.size() > characters.size() || suffixCharacters.empty())
        return std::string(text);
    // Index of the first character the suffix would cover; the size check above keeps this
    // subtraction from wrapping around.
    auto offset = characters.size() - suffixCharacters.size();
    for (std::size_t i = 0; i < suffixCharacters.size(); ++i)
        if (!Unicode::canonicallyEqual(characters[offset + i], suffixCharacters[i]))
            return std::string(text);
    auto cut = static_cast<std::size_t>(characters[offset].data() - text.data());
    return std::string(text.substr(0, cut));
}

// Builds a script that sets TNZelvo.<member> to an empty object, passes it to a function around
// the code as componentId, and stores what that function returns. A valid identifier is used as it
// is; otherwise "my-comp.1" becomes "my_comp_1".
std::string embededInClosure(std::string_view code, std::string_view id)
{
    std::string member;
    if (isJavaScriptIdentifierName(id)) {
        member = id;
    } else {
        for (char c : jsFriendly(id))
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$')
                member += c;
        // A member name must not be empty or start with a digit, so "1a" becomes "_1a".
        if (member.empty() || (member[0] >= '0' && member[0] <= '9'))
            member.insert(0, "_");
    }
    std::string out;
    // The member is written three times and the fixed text takes 91 bytes, so this reservation
    // suffices.
    out.reserve(code.size() + 3 * member.size() + 96);
    out += "\nTNZelvo.";
    out += member;
    out += " = {};\nTNZelvo.";
    out += member;
    out += " = (function(componentId) {\n    \n";
    out += code;
    // The leading newline ends a line comment on the last line of the code, which would otherwise
    // swallow the return.
    out += "\n\nreturn componentId;})(TNZelvo.";
    out += member;
    out += ");";
    return out;
}

std::string libraryHeader(std::string_view text)
{
    return "//\n// " + std::string(text) + "\n//\n";
}

std::string jsFriendly(std::string_view text)
{
    return replacingAll(replacingAll(std::string(text), '.', '_'), '-', '_');
}

std::optional<Platform::URL> asURL(std::string_view text)
{
    return Platform::URL::parse(text);
}

std::string removingDEFAULT(std::string_view text)
{
    return text == "DEFAULT" ? std::string() : std::string(text);
}

double remDoubleValue(std::string_view text)
{
    // "rem" must be tried before "em", because it ends in "em" too: "1.5rem" would be cut to
    // "1.5r" and fail. Units are dropped without conversion, and text that is no number gives 1.
    if (text.ends_with("rem"))
        text.remove_suffix(3);
    if (text.ends_with("em"))
        text.remove_suffix(2);
    // strtod skips leading white space, the whole text must be the number.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return 1;
    std::string number(text);
    char* end = nullptr;
    // The fixed locale keeps the point as decimal separator whatever the process locale is.
    double value = strtod_l(number.c_str(), &end, cLocale());
    // Stopping early means trailing text, as in "12px", or an embedded zero byte.
    if (end != number.c_str() + number.size())
        return 1;
    return value;
}

std::string webSafe(std::string_view text)
{
    if (!Unicode::isValidUTF8(text))
        return std::string(text);
    static constexpr std::string_view allowed = "-._~!$&'()*+,;=:@/?";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Both variables must change, as the letter ranges test byte and the lookup tests c.
        if (c == ' ')
            c = '-', byte = '-';
        bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || allowed.find(c) != std::string_view::npos;
        if (unreserved) {
            out += c;
        } else {
            // Each byte is encoded separately, high half first: é is C3 A9 and gives "%C3%A9". A
            // percent sign is not in the allowed set, so "%20" becomes "%2520".
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        }
    }
    return out;
}

std::string safeFilename(std::string_view text)
{
    std::string out;
    // Text made up of permitted bytes is only lowercased; its outer dashes stay. Empty text takes
    // this path too.
    if (std::all_of(text.begin(), text.end(), [](char c) { return isSafeNameByte(static_cast<unsigned char>(c)); })) {
        out = text;
        lowerASCII(out);
        return out;
    }
    out.reserve(text.size());
    // One dash replaces a whole scalar, however many bytes it has. "Ünï Name!" becomes "-n--Name-"
    // and, after trimming and lowercasing, "n--name".
    for (const auto& scalar : Unicode::scalars(text)) {
        bool safe = scalar.bytes.size() == 1 && isSafeNameByte(static_cast<unsigned char>(scalar.bytes[0]));
        out += safe ? scalar.bytes[0] : '-';
    }
    auto first = out.find_first_not_of('-');
    if (first == std::string::npos)
        return "";
    out = out.substr(first, out.find_last_not_of('-') - first + 1);
    lowerASCII(out);
    return out;
}

// True for empty text, and for capitals, which safeFilename would still lowercase.
bool isSafeFilename(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return isSafeNameByte(static_cast<unsigned char>(c)); });
}

std::string safeTailwindName(std::string_view text)
{
    // Dots are replaced after the trimming, so a leading dot ends up as a leading dash.
    return replacingAll(safeFilename(text), '.', '-');
}

// Puts a backslash before the two characters that are special in a single-quoted PHP string, so
// "it's" becomes "it\'s". The quotes themselves are not added.
std::string safePHPString(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (auto character : Unicode::graphemeClusters(text)) {
        if (character == "\\" || character == "'")
            out += '\\';
        out += character;
    }
    return out;
}

std::string safeXMLString(std::string_view text)
{
    return safeXMLStringIgnoring(text, {});
}

std::string safeXMLStringIgnoring(std::string_view text, const std::vector<std::string>& ignored)
{
    auto referenceFor = [&](char c) -> const char* {
        // An ignored entry takes effect only if it is exactly one byte long. With "&" ignored,
        // "a<b & c" becomes "a&#60;b & c".
        if (std::find(ignored.begin(), ignored.end(), std::string(1, c)) != ignored.end())
            return nullptr;
        switch (c) {
        case '<': return "&#60;";
        case '>': return "&#62;";
        case '&': return "&#38;";
        case '\'': return "&#39;";
        case '"': return "&#34;";
        default: return nullptr;
        }
    };
    std::string out;
    out.reserve(text.size() + 16);
    for (auto character : Unicode::graphemeClusters(text)) {
        // A character whose first scalar is escaped keeps the rest of its scalars (combining marks).
        if (const char* reference = referenceFor(character.front())) {
            out += reference;
            out += character.substr(1);
        } else {
            out += character;
        }
    }
    return out;
}

std::string timestamp()
{
    auto formatter = timestampFormatter();
    if (!formatter)
        return "";
    icu::UnicodeString formatted;
    // ICU dates count milliseconds, the platform date seconds; tad2Date divides by the same 1000.
    formatter->format(Platform::Date::now().timeIntervalSince1970() * 1000.0, formatted);
    std::string out;
    formatted.toUTF8String(out);
    return out;
}

std::optional<Platform::Date> tad2Date(std::string_view text)
{
    auto formatter = timestampFormatter();
    if (!formatter)
        return std::nullopt;
    auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition position(0);
    UDate date = formatter->parse(source, position);
    // The parser may stop before the end without an error, so the position is compared too and
    // trailing text is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
        return std::nullopt;
    return Platform::Date::fromUnixTime(date / 1000.0);
}

}
