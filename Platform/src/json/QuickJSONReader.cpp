/*
 * Parses JSON text by recursive descent into a `JSON` tree and gives up at the first thing it does
 * not accept. One cursor moves forward over the text: `value` looks at the next byte and hands
 * over to the routine for that kind, and objects and arrays call back into `value` one level
 * deeper. A false from any routine travels straight up to `readJSONQuickly`, which then drops the
 * half-built tree. Repeated keys are left alone while an object is being read and settled once, at
 * its closing brace, by `foldRepeatedKeys`.
 */
#include "json/QuickJSONReader.h"
#include "json/UTF8.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

namespace Platform::detail {

namespace {

// Points into the caller's text and copies none of it, so the text must outlive the reader. After
// a failure the cursor stays wherever it stopped, so a reader serves for one document.
class QuickReader {
public:
    QuickReader(std::string_view text, std::size_t maximumDepth)
        : at_(text.data())
        , end_(text.data() + text.size())
        , maximumDepth_(maximumDepth)
    {
    }

    // Accepts exactly one value with white space around it: `1 2` fails because the cursor stands
    // at the 2 and not at the end.
    bool document(JSON& out)
    {
        if (!value(out, 0))
            return false;
        skipSpace();
        return at_ == end_;
    }

private:
    void skipSpace()
    {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    // `depth` is the number of containers around this value, 0 for the root.
    bool value(JSON& out, std::size_t depth)
    {
        skipSpace();
        if (at_ == end_)
            return false;
        switch (*at_) {
        case '{':
            return object(out, depth);
        case '[':
            return array(out, depth);
        case '"':
            // The empty string goes into the tree first, so that `string` decodes straight into
            // its final place.
            out = JSON::string_t();
            return string(*out.get_ptr<JSON::string_t*>());
        case 't':
            // Set before the word is checked; on a mismatch the false return discards the whole
            // tree anyway.
            out = true;
            return literal("true");
        case 'f':
            out = false;
            return literal("false");
        case 'n':
            out = nullptr;
            return literal("null");
        default:
            // Also takes every stray byte: `number` rejects whatever is neither a minus sign nor a
            // digit.
            return number(out);
        }
    }

    // Does not look at what follows the word. In `truex` the word matches, and the caller then
    // fails at the x, where it needs a separator, a closing bracket or the end.
    bool literal(std::string_view word)
    {
        if (std::size_t(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    bool object(JSON& out, std::size_t depth)
    {
        // Bounds the recursion too. With a maximum of 2, `[[1]]` is read (the inner array has
        // depth 1, and 2 > 2 is false), while a third bracket gives 3 > 2 and fails. Scalars do
        // not count as a level.
        if (depth + 1 > maximumDepth_)
            return false;
        ++at_;
        out = JSON(JSON::value_t::object);
        auto& members = *out.get_ptr<JSON::object_t*>();
        skipSpace();
        // The empty object is settled before the loop, because the loop insists on a key. That is
        // also why a trailing comma, as in `{"a":1,}`, fails.
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (at_ == end_ || *at_ != '"')
                return false;
            std::string key;
            if (!string(key))
                return false;
            skipSpace();
            if (at_ == end_ || *at_ != ':')
                return false;
            ++at_;
            // The member is complete before the next is appended, so the reference stays valid.
            if (!value(appendMember(members, std::move(key)), depth + 1))
                return false;
            skipSpace();
            if (at_ == end_)
                return false;
            if (*at_ == ',') {
                ++at_;
                continue;
            }
            if (*at_ != '}')
                return false;
            ++at_;
            // Objects nested inside this one were folded when they closed, so only this level is
            // left to do.
            foldRepeatedKeys(members);
            return true;
        }
    }

    bool array(JSON& out, std::size_t depth)
    {
        if (depth + 1 > maximumDepth_)
            return false;
        ++at_;
        out = JSON(JSON::value_t::array);
        auto& elements = *out.get_ptr<JSON::array_t*>();
        skipSpace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            // The element is built in place. Nested calls write only inside it and never to
            // `elements`, so the reference from `back()` holds for the whole call. After a
            // trailing comma, `value` meets the bracket and fails.
            elements.emplace_back();
            if (!value(elements.back(), depth + 1))
                return false;
            skipSpace();
            if (at_ == end_)
                return false;
            if (*at_ == ',') {
                ++at_;
                continue;
            }
            if (*at_ != ']')
                return false;
            ++at_;
            return true;
        }
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Moves the cursor only when all four digits are valid. Each digit shifts the earlier ones up
    // by four bits: `00e9` runs through 0, 0, 14 and ends at 14 * 16 + 9 = 233.
    bool hex4(unsigned& unit)
    {
        if (end_ - at_ < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = hexDigit(at_[i]);
            if (digit < 0)
                return false;
            unit = unit << 4 | unsigned(digit);
        }
        at_ += 4;
        return true;
    }

    // Needs a code point that is no surrogate and at most 0x10FFFF; `string` sees to both.
    // Example: 0x20AC takes the three-byte branch and gives E2 82 AC.
    static void appendUTF8(std::string& text, unsigned code)
    {
        if (code < 0x80) {
            text.push_back(char(code));
        } else if (code < 0x800) {
            text.push_back(char(0xC0 | code >> 6));
            text.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            text.push_back(char(0xE0 | code >> 12));
            text.push_back(char(0x80 | (code >> 6 & 0x3F)));
            text.push_back(char(0x80 | (code & 0x3F)));
        } else {
            text.push_back(char(0xF0 | code >> 18));
            text.push_back(char(0x80 | (code >> 12 & 0x3F)));
            text.push_back(char(0x80 | (code >> 6 & 0x3F)));
            text.push_back(char(0x80 | (code & 0x3F)));
        }
    }

    // At the opening quote.
    bool string(std::string& text)
    {
        ++at_;
        for (;;) {
            const char* run = at_;
            // Plain ASCII is gathered into a run and appended in one go. The casts matter where
            // `char` is signed: a byte of 0x80 or above would be negative there and pass for a
            // control character.
            while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20 && static_cast<unsigned char>(*at_) < 0x80)
                ++at_;
            text.append(run, at_);
            if (at_ == end_)
                return false;
            const unsigned char c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            // JSON allows control characters in a string only as escapes.
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                // A length of 0 means a malformed sequence or one cut off by the end of the text.
                std::size_t length = utf8Length(reinterpret_cast<const unsigned char*>(at_), reinterpret_cast<const unsigned char*>(end_));
                if (!length)
                    return false;
                text.append(at_, length);
                at_ += length;
                continue;
            }
            // A backslash.
            if (++at_ == end_)
                return false;
            // Steps past the escape letter as well, so for `u` the cursor is at the first hex
            // digit.
            switch (*at_++) {
            case '"': text.push_back('"'); break;
            case '\\': text.push_back('\\'); break;
            case '/': text.push_back('/'); break;
            case 'b': text.push_back('\b'); break;
            case 'f': text.push_back('\f'); break;
            case 'n': text.push_back('\n'); break;
            case 'r': text.push_back('\r'); break;
            case 't': text.push_back('\t'); break;
            case 'u': {
                unsigned unit = 0;
                if (!hex4(unit))
                    return false;
                // A low surrogate is valid only as the second half of a pair, which the branch
                // below consumes.
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    unsigned low = 0;
                    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u')
                        return false;
                    at_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600; the largest pair gives 0x10FFFF.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUTF8(text, unit);
                break;
            }
            default:
                return false;
            }
        }
    }

    // False when there is not a single digit, which rules out `1.` and `1e+`.
    bool digits()
    {
        const char* start = at_;
        while (at_ != end_ && *at_ >= '0' && *at_ <= '9')
            ++at_;
        return at_ != start;
    }

    // Walks the JSON grammar first and converts afterwards, since `std::from_chars` alone would
    // take forms JSON forbids, such as `01`. The caller guarantees at least one byte at the
    // cursor.
    bool number(JSON& out)
    {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative)
            ++at_;
        if (at_ == end_)
            return false;
        // A leading zero stands alone. For `01` the number ends after the 0, and the caller fails
        // at the 1.
        if (*at_ == '0')
            ++at_;
        else if (*at_ < '1' || *at_ > '9' || !digits())
            return false;
        // The spelling decides the type, not the value: `1.0` and `1e2` become floating-point
        // numbers.
        bool integer = true;
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (!digits())
                return false;
            integer = false;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-'))
                ++at_;
            if (!digits())
                return false;
            integer = false;
        }
        if (integer && negative) {
            JSON::number_integer_t value = 0;
            auto result = std::from_chars(start, at_, value);
            // An integer too large for its type fails here; it is not turned into a floating-point
            // number.
            if (result.ec != std::errc() || result.ptr != at_)
                return false;
            out = value;
        } else if (integer) {
            JSON::number_unsigned_t value = 0;
            auto result = std::from_chars(start, at_, value);
            if (result.ec != std::errc() || result.ptr != at_)
                return false;
            out = value;
        } else {
            JSON::number_float_t value = 0;
            auto result = std::from_chars(start, at_, value);
            // Catches values outside the range of the type, such as `1e999`.
            if (result.ec != std::errc() || result.ptr != at_ || !std::isfinite(value))
                return false;
            out = value;
        }
        return true;
    }

    // The next unread byte; equal to `end_` once the text is used up, so it must be compared
    // before it is read.
    const char* at_;
    const char* end_;
    std::size_t maximumDepth_;
};

}

std::optional<JSON> readJSONQuickly(std::string_view text, std::size_t maximumDepth)
{
    JSON root;
    QuickReader reader(text, maximumDepth);
    if (!reader.document(root))
        return std::nullopt;
    return root;
}

// Looks for a repeat first and rebuilds the object only if there is one, so the usual object is
// left untouched.
void foldRepeatedKeys(JSON::object_t& members)
{
    bool repeated = false;
    // Small objects compare every pair, at most 16 * 15 / 2 = 120 comparisons, and need no memory
    // for a set.
    if (members.size() <= 16) {
        for (auto a = members.begin(); a != members.end() && !repeated; ++a) {
            for (auto b = a + 1; b != members.end(); ++b) {
                if (a->first == b->first) {
                    repeated = true;
                    break;
                }
            }
        }
    } else {
        // The set holds views of the keys, so `members` must not change while it is in use.
        std::unordered_set<std::string_view> seen;
        seen.reserve(members.size());
        for (const auto& member : members) {
            if (!seen.insert(member.first).second) {
                repeated = true;
                break;
            }
        }
    }
    if (!repeated)
        return;
    // For a:1, b:2, a:3 the third step finds the existing a and overwrites its value, which leaves
    // a:3, b:2.
    JSON::object_t folded;
    for (auto& [name, value] : members)
        folded[name] = std::move(value);
    members = std::move(folded);
}

}
