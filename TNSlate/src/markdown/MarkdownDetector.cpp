#include "TNSlate/MarkdownDetector.h"

#include "markdown/MarkdownText.h"
#include "text/Characters.h"

#include <Platform/RegularExpression.h>

#include <array>

namespace TNSlate {

namespace {

// The tests that may match anywhere in a line are scanned by hand in one pass: as backtracking regular
// expressions ("\[[^\]]+\]\([^)]+\)" and the like) they take time quadratic in the line's length, and pasted
// text can hold very long lines. Bytes stand for code points here: the ASCII characters tested never occur
// inside the encoding of another character.

// "\[[^\]]+\]\([^)]+\)": a "]" right before "(", with a "[" before it that leaves at least one character and
// no "]" between, and after the "(" at least one character that is not ")" followed later by a ")".
bool containsLinkSpan(std::string_view line)
{
    const std::size_t lastParenthesis = line.rfind(')');
    if (lastParenthesis == std::string_view::npos)
        return false;
    std::size_t openBracket = std::string_view::npos; // the first "[" since the last "]"
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '[') {
            if (openBracket == std::string_view::npos)
                openBracket = i;
        } else if (line[i] == ']') {
            bool textBefore = openBracket != std::string_view::npos && openBracket + 1 < i;
            if (textBefore && i + 2 < line.size() && line[i + 1] == '(' && line[i + 2] != ')' && lastParenthesis > i + 2)
                return true;
            openBracket = std::string_view::npos;
        }
    }
    return false;
}

// At least `count` delimiters, then one or more characters that are neither the delimiter nor a line feed, then
// at least `count` delimiters again: "\*\*[^*\n]+\*\*" for two asterisks, "`[^`\n]+`" for one backtick.
bool containsDelimitedSpan(std::string_view line, char delimiter, std::size_t count)
{
    std::size_t before = 0; // delimiters right before the current stretch of other characters
    std::size_t stretch = 0;
    bool lineFeed = false;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] != delimiter) {
            lineFeed = lineFeed || line[i] == '\n';
            ++stretch;
            ++i;
            continue;
        }
        std::size_t run = 0;
        for (; i < line.size() && line[i] == delimiter; ++i)
            ++run;
        if (before >= count && stretch > 0 && !lineFeed && run >= count)
            return true;
        before = run;
        stretch = 0;
        lineFeed = false;
    }
    return false;
}

class LinePatterns {
public:
    // Anchored at the start of the line, so a search tries one position and takes linear time.
    bool matchesAtStart(std::string_view line) const
    {
        for (const Platform::RegularExpression& pattern : anchored_) {
            try {
                if (pattern.containsMatch(line))
                    return true;
            } catch (const Platform::RegularExpression::SearchFailed&) {
                // An engine that gives up has found no match.
            }
        }
        return false;
    }

private:
    std::array<Platform::RegularExpression, 3> anchored_ {
        Platform::RegularExpression(R"(^#{1,6}\s)"), // a heading
        Platform::RegularExpression(R"(^\s*([-*+]|\d+\.)\s+\S)"), // a list item
        Platform::RegularExpression(R"(^>\s)"), // a quote
    };
};

bool lineLooksLikeMarkdown(std::string_view line)
{
    // Compiled once; a compiled expression may search on many threads at once.
    static const LinePatterns patterns;
    return patterns.matchesAtStart(line)
        || Characters::hasWholeAt(line, "```", 0) // a fence
        || containsLinkSpan(line) // a link anywhere
        || containsDelimitedSpan(line, '*', 2) // bold anywhere
        || containsDelimitedSpan(line, '`', 1); // a code span anywhere
}

}

bool MarkdownDetector::looksLikeMarkdown(std::string_view text)
{
    const std::string valid = Characters::isValidUTF8(text) ? std::string(text) : Characters::repairUTF8(text);
    for (std::string_view line : Markdown::splitLines(valid)) {
        if (lineLooksLikeMarkdown(line))
            return true;
    }
    return false;
}

}
