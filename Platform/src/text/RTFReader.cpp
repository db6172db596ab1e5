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

constexpr std::size_t maximumGroupDepth = 512;

enum class Destination { text, skip, fontTable, fieldInstruction };

struct GroupState {
    Destination destination = Destination::text;
    bool bold = false;
    bool italic = false;
    std::int64_t underline = 0;
    int font = -1;
    double pointSize = 12;
    int unicodeSkip = 1;
    // Index into the reader's fields while inside a field group, else -1.
    int field = -1;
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
    std::vector<std::string> words;
    for (std::size_t pos = 0; pos < instruction.size();) {
        char c = instruction[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pos;
        } else if (c == '"') {
            std::size_t end = instruction.find('"', pos + 1);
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
                ++i;
            }
        } else if (target.empty()) {
            target = words[i];
        }
    }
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

class Reader {
public:
    explicit Reader(std::string_view rtf)
        : m_rtf(rtf)
    {
    }

    std::optional<AttributedText> read()
    {
        std::size_t start = m_rtf.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos || m_rtf.compare(start, 5, "{\\rtf") != 0)
            return std::nullopt;
        m_pos = start;
        m_groups.reserve(16);
        while (m_pos < m_rtf.size()) {
            char c = m_rtf[m_pos];
            if (c == '{') {
                flushBytes();
                ++m_pos;
                if (m_groups.size() >= maximumGroupDepth)
                    return std::nullopt;
                m_groups.push_back(m_groups.empty() ? GroupState() : m_groups.back());
                m_ignorable = false;
                m_fallbackToSkip = 0;
            } else if (c == '}') {
                flushBytes();
                ++m_pos;
                if (m_groups.empty())
                    break;
                m_fallbackToSkip = 0;
                endGroup();
                if (m_groups.empty())
                    break; // the document's closing brace
            } else if (c == '\\') {
                controlSequence();
            } else if (c == '\r' || c == '\n') {
                ++m_pos;
            } else {
                ++m_pos;
                if (m_groups.empty())
                    continue;
                if (skipFallback())
                    continue;
                m_bytes += c;
            }
        }
        flushBytes();
        return std::move(m_text);
    }

private:
    GroupState& state() { return m_groups.back(); }

    void endGroup()
    {
        GroupState closing = m_groups.back();
        m_groups.pop_back();
        if (closing.destination == Destination::fontTable && !m_fontName.empty())
            finishFontName();
    }

    // Fallback characters after a \u escape are dropped, counting each byte, escape or control word as one.
    bool skipFallback()
    {
        if (m_fallbackToSkip == 0)
            return false;
        --m_fallbackToSkip;
        return true;
    }

    void controlSequence()
    {
        std::size_t start = ++m_pos;
        if (m_pos >= m_rtf.size())
            return;
        char c = m_rtf[m_pos];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        // Text before a control word takes the formatting it had.
        flushBytes();
        while (m_pos < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_pos])))
            ++m_pos;
        std::string_view word = m_rtf.substr(start, m_pos - start);
        std::optional<int> parameter;
        std::size_t numberStart = m_pos;
        if (m_pos < m_rtf.size() && (m_rtf[m_pos] == '-' || std::isdigit(static_cast<unsigned char>(m_rtf[m_pos])))) {
            ++m_pos;
            while (m_pos < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[m_pos])))
                ++m_pos;
            long long value = 0;
            auto [end, error] = std::from_chars(m_rtf.data() + numberStart, m_rtf.data() + m_pos, value);
            if (error == std::errc() && end == m_rtf.data() + m_pos)
                parameter = static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
        }
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ')
            ++m_pos;
        if (m_groups.empty())
            return;
        controlWord(word, parameter);
    }

    void controlSymbol(char c)
    {
        if (m_groups.empty())
            return;
        switch (c) {
        case '\'': {
            if (m_pos + 2 > m_rtf.size())
                return;
            unsigned value = 0;
            auto [end, error] = std::from_chars(m_rtf.data() + m_pos, m_rtf.data() + m_pos + 2, value, 16);
            bool valid = error == std::errc() && end == m_rtf.data() + m_pos + 2;
            m_pos += 2;
            if (!valid || skipFallback())
                return;
            m_bytes += static_cast<char>(value);
            return;
        }
        case '*':
            m_ignorable = true;
            return;
        case '\\':
        case '{':
        case '}':
            if (!skipFallback())
                m_bytes += c;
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

    void controlWord(std::string_view word, std::optional<int> parameter)
    {
        bool ignorable = std::exchange(m_ignorable, false);
        static const std::unordered_map<std::string_view, std::u16string_view> symbols {
            { "par", u"\n" }, { "sect", u"\n" }, { "row", u"\n" }, { "line", u"\u2028" }, { "tab", u"\t" }, { "cell", u"\t" },
            { "emdash", u"\u2014" }, { "endash", u"\u2013" }, { "bullet", u"\u2022" }, { "lquote", u"\u2018" },
            { "rquote", u"\u2019" }, { "ldblquote", u"\u201C" }, { "rdblquote", u"\u201D" }, { "emspace", u"\u2003" },
            { "enspace", u"\u2002" }, { "qmspace", u"\u2005" }, { "zwj", u"\u200D" }, { "zwnj", u"\u200C" },
        };
        static const std::unordered_set<std::string_view> skipped {
            "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
            "footerr", "footerf", "footnote", "annotation", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
            "themedata", "colorschememapping", "latentstyles", "datastore", "mmathPr", "fldtype", "bkmkstart", "bkmkend", "nonshppict",
            "shp", "shpinst", "expandedcolortbl", "revtbl", "pgdsctbl", "filetbl", "userprops", "docvar", "template", "atnid", "atnauthor",
        };
        if (word == "bin") {
            // Raw binary data follows, in skipped groups too; it never is text.
            std::size_t length = parameter && *parameter > 0 ? static_cast<std::size_t>(*parameter) : 0;
            m_pos = std::min(m_rtf.size(), m_pos + length);
            return;
        }
        GroupState& current = state();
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
            m_fields.emplace_back();
            current.field = static_cast<int>(m_fields.size() - 1);
        } else if (word == "fldinst") {
            current.destination = current.field >= 0 ? Destination::fieldInstruction : Destination::skip;
        } else if (word == "fldrslt") {
            current.destination = Destination::text;
            if (current.field >= 0)
                current.link = hyperlinkTarget(m_fields[static_cast<std::size_t>(current.field)]);
        } else if (skipped.contains(word) || ignorable) {
            current.destination = Destination::skip;
        } else if (word == "ansicpg" && parameter) {
            m_encoding = "windows-" + std::to_string(*parameter);
        } else if (word == "mac") {
            m_encoding = "macintosh";
        } else if (word == "pc") {
            m_encoding = "ibm-437";
        } else if (word == "pca") {
            m_encoding = "ibm-850";
        } else if (word == "u" && parameter) {
            int value = *parameter < 0 ? *parameter + 65536 : *parameter;
            char16_t unit = static_cast<char16_t>(value & 0xFFFF);
            emit(std::u16string_view(&unit, 1));
            m_fallbackToSkip = static_cast<std::size_t>(std::max(0, current.unicodeSkip));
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
            current.font = m_defaultFont;
            current.pointSize = 12;
        } else if (word == "f" && parameter) {
            if (current.destination == Destination::fontTable) {
                flushBytes();
                m_fontNumber = *parameter;
                m_fontName.clear();
            } else {
                current.font = *parameter;
            }
        } else if (word == "fcharset" && parameter && current.destination == Destination::fontTable) {
            if (std::string_view codePage = codePageOfCharacterSet(*parameter); !codePage.empty() && m_fontNumber >= 0)
                m_fontCodePages.insert_or_assign(m_fontNumber, std::string(codePage));
        } else if (word == "deff" && parameter) {
            m_defaultFont = *parameter;
            current.font = *parameter;
        } else if (word == "fs" && parameter && *parameter > 0) {
            current.pointSize = *parameter / 2.0;
        }
    }

    void flushBytes()
    {
        if (m_bytes.empty())
            return;
        std::string bytes = std::move(m_bytes);
        m_bytes.clear();
        // Bytes are in the code page of the font they are written in (in the font table: the font being named).
        const std::string* encoding = &m_encoding;
        if (!m_groups.empty()) {
            int font = state().destination == Destination::fontTable ? m_fontNumber : state().font;
            if (auto codePage = m_fontCodePages.find(font); codePage != m_fontCodePages.end())
                encoding = &codePage->second;
        }
        std::optional<std::u16string> text = decodeTextLeniently(bytes, encoding->c_str());
        if (!text)
            text = decodeTextLeniently(bytes, "windows-1252");
        if (text)
            emit(*text);
    }

    void emit(std::u16string_view text)
    {
        if (m_groups.empty())
            return;
        if (!m_bytes.empty())
            flushBytes();
        GroupState& current = state();
        switch (current.destination) {
        case Destination::skip:
            return;
        case Destination::fieldInstruction:
            if (current.field >= 0)
                m_fields[static_cast<std::size_t>(current.field)] += utf8FromUTF16(text);
            return;
        case Destination::fontTable:
            m_fontName += text;
            finishFontNameIfTerminated();
            return;
        case Destination::text:
            break;
        }
        AttributedText::Attributes attributes;
        auto name = m_fonts.find(current.font);
        attributes.font = AttributedText::Font { name != m_fonts.end() ? name->second : std::string(), current.pointSize,
            (current.bold ? AttributedText::boldTrait : 0u) | (current.italic ? AttributedText::italicTrait : 0u) };
        if (current.underline != 0)
            attributes.underlineStyle = current.underline;
        if (current.link)
            attributes.link = AttributedText::Link(*current.link);
        m_text.append(text, attributes);
    }

    void finishFontNameIfTerminated()
    {
        if (m_fontName.find(u';') != std::u16string::npos)
            finishFontName();
    }

    void finishFontName()
    {
        std::u16string name = m_fontName.substr(0, m_fontName.find(u';'));
        std::string text = utf8FromUTF16(name);
        std::size_t first = text.find_first_not_of(' ');
        if (first != std::string::npos && m_fontNumber >= 0 && !m_fonts.contains(m_fontNumber))
            m_fonts.emplace(m_fontNumber, text.substr(first, text.find_last_not_of(' ') - first + 1));
        m_fontName.clear();
    }

    std::string_view m_rtf;
    std::size_t m_pos = 0;
    std::vector<GroupState> m_groups;
    bool m_ignorable = false;
    std::size_t m_fallbackToSkip = 0;
    std::string m_bytes;
    std::string m_encoding = "windows-1252";
    std::map<int, std::string> m_fonts;
    std::map<int, std::string> m_fontCodePages;
    int m_fontNumber = -1;
    int m_defaultFont = -1;
    std::u16string m_fontName;
    std::vector<std::string> m_fields;
    AttributedText m_text;
};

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
    std::size_t start = flat.find("{\\rtf");
    if (start == std::string_view::npos)
        return std::nullopt;
    return Reader(flat.substr(start)).read();
}

}
