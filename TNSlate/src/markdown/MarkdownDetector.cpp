#include "TNSlate/MarkdownDetector.h"

#include "markdown/MarkdownText.h"
#include "text/Characters.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

#include <array>
#include <memory>

namespace TNSlate {

namespace {

class LinePatterns {
public:
    LinePatterns()
    {
        static constexpr std::array<const char*, 6> sources {
            R"(^#{1,6}\s)", // a heading
            R"(^\s*([-*+]|\d+\.)\s+\S)", // a list item
            R"(^>\s)", // a quote
            R"(\[[^\]]+\]\([^)]+\))", // a link anywhere
            R"(\*\*[^*\n]+\*\*)", // bold anywhere
            R"(`[^`\n]+`)", // a code span anywhere
        };
        for (std::size_t i = 0; i < sources.size(); ++i) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError error;
            m_patterns[i].reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(sources[i]), 0, error, status));
            if (U_FAILURE(status))
                m_patterns[i].reset();
        }
    }

    // The fence test sits between the quote and the link pattern; the order only decides which test answers
    // first, not the answer.
    bool matches(std::string_view line) const
    {
        if (Markdown::Graphemes(line).startsWith(0, "```"))
            return true;
        UErrorCode status = U_ZERO_ERROR;
        UText* text = utext_openUTF8(nullptr, line.data(), static_cast<int64_t>(line.size()), &status);
        if (U_FAILURE(status))
            return false;
        bool found = false;
        for (const auto& pattern : m_patterns) {
            if (!pattern)
                continue;
            status = U_ZERO_ERROR;
            std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
            if (U_FAILURE(status))
                continue;
            matcher->reset(text);
            if (matcher->find(status) && U_SUCCESS(status)) {
                found = true;
                break;
            }
        }
        utext_close(text);
        return found;
    }

private:
    std::array<std::unique_ptr<icu::RegexPattern>, 6> m_patterns;
};

}

bool MarkdownDetector::looksLikeMarkdown(std::string_view text)
{
    // Compiled once; a RegexPattern is safe to share between threads, each call makes its own matchers.
    static const LinePatterns patterns;
    const std::string valid = Characters::isValidUTF8(text) ? std::string(text) : Characters::repairUTF8(text);
    for (std::string_view line : Markdown::splitLines(valid)) {
        if (patterns.matches(line))
            return true;
    }
    return false;
}

}
