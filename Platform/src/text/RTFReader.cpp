/*
 * Turns RTF bytes into attributed text in one pass. A stack of group states holds the formatting
 * in force: an opening brace copies the top state and a closing brace pops it, so formatting
 * changes end with their group. Literal and hex-escaped bytes collect undecoded and are flushed
 * before a control word or brace can change their code page or formatting. Decoded text then goes
 * through a single method that the current destination steers into the output, a font name or a
 * field instruction, or drops. The font table and a field's instruction must therefore come before
 * the text that uses them.
 */
#include "Platform/RTFReader.h"

#include "Platform/TextDecoding.h"
#include "Platform/URL.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Platform {

namespace {

// The check comes before the push, so 512 open groups are accepted and the next opening brace
// makes read() return nullopt.
constexpr std::size_t maximumGroupDepth = 512;

// Nested groups inherit the destination with the copied state, so a group inside a skipped one is
// skipped too.
enum class Destination { text, skip, fontTable, fieldInstruction };

struct GroupState {
    Destination destination = Destination::text;
    bool bold = false;
    bool italic = false;
    std::int64_t underline = 0;
    // Key into fonts_. Only numbers from 0 up are stored there, so -1 yields an empty font name.
    int font = -1;
    double pointSize = 12;
    int unicodeSkip = 1;
    // Index into the reader's fields while inside a field group, else -1.
    int field = -1;
    // Set by \fldrslt and inherited by groups nested in the result, so differently formatted
    // pieces of one link keep the same target.
    std::optional<std::string> link;
};

std::string lowercased(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The target of a HYPERLINK field instruction: its first argument (quoted or not), or "#anchor" for a \l switch.
std::optional<std::string> hyperlinkTarget(std::string_view instruction)
{
    // A quoted run becomes one word without its quotes and may hold spaces. HYPERLINK "a b" \l "c"
    // splits into HYPERLINK, a b, \l and c, which gives the target a b#c.
    std::vector<std::string> words;
    for (std::size_t pos = 0; pos < instruction.size();) {
        char c = instruction[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pos;
        } else if (c == '"') {
            std::size_t end = instruction.find('"', pos + 1);
            // An unclosed quote takes the rest of the instruction; pos then ends up one past the
            // size, which still stops the loop.
            if (end == std::string_view::npos)
                end = instruction.size();
            words.emplace_back(instruction.substr(pos + 1, end - pos - 1));
            pos = end + 1;
        } else {
            std::size_t end = instruction.find_first_of(" \t\r\n\"", pos);
            if (end == std::string_view::npos)
                end = instruction.size();
            words.emplace_back(instruction.substr(pos, end - pos));
            pos = end;
        }
    }
    if (words.empty() || lowercased(words[0]) != "hyperlink")
        return std::nullopt;
    std::string target;
    std::string anchor;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i].size() == 2 && words[i][0] == '\\') {
            // Switches with an argument: \l anchor, \o tip, \t frame.
            char option = static_cast<char>(std::tolower(static_cast<unsigned char>(words[i][1])));
            if ((option == 'l' || option == 'o' || option == 't') && i + 1 < words.size()) {
                if (option == 'l')
                    anchor = words[i + 1];
                // Steps over the argument of \o and \t as well, so that a tip or frame name is not
                // taken for the target.
                ++i;
            }
        } else if (target.empty()) {
            target = words[i];
        }
    }
    // With an anchor alone the target is empty so far, and the result is just "#anchor".
    if (!anchor.empty())
        target += "#" + anchor;
    if (target.empty())
        return std::nullopt;
    return target;
}

// The code page of a font's character set (\fcharset); empty for the document's own code page (ANSI, default)
// and for the symbol set, whose bytes stay in the document's code page.
std::string_view codePageOfCharacterSet(int characterSet)
{
    switch (characterSet) {
    case 77: return "macintosh";
    case 128: return "windows-932";
    case 129: return "windows-949";
    case 134: return "windows-936";
    case 136: return "windows-950";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 163: return "windows-1258";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 222: return "windows-874";
    case 238: return "windows-1250";
    default: return {};
    }
}

// Single use: read() moves the result out. The reader only views the input, so the bytes must
// outlive it.
class Reader {
public:
    explicit Reader(std::string_view rtf)
        : rtf_(rtf)
    {
    }

    // Returns nullopt when the header is missing or groups nest too deeply. Input that stops
    // before the closing brace still yields the text read so far.
    std::optional<AttributedText> read()
    {
        std::size_t start = rtf_.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos || rtf_.compare(start, 5, "{\\rtf") != 0)
            return std::nullopt;
        pos_ = start;
        groups_.reserve(16);
        while (pos_ < rtf_.size()) {
            char c = rtf_[pos_];
            if (c == '{') {
                flushBytes();
                ++pos_;
                if (groups_.size() >= maximumGroupDepth)
                    return std::nullopt;
                groups_.push_back(groups_.empty() ? GroupState() : groups_.back());
                // A pending \* or fallback count belongs to the group it was read in and must not
                // affect the one being opened.
                ignorable_ = false;
                fallbackToSkip_ = 0;
            } else if (c == '}') {
                // Must run before endGroup() pops the state, or the last text of the group would
                // take the formatting of the enclosing one.
                flushBytes();
                ++pos_;
                if (groups_.empty())
                    break;
                fallbackToSkip_ = 0;
                endGroup();
                if (groups_.empty())
                    break; // the document's closing brace
            } else if (c == '\\') {
                controlSequence();
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks only wrap the source and are not text; \par, its relatives or an
                // escaped line break produce a newline.
                ++pos_;
            } else {
                ++pos_;
                if (groups_.empty())
                    continue;
                if (skipFallback())
                    continue;
                bytes_ += c;
            }
        }
        // Nonempty only when the input ended without its closing brace, since both braces and
        // control words flush.
        flushBytes();
        return std::move(text_);
    }

private:
    // Needs at least one open group.
    GroupState& state() { return groups_.back(); }

    void endGroup()
    {
        // Closing a font's own group or the whole table ends a name that has no semicolon. Nested
        // font groups qualify because they inherit the fontTable destination.
        GroupState closing = groups_.back();
        groups_.pop_back();
        if (closing.destination == Destination::fontTable && !fontName_.empty())
            finishFontName();
    }

    // Fallback characters after a \u escape are dropped, counting each byte, escape or control word as one.
    bool skipFallback()
    {
        if (fallbackToSkip_ == 0)
            return false;
        --fallbackToSkip_;
        return true;
    }

    // Reads what follows a backslash. A non-letter is a one-character symbol; otherwise letters
    // form the word, followed by an optional signed number and one optional space. From "\fs24 Hi"
    // come the word fs, the parameter 24 and the text "Hi".
    void controlSequence()
    {
        std::size_t start = ++pos_;
        if (pos_ >= rtf_.size())
            return;
        char c = rtf_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        // Text before a control word takes the formatting it had.
        flushBytes();
        while (pos_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[pos_])))
            ++pos_;
        std::string_view word = rtf_.substr(start, pos_ - start);
        std::optional<int> parameter;
        std::size_t numberStart = pos_;
        if (pos_ < rtf_.size() && (rtf_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(rtf_[pos_])))) {
            ++pos_;
            while (pos_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[pos_])))
                ++pos_;
            // Parsing into a wider type and clamping turns 9999999999 into INT32_MAX. A number too
            // large even for long long, or a lone minus sign, is consumed but leaves the word
            // without a parameter.
            long long value = 0;
            auto [end, error] = std::from_chars(rtf_.data() + numberStart, rtf_.data() + pos_, value);
            if (error == std::errc() && end == rtf_.data() + pos_)
                parameter = static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
        }
        // Only one space belongs to the control word as its delimiter; a second one is text.
        if (pos_ < rtf_.size() && rtf_[pos_] == ' ')
            ++pos_;
        if (groups_.empty())
            return;
        controlWord(word, parameter);
    }

    // Expects pos_ to be just past c already.
    void controlSymbol(char c)
    {
        if (groups_.empty())
            return;
        switch (c) {
        case '\'': {
            if (pos_ + 2 > rtf_.size())
                return;
            // The byte is collected rather than decoded at once, because a double-byte character
            // can span two escapes. In windows-1252, \'e9 adds 0xE9 and later decodes to é.
            unsigned value = 0;
            auto [end, error] = std::from_chars(rtf_.data() + pos_, rtf_.data() + pos_ + 2, value, 16);
            // from_chars may stop after one digit, so the end position is checked to make sure
            // that both characters were hex.
            bool valid = error == std::errc() && end == rtf_.data() + pos_ + 2;
            pos_ += 2;
            // A malformed escape is passed over without using up a fallback count, because
            // skipFallback() is not reached.
            if (!valid || skipFallback())
                return;
            bytes_ += static_cast<char>(value);
            return;
        }
        case '*':
            // Takes effect at the next control word, which skips its group if it is not one of the
            // destinations handled here.
            ignorable_ = true;
            return;
        case '\\':
        case '{':
        case '}':
            if (!skipFallback())
                bytes_ += c;
            return;
        case '\r':
        case '\n':
            emit(u"\n");
            return;
        case '~':
            emit(u"\u00A0");
            return;
        case '_':
            emit(u"\u2011");
            return;
        default:
            return; // \- (optional hyphen), \: (index entry) and unknown symbols add nothing
        }
    }

    // The order of the tests matters: binary data first, then skipped groups, fallback items,
    // words that stand for text, destinations and finally formatting. Changes go to the top state
    // only, so they end with the group.
    void controlWord(std::string_view word, std::optional<int> parameter)
    {
        // Cleared before the early returns below, so that \* reaches only the first control word
        // after it.
        bool ignorable = std::exchange(ignorable_, false);
        // These words act as text, so they follow the current destination like other characters,
        // even into a font name or field instruction.
        static const std::unordered_map<std::string_view, std::u16string_view> symbols {
            { "par", u"\n" }, { "sect", u"\n" }, { "row", u"\n" }, { "line", u"\u2028" }, { "tab", u"\t" }, { "cell", u"\t" },
            { "emdash", u"\u2014" }, { "endash", u"\u2013" }, { "bullet", u"\u2022" }, { "lquote", u"\u2018" },
            { "rquote", u"\u2019" }, { "ldblquote", u"\u201C" }, { "rdblquote", u"\u201D" }, { "emspace", u"\u2003" },
            { "enspace", u"\u2002" }, { "qmspace", u"\u2005" }, { "zwj", u"\u200D" }, { "zwnj", u"\u200C" },
        };
        // Destinations whose contents are not body text. Their groups are dropped until the
        // closing brace.
        static const std::unordered_set<std::string_view> skipped {
            "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
            "footerr", "footerf", "footnote", "annotation", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
            "themedata", "colorschememapping", "latentstyles", "datastore", "mmathPr", "fldtype", "bkmkstart", "bkmkend", "nonshppict",
            "shp", "shpinst", "expandedcolortbl", "revtbl", "pgdsctbl", "filetbl", "userprops", "docvar", "template", "atnid", "atnauthor",
        };
        if (word == "bin") {
            // Raw binary data follows, in skipped groups too; it never is text.
            std::size_t length = parameter && *parameter > 0 ? static_cast<std::size_t>(*parameter) : 0;
            // The raw bytes may contain braces or backslashes, which would upset the group nesting
            // if they were parsed. A length beyond the input stops at its end.
            pos_ = std::min(rtf_.size(), pos_ + length);
            return;
        }
        GroupState& current = state();
        // No word below is looked at in a skipped group, so nothing can switch its destination
        // back before it closes.
        if (current.destination == Destination::skip)
            return;
        if (skipFallback())
            return;
        if (auto symbol = symbols.find(word); symbol != symbols.end()) {
            emit(symbol->second);
            return;
        }
        if (word == "fonttbl") {
            current.destination = Destination::fontTable;
        } else if (word == "field") {
            // The state keeps an index, not a pointer, because the vector may move its strings as
            // it grows. A nested field gets its own entry, and the outer index returns when the
            // inner group closes.
            fields_.emplace_back();
            current.field = static_cast<int>(fields_.size() - 1);
        } else if (word == "fldinst") {
            // Outside a field there is no entry to collect the instruction in, so it is skipped.
            current.destination = current.field >= 0 ? Destination::fieldInstruction : Destination::skip;
        } else if (word == "fldrslt") {
            current.destination = Destination::text;
            // Relies on the instruction having been read already. A field that is not a hyperlink
            // sets no link, and also clears one inherited from an enclosing field.
            if (current.field >= 0)
                current.link = hyperlinkTarget(fields_[static_cast<std::size_t>(current.field)]);
        } else if (skipped.contains(word) || ignorable) {
            // Tested after the field words, so an instruction group marked with \* is still read.
            current.destination = Destination::skip;
        } else if (word == "ansicpg" && parameter) {
            // \ansicpg1251 gives "windows-1251", which applies to bytes whose font has no code
            // page of its own.
            encoding_ = "windows-" + std::to_string(*parameter);
        } else if (word == "mac") {
            encoding_ = "macintosh";
        } else if (word == "pc") {
            encoding_ = "ibm-437";
        } else if (word == "pca") {
            encoding_ = "ibm-850";
        } else if (word == "u" && parameter) {
            // The parameter is a signed 16-bit number, so values above 32767 arrive negative:
            // -3913 + 65536 = 61623, or 0xF0B7.
            int value = *parameter < 0 ? *parameter + 65536 : *parameter;
            char16_t unit = static_cast<char16_t>(value & 0xFFFF);
            emit(std::u16string_view(&unit, 1));
            // Set after the emit so that the count covers only what follows the escape.
            fallbackToSkip_ = static_cast<std::size_t>(std::max(0, current.unicodeSkip));
        } else if (word == "uc") {
            current.unicodeSkip = parameter ? std::clamp(*parameter, 0, 16) : 1;
        } else if (word == "b") {
            current.bold = !parameter || *parameter != 0;
        } else if (word == "i") {
            current.italic = !parameter || *parameter != 0;
        } else if (word == "ul") {
            current.underline = !parameter || *parameter != 0 ? 1 : 0;
        } else if (word == "ulnone") {
            current.underline = 0;
        } else if (word == "uldb") {
            current.underline = 9;
        } else if (word.starts_with("ul") && word.size() > 2 && word != "ulc") {
            current.underline = !parameter || *parameter != 0 ? 1 : 0;
        } else if (word == "plain") {
            current.bold = current.italic = false;
            current.underline = 0;
            current.font = defaultFont_;
            current.pointSize = 12;
        } else if (word == "f" && parameter) {
            // Inside the font table \f starts the definition of a font; elsewhere it selects one.
            if (current.destination == Destination::fontTable) {
                flushBytes();
                fontNumber_ = *parameter;
                fontName_.clear();
            } else {
                current.font = *parameter;
            }
        } else if (word == "fcharset" && parameter && current.destination == Destination::fontTable) {
            // Stored before the name's bytes are decoded, so the name itself is read in this code
            // page too. A negative fontNumber_ means there is no font to attach it to.
            if (std::string_view codePage = codePageOfCharacterSet(*parameter); !codePage.empty() && fontNumber_ >= 0)
                fontCodePages_.insert_or_assign(fontNumber_, std::string(codePage));
        } else if (word == "deff" && parameter) {
            defaultFont_ = *parameter;
            // Groups opened later inherit the default from here, while \plain gets it from
            // defaultFont_.
            current.font = *parameter;
        } else if (word == "fs" && parameter && *parameter > 0) {
            // \fs counts half points, so \fs25 is 12.5 points. Zero and negative sizes are
            // ignored.
            current.pointSize = *parameter / 2.0;
        }
    }

    // Decodes the pending bytes in one piece. Call it while the state they were read under is
    // still on top of the stack.
    void flushBytes()
    {
        if (bytes_.empty())
            return;
        // Emptied before emit() is called, since emit() flushes when bytes are pending and the two
        // would otherwise call each other without end.
        std::string bytes = std::move(bytes_);
        bytes_.clear();
        // Bytes are in the code page of the font they are written in (in the font table: the font being named).
        const std::string* encoding = &encoding_;
        if (!groups_.empty()) {
            // A font declared with \fcharset204 is decoded as windows-1251 even in a windows-1252
            // document.
            int font = state().destination == Destination::fontTable ? fontNumber_ : state().font;
            if (auto codePage = fontCodePages_.find(font); codePage != fontCodePages_.end())
                encoding = &codePage->second;
        }
        // If the chosen code page gives no result, windows-1252 is tried; if that gives none
        // either, the bytes are dropped.
        std::optional<std::u16string> text = decodeTextLeniently(bytes, encoding->c_str());
        if (!text)
            text = decodeTextLeniently(bytes, "windows-1252");
        if (text)
            emit(*text);
    }

    // Sends decoded text where the current destination wants it. Formatting is read from the top
    // state at this moment, which is why callers flush before changing it.
    void emit(std::u16string_view text)
    {
        if (groups_.empty())
            return;
        // Bytes read earlier must come out first to keep the text in order. The nested call finds
        // bytes_ empty, so it goes no deeper.
        if (!bytes_.empty())
            flushBytes();
        GroupState& current = state();
        switch (current.destination) {
        case Destination::skip:
            return;
        case Destination::fieldInstruction:
            // Appends, because an instruction can arrive in several pieces and from groups nested
            // in it.
            if (current.field >= 0)
                fields_[static_cast<std::size_t>(current.field)] += utf8FromUTF16(text);
            return;
        case Destination::fontTable:
            fontName_ += text;
            finishFontNameIfTerminated();
            return;
        case Destination::text:
            break;
        }
        AttributedText::Attributes attributes;
        // A number that is missing from the font table leaves the name empty; size and traits
        // still apply.
        auto name = fonts_.find(current.font);
        attributes.font = AttributedText::Font { name != fonts_.end() ? name->second : std::string(), current.pointSize,
            (current.bold ? AttributedText::boldTrait : 0u) | (current.italic ? AttributedText::italicTrait : 0u) };
        if (current.underline != 0)
            attributes.underlineStyle = current.underline;
        if (current.link)
            attributes.link = AttributedText::Link(*current.link);
        text_.append(text, attributes);
    }

    // Runs after each piece, because a name may be split by escapes before its semicolon arrives.
    void finishFontNameIfTerminated()
    {
        if (fontName_.find(u';') != std::u16string::npos)
            finishFontName();
    }

    void finishFontName()
    {
        // Without a semicolon, find() returns npos and the whole collected text is the name.
        std::u16string name = fontName_.substr(0, fontName_.find(u';'));
        std::string text = utf8FromUTF16(name);
        std::size_t first = text.find_first_not_of(' ');
        // The first name for a number wins, and blank names are not stored. " Arial " has first 1
        // and last 5, so 5 characters are kept.
        if (first != std::string::npos && fontNumber_ >= 0 && !fonts_.contains(fontNumber_))
            fonts_.emplace(fontNumber_, text.substr(first, text.find_last_not_of(' ') - first + 1));
        // Cleared even when nothing was stored, so that leftovers do not run into the next font's
        // name.
        fontName_.clear();
    }

    std::string_view rtf_;
    std::size_t pos_ = 0;
    std::vector<GroupState> groups_;
    bool ignorable_ = false;
    std::size_t fallbackToSkip_ = 0;
    // Text bytes read but not yet decoded.
    std::string bytes_;
    std::string encoding_ = "windows-1252";
    std::map<int, std::string> fonts_;
    std::map<int, std::string> fontCodePages_;
    // The font being defined in the font table, or -1 before the first \f there.
    int fontNumber_ = -1;
    int defaultFont_ = -1;
    std::u16string fontName_;
    // One UTF-8 instruction per \field. Entries are not removed while reading, so the indexes in
    // the group states stay valid.
    std::vector<std::string> fields_;
    AttributedText text_;
};

// Makes no copy; the result is valid only as long as the bytes are.
std::string_view view(const Data& bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}

std::optional<AttributedText> RTFReader::readRTF(const Data& bytes)
{
    return Reader(view(bytes)).read();
}

std::optional<AttributedText> RTFReader::readRTFD(const Data& bytes)
{
    std::string_view flat = view(bytes);
    // The RTF stream sits somewhere inside the flat file, so the first header is searched for
    // instead of being expected at the start. Data after the document's closing brace is not read.
    std::size_t start = flat.find("{\\rtf");
    if (start == std::string_view::npos)
        return std::nullopt;
    return Reader(flat.substr(start)).read();
}

}
