/*
 * Runs ICU regular expressions over UTF-8 text. The constructor compiles the pattern once; each
 * search converts its input to UTF-16 and uses a matcher of its own. ICU reports errors through a
 * status code, which is turned into exceptions. The timeout code is tested before the general
 * failure check because it counts as a failure as well.
 */
#include "Platform/RegularExpression.h"

#include <climits>
#include <unicode/regex.h>

namespace Platform {

namespace {

icu::UnicodeString unicode(std::string_view text)
{
    // ICU lengths are int32_t, so a longer text would be cut or turned negative by the cast.
    if (text.size() > INT32_MAX)
        throw std::length_error("text too long for the regular expression engine");
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

}

struct RegularExpression::Implementation {
    std::unique_ptr<icu::RegexPattern> pattern;
};

RegularExpression::RegularExpression(std::string_view pattern)
    : pattern_(pattern)
    , implementation_(std::make_unique<Implementation>())
{
    UParseError where {};
    UErrorCode status = U_ZERO_ERROR;
    // The smart pointer takes ownership before the status is checked, so a failed compile leaks
    // nothing. No flags are set; options such as (?i) go into the pattern itself.
    implementation_->pattern.reset(icu::RegexPattern::compile(unicode(pattern), 0, where, status));
    if (U_FAILURE(status) || !implementation_->pattern)
        throw InvalidPattern("invalid regular expression /" + pattern_ + "/: " + u_errorName(status) + " at offset "
            + std::to_string(where.offset));
}

RegularExpression::~RegularExpression() = default;

// Finds a match anywhere in the text, not just one spanning all of it. A timeLimit of zero or less
// means no limit; ICU counts the limit in steps of its match engine, each roughly a millisecond.
bool RegularExpression::containsMatch(std::string_view text, int timeLimit) const
{
    icu::UnicodeString input = unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    // A compiled pattern is shared read-only; each search gets its own matcher.
    std::unique_ptr<icu::RegexMatcher> matcher(implementation_->pattern->matcher(input, status));
    if (U_SUCCESS(status) && timeLimit > 0)
        matcher->setTimeLimit(timeLimit, status);
    if (U_FAILURE(status))
        throw SearchFailed(std::string("cannot search with /") + pattern_ + "/: " + u_errorName(status));
    bool found = matcher->find(0, status);
    if (status == U_REGEX_TIME_OUT)
        throw TimeLimitExceeded("search with /" + pattern_ + "/ exceeded its time limit");
    if (U_FAILURE(status))
        throw SearchFailed("search with /" + pattern_ + "/ failed: " + u_errorName(status));
    return found;
}

std::vector<RegularExpression::Match> RegularExpression::matches(std::string_view text, int timeLimit) const
{
    icu::UnicodeString input = unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to input without copying it, so input must stay alive and unchanged while
    // the matcher is used.
    std::unique_ptr<icu::RegexMatcher> matcher(implementation_->pattern->matcher(input, status));
    if (U_SUCCESS(status) && timeLimit > 0)
        matcher->setTimeLimit(timeLimit, status);
    if (U_FAILURE(status))
        throw SearchFailed(std::string("cannot search with /") + pattern_ + "/: " + u_errorName(status));
    std::vector<Match> result;
    // After an empty match ICU moves forward by itself, so the loop ends. An error also ends it,
    // and the checks below then throw away the partial result.
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match match;
        int32_t groups = matcher->groupCount();
        for (int32_t group = 0; group <= groups; ++group) {
            int32_t start = matcher->start(group, status);
            // A group that took no part in the match starts at -1. It still gets an entry so that
            // indexes stay equal to group numbers: (a)|(b) on "b" gives "b", an empty entry and
            // "b".
            if (U_FAILURE(status) || start < 0) {
                match.groups.emplace_back();
                continue;
            }
            std::string piece;
            matcher->group(group, status).toUTF8String(piece);
            match.groups.emplace_back(std::move(piece));
        }
        result.push_back(std::move(match));
    }
    if (status == U_REGEX_TIME_OUT)
        throw TimeLimitExceeded("search with /" + pattern_ + "/ exceeded its time limit");
    if (U_FAILURE(status))
        throw SearchFailed("search with /" + pattern_ + "/ failed: " + u_errorName(status));
    return result;
}

// The replacement is inserted literally, so "$1" stays "$1" and does not refer to a group.
std::string RegularExpression::replacingMatches(std::string_view text, std::string_view replacement, int timeLimit) const
{
    icu::UnicodeString input = unicode(text);
    icu::UnicodeString literal = unicode(replacement);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(implementation_->pattern->matcher(input, status));
    if (U_SUCCESS(status) && timeLimit > 0)
        matcher->setTimeLimit(timeLimit, status);
    if (U_FAILURE(status))
        throw SearchFailed(std::string("cannot search with /") + pattern_ + "/: " + u_errorName(status));
    icu::UnicodeString output;
    // End of the last match in UTF-16 units. Replacing \d by # in "a1b2" appends "a", "#", "b" and
    // "#", with copied going from 0 to 2 to 4.
    int32_t copied = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        int32_t start = matcher->start(status);
        int32_t end = matcher->end(status);
        if (U_FAILURE(status))
            break;
        output.append(input, copied, start - copied);
        output.append(literal);
        copied = end;
    }
    if (status == U_REGEX_TIME_OUT)
        throw TimeLimitExceeded("search with /" + pattern_ + "/ exceeded its time limit");
    if (U_FAILURE(status))
        throw SearchFailed("search with /" + pattern_ + "/ failed: " + u_errorName(status));
    // Adds the text after the last match, or the whole input when nothing matched.
    output.append(input, copied, input.length() - copied);
    std::string result;
    output.toUTF8String(result);
    return result;
}

}
