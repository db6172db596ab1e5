/*
 * Parses, builds and edits URLs whose parts are stored percent-encoded and decoded when an
 * accessor hands them out. Text with "//" after the scheme is split by libcurl, while other forms
 * such as "mailto:" are split by hand and have no authority. The path editors work on the encoded
 * path and finish in withPath, so the other parts carry over to the new URL. Splitting happens
 * before decoding throughout, which keeps an escaped "/" or "&" from being taken for a separator.
 */
#include "Platform/URL.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>

namespace Platform {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
        || c == '~';
}

// Characters a path segment may carry unescaped: unreserved, sub-delims, ":" and "@".
bool isSegmentCharacter(unsigned char c)
{
    if (isUnreserved(c))
        return true;
    switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
    case ':': case '@':
        return true;
    default:
        return false;
    }
}

// Expects raw text: "%" is not a segment character, so text that is already encoded would be
// encoded twice. "a b%" becomes "a%20b%25", and a UTF-8 character is escaped byte by byte.
std::string encodeSegment(std::string_view segment)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(segment.size());
    for (unsigned char c : segment) {
        if (isSegmentCharacter(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Encodes each "/"-separated piece; empty pieces (repeated slashes) are dropped.
std::string encodeSegments(std::string_view text)
{
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start) {
            if (!out.empty())
                out += '/';
            out += encodeSegment(text.substr(start, end - start));
        }
        // After the last piece end equals the size, so start moves past it and the loop stops.
        start = end + 1;
    }
    return out;
}

// The returned views point into path, so its storage must outlive them. Empty pieces are dropped:
// "/a//b/" gives "a" and "b".
std::vector<std::string_view> splitSegments(std::string_view path)
{
    std::vector<std::string_view> segments;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

// Where the last segment of an encoded path starts and ends (before a trailing slash).
std::pair<size_t, size_t> lastSegmentRange(std::string_view path)
{
    // For "/a/b/" end moves from 5 to 4, the search from 3 finds the slash at 2, and the range is
    // [3, 4), which is "b". For "/" or an empty path start equals end, which callers take as "no
    // segment".
    size_t end = path.size();
    if (end > 1 && path[end - 1] == '/')
        --end;
    size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    if (start > end)
        start = end;
    return { start, end };
}

// Position of the extension's dot in `segment`, or npos.
size_t extensionDot(std::string_view segment)
{
    size_t dot = segment.rfind('.');
    // A dot at the front marks a hidden name and a dot at the end has nothing after it, so
    // ".profile" and "name." have no extension. "archive.tar.gz" gives 11, the last dot.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == segment.size())
        return std::string_view::npos;
    return dot;
}

bool isDirectoryOnDisk(const std::string& path)
{
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The scheme of an absolute URL text ("https" of "https://..."), lower-cased; absent without one.
std::optional<std::string> schemeOf(std::string_view text)
{
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = text[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // A scheme starts with a letter; digits, "+", "-" and "." may follow. A slash before the
        // colon fails here, so "a/b:c" is treated as a relative reference.
        if (!(letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))))
            return std::nullopt;
        // Setting bit 0x20 lower-cases an ASCII letter: "H" (0x48) becomes "h" (0x68). One
        // character is added per input character, so parse can use the scheme's length to skip
        // past the colon.
        scheme += static_cast<char>(letter ? (c | 0x20) : c);
    }
    return scheme;
}

bool hasBlankOrControl(std::string_view text)
{
    // The unsigned type matters: UTF-8 bytes from 0x80 up would be negative as a signed char and
    // would match the first test.
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

struct CurlURLDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using CurlURL = std::unique_ptr<CURLU, CurlURLDeleter>;

std::optional<std::string> curlPart(CURLU* handle, CURLUPart part)
{
    char* value = nullptr;
    // Flags of 0 leave percent escapes as they are and report a port only if the URL names one. A
    // part the URL lacks comes back as an error, which becomes nullopt.
    if (curl_url_get(handle, part, &value, 0) != CURLUE_OK || !value)
        return std::nullopt;
    std::string result(value);
    // libcurl allocated the text, so it is released with curl_free once copied.
    curl_free(value);
    return result;
}

// The first flag admits schemes libcurl cannot transfer. The second keeps "." and ".." segments in
// the path, leaving their removal to standardized().
constexpr unsigned int curlFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;

}

// A "%" without two hex digits after it is copied as is, so "100%" survives unchanged. "+" is not
// turned into a space.
std::string percentDecode(std::string_view text)
{
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, the code of "/".
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Takes a raw file system path, not an encoded one. A relative path is put under the current
// directory, and an empty one stands for that directory itself.
URL URL::fileURL(std::string_view path, DirectoryHint hint)
{
    std::string absolute;
    if (path.empty() || path.front() != '/') {
        std::error_code error;
        absolute = std::filesystem::current_path(error).string();
        absolute += '/';
    }
    absolute += path;

    bool directory = false;
    switch (hint) {
    case DirectoryHint::inferFromPath:
        directory = path.empty() || path.back() == '/';
        break;
    case DirectoryHint::isDirectory:
        directory = true;
        break;
    case DirectoryHint::notDirectory:
        break;
    case DirectoryHint::checkFileSystem:
        directory = isDirectoryOnDisk(absolute);
        break;
    }

    URL url;
    url.scheme_ = "file";
    url.hasAuthority_ = true;
    // encodeSegments drops leading, trailing and repeated slashes, so the first slash is put back
    // here and the last one below if this is a directory. The size check keeps the root as "/"
    // rather than "//".
    url.path_ = "/" + encodeSegments(absolute);
    if (directory && url.path_.size() > 1)
        url.path_ += '/';
    return url;
}

// The explicit string_view selects the overload above; a std::string converts equally well to a
// view or a path, so the call would be ambiguous.
URL URL::fileURL(const std::filesystem::path& path, DirectoryHint hint) { return fileURL(std::string_view(path.native()), hint); }

std::optional<URL> URL::parse(std::string_view text)
{
    auto scheme = schemeOf(text);
    if (!scheme)
        return std::nullopt;
    std::string_view rest = text.substr(scheme->size() + 1);

    if (*scheme == "file" && !rest.starts_with("//")) {
        if (!rest.starts_with("/"))
            return std::nullopt;
        return parse("file://" + std::string(rest));
    }

    if (!rest.starts_with("//")) {
        // Opaque: "mailto:a@b.c", "tel:+41...", "data:...".
        if (hasBlankOrControl(rest))
            return std::nullopt;
        URL url;
        url.scheme_ = *scheme;
        // The fragment is cut off before looking for "?", because a fragment may contain one: in
        // "x:p#a?b" the fragment is "a?b" and there is no query.
        size_t fragment = rest.find('#');
        if (fragment != std::string_view::npos) {
            url.fragment_ = std::string(rest.substr(fragment + 1));
            rest = rest.substr(0, fragment);
        }
        size_t query = rest.find('?');
        if (query != std::string_view::npos) {
            url.query_ = std::string(rest.substr(query + 1));
            rest = rest.substr(0, query);
        }
        url.path_ = std::string(rest);
        return url;
    }

    CurlURL handle(curl_url());
    if (!handle)
        return std::nullopt;
    // libcurl needs a terminated string, which a string_view does not promise.
    std::string owned(text);
    if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), curlFlags) != CURLUE_OK)
        return std::nullopt;

    URL url;
    url.scheme_ = *scheme;
    url.hasAuthority_ = true;
    url.user_ = curlPart(handle.get(), CURLUPART_USER).value_or("");
    url.password_ = curlPart(handle.get(), CURLUPART_PASSWORD);
    url.host_ = curlPart(handle.get(), CURLUPART_HOST).value_or("");
    if (auto port = curlPart(handle.get(), CURLUPART_PORT))
        url.port_ = std::stoi(*port);
    // libcurl reports "/" for a URL without a path; keep "https://host" as written.
    size_t authorityEnd = rest.find_first_of("/?#", 2);
    bool hasPath = authorityEnd != std::string_view::npos && rest[authorityEnd] == '/';
    url.path_ = hasPath || url.isFileURL() ? curlPart(handle.get(), CURLUPART_PATH).value_or("/") : "";
    url.query_ = curlPart(handle.get(), CURLUPART_QUERY);
    url.fragment_ = curlPart(handle.get(), CURLUPART_FRAGMENT);
    return url;
}

std::optional<URL> URL::parse(std::string_view reference, const URL& base)
{
    if (schemeOf(reference))
        return parse(reference);
    // An opaque base such as "mailto:" has no hierarchy to resolve a relative reference against.
    if (base.isEmpty() || !base.hasAuthority_)
        return std::nullopt;
    if (reference.empty())
        return base;

    CurlURL handle(curl_url());
    if (!handle)
        return std::nullopt;
    std::string baseText = base.absoluteString();
    if (base.path_.empty()) // libcurl resolves against a path, so give the root one
        baseText = base.withPath("/").absoluteString();
    std::string owned(reference);
    if (curl_url_set(handle.get(), CURLUPART_URL, baseText.c_str(), curlFlags) != CURLUE_OK
        || curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    auto resolved = curlPart(handle.get(), CURLUPART_URL);
    if (!resolved)
        return std::nullopt;
    // Parsing the result again fills the fields by the same rules as for any absolute URL.
    return parse(*resolved);
}

std::optional<std::string> URL::host() const
{
    if (!hasAuthority_ || host_.empty())
        return std::nullopt;
    return host_;
}

std::optional<std::string> URL::user() const
{
    if (user_.empty())
        return std::nullopt;
    return percentDecode(user_);
}

std::optional<std::string> URL::password() const
{
    if (!password_)
        return std::nullopt;
    return percentDecode(*password_);
}

// "a=1&b&&c=" gives a with "1", b with no value and c with an empty value; the empty piece is
// skipped. Splitting at the first "=" keeps later ones in the value, so "k=a=b" gives "a=b".
std::vector<URLQueryItem> URL::queryItems() const
{
    std::vector<URLQueryItem> items;
    if (!query_)
        return items;
    std::string_view query = *query_;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        std::string_view piece = query.substr(start, end - start);
        if (!piece.empty()) {
            size_t equals = piece.find('=');
            if (equals == std::string_view::npos)
                items.push_back({ percentDecode(piece), std::nullopt });
            else
                items.push_back({ percentDecode(piece.substr(0, equals)), percentDecode(piece.substr(equals + 1)) });
        }
        start = end + 1;
    }
    return items;
}

std::string URL::absoluteString() const
{
    if (isEmpty())
        return "";
    // Laid out in one allocation: loaders ask for it on every request.
    char portText[12];
    // to_chars writes no terminator, so the length is kept and passed to append below.
    std::size_t portLength = port_ ? static_cast<std::size_t>(std::to_chars(portText, portText + sizeof portText, *port_).ptr - portText) : 0;
    std::string text;
    // The 4 covers ":", "//" and "@". The closing 2 covers the colon before the port, with one
    // character to spare.
    text.reserve(scheme_.size() + 4 + user_.size() + (password_ ? password_->size() + 1 : 0) + host_.size() + portLength + path_.size()
        + (query_ ? query_->size() + 1 : 0) + (fragment_ ? fragment_->size() + 1 : 0) + 2);
    text.append(scheme_).push_back(':');
    if (hasAuthority_) {
        text.append("//");
        if (!user_.empty()) {
            text.append(user_);
            if (password_)
                text.append(":").append(*password_);
            text.push_back('@');
        }
        text.append(host_);
        if (port_)
            text.append(":").append(portText, portLength);
    }
    text.append(path_);
    if (query_)
        text.append("?").append(*query_);
    if (fragment_)
        text.append("#").append(*fragment_);
    return text;
}

std::string URL::path() const
{
    std::string decoded = percentDecode(path_);
    // The trailing slash marks a directory and is not part of the returned path, except for the
    // root: "/a/b%20c/" gives "/a/b c". Opaque paths keep theirs.
    if (hasAuthority_ && decoded.size() > 1 && decoded.back() == '/')
        decoded.pop_back();
    return decoded;
}

std::vector<std::string> URL::pathComponents() const
{
    std::vector<std::string> components;
    // An absolute path starts with "/" as a component of its own: "/a/b%20c" gives "/", "a" and "b
    // c".
    if (path_.starts_with('/'))
        components.emplace_back("/");
    for (auto segment : splitSegments(path_))
        components.push_back(percentDecode(segment));
    return components;
}

std::string URL::lastPathComponent() const
{
    auto segments = splitSegments(path_);
    if (segments.empty())
        return path_.starts_with('/') ? "/" : "";
    return percentDecode(segments.back());
}

std::string URL::pathExtension() const
{
    std::string last = lastPathComponent();
    size_t dot = extensionDot(last);
    return dot == std::string::npos ? "" : last.substr(dot + 1);
}

// The path must already be encoded, since it is stored as given. Query, fragment and authority are
// kept.
URL URL::withPath(std::string encodedPath) const
{
    URL url = *this;
    url.path_ = std::move(encodedPath);
    return url;
}

// The component is raw text and may hold several segments, so "a/b" adds two. A component that is
// empty or just slashes leaves the URL unchanged.
URL URL::appendingPathComponent(std::string_view component, DirectoryHint hint) const
{
    std::string encoded = encodeSegments(component);
    if (encoded.empty())
        return *this;
    std::string path = path_;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += encoded;

    bool directory = false;
    switch (hint) {
    case DirectoryHint::inferFromPath:
        // back() is valid here because an empty component has already returned above.
        directory = component.back() == '/';
        break;
    case DirectoryHint::isDirectory:
        directory = true;
        break;
    case DirectoryHint::notDirectory:
        break;
    case DirectoryHint::checkFileSystem:
        // The disk knows raw names, so the path is decoded first. URLs of other schemes are not
        // looked up.
        directory = isFileURL() && isDirectoryOnDisk(percentDecode(path));
        break;
    }
    if (directory)
        path += '/';
    return withPath(std::move(path));
}

URL URL::appendingPathExtension(std::string_view extension) const
{
    auto [start, end] = lastSegmentRange(path_);
    if (extension.empty() || start == end)
        return *this;
    std::string path = path_;
    // Inserting at end puts the extension before a trailing slash: "/a/b/" with "txt" gives
    // "/a/b.txt/". A slash within the extension is escaped and cannot start a new segment.
    path.insert(end, "." + encodeSegment(extension));
    return withPath(std::move(path));
}

URL URL::deletingLastPathComponent() const
{
    auto [start, end] = lastSegmentRange(path_);
    if (start == end)
        return *this;
    // The slash before the removed segment stays, so "/a/b" becomes "/a/".
    return withPath(path_.substr(0, start));
}

URL URL::deletingPathExtension() const
{
    auto [start, end] = lastSegmentRange(path_);
    size_t dot = extensionDot(std::string_view(path_).substr(start, end - start));
    if (dot == std::string::npos)
        return *this;
    std::string path = path_;
    // In "/a/b.txt/" start is 3, end is 8 and dot is 1, so 8 - 3 - 1 = 4 characters go from
    // position 4, leaving "/a/b/".
    path.erase(start + dot, end - start - dot);
    return withPath(std::move(path));
}

URL URL::standardized() const
{
    if (!hasAuthority_ || path_.empty())
        return *this;
    // These views point into path_, which stays untouched while the new path is built in its own
    // string.
    std::vector<std::string_view> kept;
    auto segments = splitSegments(path_);
    for (auto segment : segments) {
        if (segment == "..") {
            // A ".." with nothing left to remove is ignored, so "/../a" becomes "/a" and the path
            // cannot climb above the root.
            if (!kept.empty())
                kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
    }
    // A final "." or ".." names a directory, so "/a/b/.." becomes "/a/" with its slash.
    bool directory = hasDirectoryPath() || (!segments.empty() && (segments.back() == "." || segments.back() == ".."));
    std::string path = "/";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            path += '/';
        path += kept[i];
    }
    if (directory && !kept.empty())
        path += '/';
    return withPath(std::move(path));
}

URL URL::resolvingSymlinksInPath() const
{
    if (!isFileURL())
        return standardized();
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and tidies the rest as text, so
    // the target need not exist. Other failures fall back to plain standardizing.
    auto resolved = std::filesystem::weakly_canonical(fileSystemPath(), error);
    if (error)
        return standardized();
    // A URL already marked as a directory stays one; otherwise the disk is asked, so a link to a
    // directory gains its slash. The URL is built anew from the path, without the old query or
    // fragment.
    URL url = fileURL(std::string_view(resolved.native()), hasDirectoryPath() ? DirectoryHint::isDirectory : DirectoryHint::checkFileSystem);
    return url.standardized();
}

}
