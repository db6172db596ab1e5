#pragma once

#include <Platform/URL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class ThreadPool;
}

// Rewrites page links inside Markdown (and the HTML written in it) when site folders move: every
// destination that points into a moved folder follows it. Texts are read as user-perceived characters;
// a line ends at LF, CR LF or a lone CR (copied as they are). Nothing here fails: what cannot be read is
// left unchanged.
namespace TNZelvoExtensions::MarkdownLinkRewriter {

/// One moved folder. Both paths are normalised on construction (normalizeFolderPath).
struct PathMapping {
    std::string oldPath;
    std::string newPath;

    PathMapping(std::string_view oldPath, std::string_view newPath);
    bool operator==(const PathMapping&) const = default;

    /// Blanks trimmed; trailing slashes removed (a lone "/" stays); a leading "/" added. Blank gives "".
    static std::string normalizeFolderPath(std::string_view path);
};

struct Result {
    std::string text;
    /// Destinations that changed; at least 1.
    std::int64_t replacementCount = 0;

    bool operator==(const Result&) const = default;
};

/// The text with every destination of inline links and images, reference definitions and quoted
/// href/src attributes rewritten by the mappings (longest old path first; absolute http(s) addresses only
/// on the site's host, in any letter case), fenced code and code spans untouched. Nothing when no
/// destination changed or no mapping is usable (empty or "/" old paths, old equal to new).
std::optional<Result> rewrite(std::string_view text, const std::vector<PathMapping>& mappings, const std::optional<Platform::URL>& siteBaseURL);

/// rewrite for every text, in parallel on the shared thread pool; one entry per text in input order.
/// Blocks until all are done. Called from a worker of that pool it rewrites in order on the calling
/// thread instead, since waiting there could starve the pool.
std::vector<std::optional<Result>> rewriteAll(const std::vector<std::string>& texts, const std::vector<PathMapping>& mappings, const std::optional<Platform::URL>& siteBaseURL);
/// As above on the given pool.
std::vector<std::optional<Result>> rewriteAll(const std::vector<std::string>& texts, const std::vector<PathMapping>& mappings, const std::optional<Platform::URL>& siteBaseURL, Platform::ThreadPool& pool);

/// One destination rewritten, or returned exactly as given when nothing applies.
std::string rewriteDestination(std::string_view destination, const std::vector<PathMapping>& mappings, const std::optional<Platform::URL>& siteBaseURL);

}

// The host's rules for when and what to rewrite.
namespace TNZelvoExtensions::CMSLinkRewriteEligibility {

/// The folder segment a page adds to the paths below it: "" for an index page or a page that contributes
/// no folder; else the folder name trimmed of blanks (not line breaks), or the safe file name of the title
/// when that is empty.
std::string ownFolderSegment(bool contributesFolder, bool isIndexPage, std::string_view foldername, std::string_view title);
/// A rewrite may be offered after making a folder from a selection only once the title is committed.
bool mayOfferAfterNewFolderFromSelection(bool titleCommitted);

}
