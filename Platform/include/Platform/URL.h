#pragma once

#include <compare>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

/// One name=value pair of a URL's query, percent-decoded. A name without "=" has no value.
struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const URLQueryItem&) const = default;
};

/// An absolute URL: a file URL ("file:///path"), a web URL with an authority ("https://host/path?query#f")
/// or an opaque one ("mailto:a@b.c"). A value type; the path is kept percent-encoded so that no
/// operation loses an encoded slash, and decoded where it is read as text.
///
/// Path rules follow the usual file URL conventions: a path that ends in "/" names a directory
/// (`hasDirectoryPath`); `path()` drops that trailing slash (except for the root "/").
class URL {
public:
    /// How a file path or an appended component decides whether it names a directory.
    enum class DirectoryHint {
        inferFromPath,   ///< a directory when the text ends in "/"
        isDirectory,
        notDirectory,
        checkFileSystem, ///< a directory when a folder exists there now (links followed)
    };

    /// The empty URL: no scheme, no path; `isEmpty()` holds. Parsing never yields it.
    URL() = default;

    /// A file URL for a file-system path; a relative path is taken against the current directory and
    /// repeated slashes are collapsed. Dots ("." and "..") are kept: `standardized()` removes them.
    static URL fileURL(std::string_view path, DirectoryHint hint = DirectoryHint::inferFromPath);
    static URL fileURL(const std::filesystem::path& path, DirectoryHint hint = DirectoryHint::inferFromPath);
    // Text converts to both of the above: these choose the text reading.
    static URL fileURL(const char* path, DirectoryHint hint = DirectoryHint::inferFromPath) { return fileURL(std::string_view(path), hint); }
    static URL fileURL(const std::string& path, DirectoryHint hint = DirectoryHint::inferFromPath) { return fileURL(std::string_view(path), hint); }

    /// Parses an absolute URL text; web and file URLs go through libcurl's URL parser. Absent when the
    /// text has no scheme, or is no valid URL (white space, a bad host or port, a file URL naming
    /// another host, ...).
    static std::optional<URL> parse(std::string_view text);

    /// Resolves a URL reference (absolute, or relative such as "../a.html" or "?q=1") against `base`
    /// by the standard rules. Absent when the result is no valid URL or `base` is opaque or empty.
    static std::optional<URL> parse(std::string_view reference, const URL& base);

    bool isEmpty() const { return scheme_.empty(); }
    bool isFileURL() const { return scheme_ == "file"; }

    /// Lower-case scheme ("https", "file", "mailto").
    const std::string& scheme() const { return scheme_; }
    /// The host as written; absent for file and opaque URLs.
    std::optional<std::string> host() const;
    std::optional<int> port() const { return port_; }
    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    /// The query without "?", percent-encoded as written; absent when the URL has no "?".
    const std::optional<std::string>& query() const { return query_; }
    /// The fragment without "#", percent-encoded as written.
    const std::optional<std::string>& fragment() const { return fragment_; }
    /// The query split at "&" into decoded items, in order ("+" stays "+"); empty without a query.
    std::vector<URLQueryItem> queryItems() const;

    /// The full text of the URL.
    std::string absoluteString() const;

    /// The decoded path, without a trailing slash unless it is "/". For opaque URLs the text after the
    /// scheme (up to any query or fragment).
    std::string path() const;
    const std::string& percentEncodedPath() const { return path_; }
    bool hasDirectoryPath() const { return !path_.empty() && path_.back() == '/'; }
    /// The file-system path of a file URL (`path()`); for other URLs the same text.
    std::filesystem::path fileSystemPath() const { return std::filesystem::path(path()); }

    /// Decoded components; an absolute path starts with "/" ("/a/b" gives "/", "a", "b").
    std::vector<std::string> pathComponents() const;
    /// The last decoded component: "b" for "/a/b" and "/a/b/", "/" for "/", "" for no path.
    std::string lastPathComponent() const;
    /// The text after the last dot of the last component; "" when there is none, when the dot is its
    /// first character (a hidden file's name) or its last.
    std::string pathExtension() const;

    /// Appends one component (text, not percent-encoded; a "/" inside separates further components).
    URL appendingPathComponent(std::string_view component, DirectoryHint hint = DirectoryHint::inferFromPath) const;
    /// Appends "." and the extension to the last component; unchanged for an empty extension or path.
    URL appendingPathExtension(std::string_view extension) const;
    /// The parent: "/a/b" and "/a/b/" give "/a/"; "/" stays "/". Query and fragment are dropped.
    URL deletingLastPathComponent() const;
    /// Removes `pathExtension()` and its dot from the last component.
    URL deletingPathExtension() const;
    /// Removes "." components and folds ".." with the component before it ("/a/./b/../c" gives "/a/c");
    /// ".." at the root is dropped.
    URL standardized() const;
    /// For a file URL: the path with symbolic links resolved as far as the path exists, then standardised.
    /// Other URLs come back standardised.
    URL resolvingSymlinksInPath() const;

    bool operator==(const URL& other) const { return absoluteString() == other.absoluteString(); }
    std::strong_ordering operator<=>(const URL& other) const { return absoluteString() <=> other.absoluteString(); }

private:
    URL withPath(std::string encodedPath) const;

    std::string scheme_;
    bool hasAuthority_ = false; // "scheme://..."; false for opaque URLs such as "mailto:x"
    std::string user_;          // percent-encoded; empty when absent
    std::optional<std::string> password_;
    std::string host_;
    std::optional<int> port_;
    std::string path_; // percent-encoded
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

/// Decodes %XX escapes; malformed escapes stay as written.
std::string percentDecode(std::string_view text);

}

template <>
struct std::hash<Platform::URL> {
    std::size_t operator()(const Platform::URL& url) const noexcept { return std::hash<std::string>()(url.absoluteString()); }
};
