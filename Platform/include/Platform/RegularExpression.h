#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>
#include <string>
#include <string_view>

namespace Platform {

/// A compiled regular expression in ICU pattern syntax, standing for the platform's regular expressions.
/// Immutable once made; one instance may search on many threads at once.
class RegularExpression {
public:
    /// Thrown for a pattern that does not compile, with ICU's reason.
    class InvalidPattern : public std::invalid_argument {
    public:
        using std::invalid_argument::invalid_argument;
    };
    /// Thrown when the engine gives up on a search (its backtracking stack exhausted, say).
    class SearchFailed : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    /// Thrown when a search outruns its time limit.
    class TimeLimitExceeded : public SearchFailed {
    public:
        using SearchFailed::SearchFailed;
    };

    /// Compiles `pattern` (UTF-8) with no options. Throws InvalidPattern.
    explicit RegularExpression(std::string_view pattern);
    ~RegularExpression();
    RegularExpression(const RegularExpression&) = delete;
    RegularExpression& operator=(const RegularExpression&) = delete;

    const std::string& pattern() const { return pattern_; }

    /// True when the expression matches anywhere in `text` (a search, not an anchored match).
    /// `timeLimit` counts the match engine's steps, each about a millisecond; 0 means no limit.
    /// Throws TimeLimitExceeded when the search takes longer, SearchFailed when the engine gives up.
    bool containsMatch(std::string_view text, int timeLimit = 0) const;

    /// One match: the whole matched text first, then each capture group; a group that took no part in the
    /// match is absent.
    struct Match {
        std::vector<std::optional<std::string>> groups;
    };
    /// Every match in `text`, left to right and without overlap (an empty match moves the search on by one
    /// character). Throws as containsMatch.
    std::vector<Match> matches(std::string_view text, int timeLimit = 0) const;

    /// `text` with every match (as `matches` finds them) replaced by `replacement`, taken literally ("$" and
    /// "\\" have no meaning in it). Throws as containsMatch.
    std::string replacingMatches(std::string_view text, std::string_view replacement, int timeLimit = 0) const;

private:
    struct Implementation;
    std::string pattern_;
    std::unique_ptr<Implementation> implementation_;
};

}
