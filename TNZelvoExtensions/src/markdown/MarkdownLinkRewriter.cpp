/*
 * Rewrites link destinations in Markdown text after folders have changed their paths.
 * makeContext() turns the mappings into a sorted, prepared form; Scanner walks the text once,
 * copies what it doesn't recognise and hands each destination it finds to rewriteOne(), which
 * relies on mapPath() for the path itself. Text without a changed destination yields no result
 * rather than a copy. rewriteAll() shares one read-only context among the jobs of a thread pool.
 * Paths are compared by user-perceived characters, not bytes, so a letter with a combining mark
 * never matches the bare letter.
 */
#include "TNZelvoExtensions/MarkdownLinkRewriter.h"

#include "TNZelvoExtensions/StringHelpers.h"
#include "TNZelvoExtensions/UserCharacters.h"

#include "text/Unicode.h"

#include <Platform/ThreadPool.h>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace TNZelvoExtensions::MarkdownLinkRewriter {

namespace {

bool isASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The user-perceived characters of a short text (paths, destinations). ASCII without CR is one per byte.
std::vector<std::string_view> characters(std::string_view text)
{
    // CR is kept out of the short way because CR LF together form one user-perceived character.
    if (isASCII(text) && text.find('\r') == std::string_view::npos) {
        std::vector<std::string_view> result;
        result.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            result.push_back(text.substr(i, 1));
        return result;
    }
    return Unicode::graphemeClusters(text);
}

bool isWhitespaceCharacter(std::string_view character)
{
    auto scalars = Unicode::scalars(character);
    // A space with a combining mark is two scalars and so doesn't count as white space. Negative
    // code points are turned away before ICU is asked.
    return scalars.size() == 1 && scalars[0].codePoint >= 0 && u_isUWhiteSpace(scalars[0].codePoint);
}

// White space and line ends trimmed from both ends.
std::string_view trimmed(std::string_view text)
{
    if (isASCII(text)) {
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
        std::size_t start = 0, end = text.size();
        while (start < end && blank(text[start]))
            ++start;
        while (end > start && blank(text[end - 1]))
            --end;
        return text.substr(start, end - start);
    }
    auto chars = characters(text);
    std::size_t first = 0, last = chars.size();
    while (first < last && isWhitespaceCharacter(chars[first]))
        ++first;
    while (last > first && isWhitespaceCharacter(chars[last - 1]))
        --last;
    if (first == last)
        return {};
    // The clusters are views into the text, so pointer differences give byte offsets. The result
    // is again a view and lives no longer than the caller's text.
    auto begin = static_cast<std::size_t>(chars[first].data() - text.data());
    auto end = static_cast<std::size_t>(chars[last - 1].data() + chars[last - 1].size() - text.data());
    return text.substr(begin, end - begin);
}

// Only A to Z change; other bytes, including those of UTF-8 sequences, stay as they are.
std::string lowercasedASCII(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// A mapping in prepared form. It must stay at one address once oldCharacters is filled, because a
// short string can keep its bytes inside the object itself.
struct UsableMapping {
    std::string oldPath;
    std::string newPath;
    std::vector<std::string_view> oldCharacters; // views into oldPath
};

struct RewriteContext {
    // Held by pointer so that growing or sorting the vector moves only the pointers and leaves the
    // views in oldCharacters valid.
    std::vector<std::unique_ptr<UsableMapping>> mappings;
    std::optional<std::string> siteHost; // lower case; absent when the site has none
};

RewriteContext makeContext(const std::vector<PathMapping>& mappings, const std::optional<Platform::URL>& siteBaseURL)
{
    RewriteContext context;
    for (const auto& mapping : mappings) {
        // An empty or root old path would match far too much, and an unchanged one has no effect.
        if (mapping.oldPath.empty() || mapping.oldPath == "/" || mapping.oldPath == mapping.newPath)
            continue;
        auto usable = std::make_unique<UsableMapping>();
        usable->oldPath = mapping.oldPath;
        usable->newPath = mapping.newPath;
        usable->oldCharacters = characters(usable->oldPath);
        context.mappings.push_back(std::move(usable));
    }
    // Longer old paths come first, so "/blog/news" is tried before "/blog". The stable sort keeps
    // the caller's order among equal lengths.
    std::stable_sort(context.mappings.begin(), context.mappings.end(), [](const auto& a, const auto& b) { return a->oldCharacters.size() > b->oldCharacters.size(); });
    if (siteBaseURL) {
        // Without a usable host siteHost stays empty, and rewriteAbsolute() then leaves all
        // absolute links alone.
        if (auto host = siteBaseURL->host(); host && !host->empty())
            context.siteHost = lowercasedASCII(*host);
    }
    return context;
}

// Replaces the first mapped folder that leads the path, or returns the path as it came. With
// "/blog" mapped to "/news", "/blog/post/" is split into the core "/blog/post" and the suffix "/";
// the cut falls at byte 5, and "/news", "/post" and "/" are joined.
std::string mapPath(std::string_view path, const RewriteContext& context)
{
    if (path.empty())
        return std::string(path);
    auto chars = characters(path);
    bool startsWithSlash = chars.front() == "/";
    std::size_t kept = chars.size();
    // Stops at one character, so a lone "/" remains the core instead of vanishing into the suffix.
    while (kept >= 2 && chars[kept - 1] == "/")
        --kept;
    std::string suffix(chars.size() - kept, '/');
    std::string core(path.substr(0, static_cast<std::size_t>(chars[kept - 1].data() + chars[kept - 1].size() - path.data())));
    std::vector<std::string_view> coreChars(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(kept));
    // A path without a leading slash is compared as if it had one, and the slash is taken off the
    // result again: "blog/a" becomes "news/a".
    if (!startsWithSlash) {
        core.insert(0, "/");
        // The insertion shifts the bytes and may reallocate, so the views have to be made anew
        // from core.
        coreChars = characters(core);
    } else {
        // Views into `core`, which is a copy of the path's start.
        for (auto& c : coreChars)
            c = std::string_view(core.data() + (c.data() - path.data()), c.size());
    }
    for (const auto& mapping : context.mappings) {
        std::size_t n = mapping->oldCharacters.size();
        if (coreChars.size() < n)
            continue;
        bool prefix = true;
        // Canonical equivalence lets a precomposed "é" match "e" with a combining accent. The two
        // can differ in byte length, which is why the cut is measured in core and not by the
        // length of oldPath.
        for (std::size_t i = 0; i < n && prefix; ++i)
            prefix = Unicode::canonicallyEqual(coreChars[i], mapping->oldCharacters[i]);
        // The match must end at a folder boundary: "/blog" applies to "/blog" and "/blog/a", but
        // not to "/blogger".
        if (!prefix || (coreChars.size() > n && coreChars[n] != "/"))
            continue;
        std::size_t cut = coreChars.size() == n ? core.size() : static_cast<std::size_t>(coreChars[n].data() - core.data());
        std::string newCore = mapping->newPath + core.substr(cut);
        if (!startsWithSlash && !newCore.empty() && newCore.front() == '/')
            newCore.erase(0, 1);
        return newCore + suffix;
    }
    return std::string(path);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present and valid, or the percent sign is copied as it is: "%41"
        // becomes "A" (4 * 16 + 1 = 65), while "100%" and "%zz" stay.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                result += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

std::string percentEncodedPath(std::string_view path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string result;
    // Works byte by byte, so each byte of a UTF-8 sequence gets its own escape: "é" becomes
    // "%C3%A9". A literal percent sign becomes "%25", which percentDecoded() turns back.
    for (unsigned char c : path) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
        if (allowed)
            result += static_cast<char>(c);
        else {
            result += '%';
            result += hex[c >> 4];
            result += hex[c & 0xF];
        }
    }
    return result;
}

// Rewrites the path of an absolute address whose host is the site's own, ignoring ASCII case. The
// path is decoded for matching and encoded again afterwards; nothing is returned when it doesn't
// change or can't be located.
std::optional<std::string> rewriteAbsolute(std::string_view address, const RewriteContext& context)
{
    if (!context.siteHost)
        return std::nullopt;
    auto url = Platform::URL::parse(address);
    if (!url)
        return std::nullopt;
    auto host = url->host();
    if (!host || host->empty() || lowercasedASCII(*host) != *context.siteHost)
        return std::nullopt;
    const std::string& encodedPath = url->percentEncodedPath();
    std::string path = percentDecoded(encodedPath);
    std::string mapped = mapPath(path, context);
    // Leaving here keeps an unaffected address in its original spelling; decoding and encoding it
    // again could alter its escapes.
    if (mapped == path)
        return std::nullopt;
    std::string text = url->absoluteString();
    auto authority = text.find("://");
    if (authority == std::string::npos)
        return std::nullopt;
    auto pathStart = text.find_first_of("/?#", authority + 3);
    if (pathStart == std::string::npos)
        pathStart = text.size();
    // The splice is right only if the encoded path stands exactly here in the text. What precedes
    // and follows it, such as the query and fragment, is then carried over untouched.
    if (text.compare(pathStart, encodedPath.size(), encodedPath) != 0)
        return std::nullopt;
    return text.substr(0, pathStart) + percentEncodedPath(mapped) + text.substr(pathStart + encodedPath.size());
}

// The rewritten destination, or nothing when it stays as found.
std::optional<std::string> rewriteOne(std::string_view destination, const RewriteContext& context)
{
    // Matching ignores surrounding white space. A rewritten destination comes back without it,
    // while an unchanged one keeps it because the caller reuses its own text.
    std::string_view t = trimmed(destination);
    // An empty destination, a link within the page and a "//" address that names its own host have
    // no site path to map.
    if (t.empty() || t.front() == '#' || t.starts_with("//"))
        return std::nullopt;
    if (auto colon = t.find(':'); colon != std::string_view::npos) {
        std::string scheme = lowercasedASCII(t.substr(0, colon));
        if (scheme == "http" || scheme == "https")
            return rewriteAbsolute(t, context);
        if (characters(t.substr(0, colon)).size() > 1)
            return std::nullopt;
    }
    // A relative destination depends on the folder of its page, which isn't known here, so only
    // paths from the root are mapped.
    if (t.front() != '/')
        return std::nullopt;
    std::string_view rest = t;
    // Optionals tell an empty part from an absent one, so the bare question mark of "/a?" is put
    // back.
    std::optional<std::string_view> fragment, query;
    // The fragment is cut off first, because a question mark after "#" belongs to it: "/a#b?c" has
    // the path "/a", the fragment "b?c" and no query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    std::string mapped = mapPath(rest, context);
    if (mapped == rest)
        return std::nullopt;
    if (query) {
        mapped += '?';
        mapped += *query;
    }
    if (fragment) {
        mapped += '#';
        mapped += *fragment;
    }
    return mapped;
}

struct BreakIteratorClose {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
struct UTextClose {
    void operator()(UText* text) const { utext_close(text); }
};

// Scans one text once, from start to end.
class Scanner {
public:
    // Keeps a view of the text and a reference to the context, so both must outlive the scanner.
    // It serves for a single run(), which moves the output away.
    Scanner(std::string_view text, const RewriteContext& context)
        : text_(text)
        , context_(context)
    {
        out_.reserve(text.size());
    }

    // Each pass handles what starts at pos_. A handler either returns false with pos_ and out_
    // untouched, so that the next one can try, or writes its output and moves pos_ past it.
    // copyPlain() comes last and takes at least one character, which guarantees progress.
    std::optional<Result> run()
    {
        const std::size_t n = text_.size();
        bool lineStart = true;
        while (pos_ < n) {
            if (std::size_t length = lineEndLength(pos_)) {
                out_.append(text_.substr(pos_, length));
                pos_ += length;
                lineStart = true;
                continue;
            }
            if (lineStart) {
                lineStart = false;
                if (fenceLine())
                    continue;
            }
            // Lines within a fence are copied whole, so links in code samples stay as written.
            if (inFence_) {
                copyRestOfLine();
                lineStart = true;
                continue;
            }
            std::size_t before = pos_;
            // Code spans come before links, so the link in "`[a](/b)`" is left alone.
            if (isCharacter(pos_, '`'))
                codeSpan();
            else if (!(before == lineStartOf(before) && referenceDefinition()) && !inlineLink() && !htmlAttribute())
                copyPlain();
        }
        // With nothing rewritten the output is dropped, and the caller can keep its own text.
        if (count_ == 0)
            return std::nullopt;
        return Result { std::move(out_), count_ };
    }

private:
    // The start of the line holding `pos` (for "at the start of a line": no indentation).
    std::size_t lineStartOf(std::size_t pos) const
    {
        return pos == 0 || text_[pos - 1] == '\n' || text_[pos - 1] == '\r' ? pos : std::string_view::npos;
    }

    // Needs a position inside the text; atLineEndOrEnd() tests that first. CR LF counts as one
    // line end of two bytes.
    std::size_t lineEndLength(std::size_t pos) const
    {
        if (text_[pos] == '\n')
            return 1;
        if (text_[pos] == '\r')
            return pos + 1 < text_.size() && text_[pos + 1] == '\n' ? 2 : 1;
        return 0;
    }

    // The end of the character that starts at `pos`.
    std::size_t characterEnd(std::size_t pos)
    {
        auto c = static_cast<unsigned char>(text_[pos]);
        if (c < 0x80) {
            if (c == '\r')
                return pos + lineEndLength(pos);
            // ASCII followed by ASCII or by the end is a character of its own, which spares the
            // break iterator. A following non-ASCII byte may belong to a mark that joins this one.
            if (pos + 1 == text_.size() || static_cast<unsigned char>(text_[pos + 1]) < 0x80)
                return pos + 1;
        }
        // The ICU iterator is opened the first time it is needed and then reused, so plain ASCII
        // text never pays for it.
        if (!breaks_) {
            UErrorCode status = U_ZERO_ERROR;
            utext_.reset(utext_openUTF8(nullptr, text_.data(), static_cast<int64_t>(text_.size()), &status));
            breaks_.reset(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
            if (U_SUCCESS(status))
                ubrk_setUText(breaks_.get(), utext_.get(), &status);
            if (U_FAILURE(status))
                breaks_.reset();
        }
        // Without an iterator each byte counts as a character, so the scan still moves forward.
        if (!breaks_)
            return pos + 1;
        // Indexes in a UTF-8 UText are byte offsets, so the boundary compares directly with pos. A
        // result that doesn't lie beyond pos is replaced by the end of the text, which keeps the
        // loops from standing still.
        int32_t next = ubrk_following(breaks_.get(), static_cast<int32_t>(pos));
        return next == UBRK_DONE || static_cast<std::size_t>(next) <= pos ? text_.size() : static_cast<std::size_t>(next);
    }

    // The ASCII character `c` stands alone at `pos` (no mark joins it).
    bool isCharacter(std::size_t pos, char c)
    {
        // The range is tested first, so callers may ask about a position past the end.
        return pos < text_.size() && text_[pos] == c && isWholeASCIIAt(text_, pos);
    }
    bool isBlank(std::size_t pos) { return isCharacter(pos, ' ') || isCharacter(pos, '\t'); }
    bool atLineEndOrEnd(std::size_t pos) const { return pos >= text_.size() || lineEndLength(pos) != 0; }

    std::size_t skipBlanks(std::size_t pos)
    {
        while (isBlank(pos))
            ++pos;
        return pos;
    }

    void copy(std::size_t end)
    {
        out_.append(text_.substr(pos_, end - pos_));
        pos_ = end;
    }

    void copyRestOfLine()
    {
        std::size_t end = text_.find_first_of("\r\n", pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        else
            end += lineEndLength(end);
        copy(end);
    }

    // Recognises a line that opens with at least three backticks or tildes after optional blanks,
    // copies it whole and updates the fence state. Within a fence of backticks a line of tildes is
    // copied but doesn't close it.
    bool fenceLine()
    {
        std::size_t p = skipBlanks(pos_);
        char fence = p < text_.size() ? text_[p] : 0;
        if ((fence != '`' && fence != '~') || !isCharacter(p, fence))
            return false;
        std::size_t run = 0;
        while (isCharacter(p + run, fence))
            ++run;
        if (run < 3)
            return false;
        copyRestOfLine();
        if (!inFence_) {
            inFence_ = true;
            fence_ = fence;
        } else if (fence_ == fence)
            inFence_ = false;
        return true;
    }

    std::size_t backtickRun(std::size_t p)
    {
        std::size_t run = 0;
        while (isCharacter(p + run, '`'))
            ++run;
        return run;
    }

    // Copies from the opening backticks through the next run of equal length on the same line. In
    // "``a`b``" the single backtick is passed over and the final pair closes the span. Without a
    // closing run the copy ends at the line end.
    void codeSpan()
    {
        std::size_t opening = backtickRun(pos_);
        std::size_t p = pos_ + opening;
        while (p < text_.size() && !lineEndLength(p)) {
            if (isCharacter(p, '`') && backtickRun(p) == opening) {
                p += opening;
                break;
            }
            p = characterEnd(p);
        }
        copy(p);
    }

    // Byte offsets into the text. For "<a b>" found at 0, the value runs from 1 to 4 and end is 5;
    // for a bare destination, start equals valueStart and end equals valueEnd.
    struct Destination {
        std::size_t start = 0; // where it was found (at "<" when angled)
        std::size_t valueStart = 0;
        std::size_t valueEnd = 0;
        std::size_t end = 0; // past ">" when angled
        bool angled = false;
    };

    std::optional<Destination> destination(std::size_t p)
    {
        if (p >= text_.size())
            return std::nullopt;
        Destination d;
        d.start = p;
        // In angle brackets the value may hold blanks, but ">" has to follow on the same line.
        if (isCharacter(p, '<')) {
            std::size_t q = p + 1;
            while (!atLineEndOrEnd(q) && !isCharacter(q, '>'))
                q = characterEnd(q);
            if (atLineEndOrEnd(q))
                return std::nullopt;
            d.angled = true;
            d.valueStart = p + 1;
            d.valueEnd = q;
            d.end = q + 1;
            return d;
        }
        // Counts open parentheses, so that only an unmatched ")" ends a bare destination:
        // "/a_(b))" gives "/a_(b)".
        int nesting = 0;
        std::size_t q = p;
        while (!atLineEndOrEnd(q) && !isBlank(q)) {
            if (isCharacter(q, ')')) {
                if (nesting == 0)
                    break;
                --nesting;
            } else if (isCharacter(q, '('))
                ++nesting;
            else if (isCharacter(q, '\\')) {
                // Steps over the backslash and the character after it, so an escaped parenthesis
                // isn't counted. The test between the two steps keeps this from running over the
                // line end.
                q = characterEnd(q);
                if (!atLineEndOrEnd(q))
                    q = characterEnd(q);
                continue;
            }
            q = characterEnd(q);
        }
        if (q == p)
            return std::nullopt;
        d.valueStart = p;
        d.valueEnd = q;
        d.end = q;
        return d;
    }

    // The end of a title at `p`, delimiters included.
    std::optional<std::size_t> title(std::size_t p)
    {
        char closer;
        if (isCharacter(p, '"'))
            closer = '"';
        else if (isCharacter(p, '\''))
            closer = '\'';
        else if (isCharacter(p, '('))
            closer = ')';
        else
            return std::nullopt;
        // The title has to close on the same line; otherwise there is no title, and inlineLink()
        // rejects the whole link.
        std::size_t q = p + 1;
        while (!atLineEndOrEnd(q)) {
            if (isCharacter(q, '\\')) {
                q = characterEnd(q);
                if (!atLineEndOrEnd(q))
                    q = characterEnd(q);
                continue;
            }
            if (isCharacter(q, closer))
                return q + 1;
            q = characterEnd(q);
        }
        return std::nullopt;
    }

    // Appends the destination, rewritten when a mapping applies.
    void appendDestination(const Destination& d)
    {
        std::string_view found = text_.substr(d.valueStart, d.valueEnd - d.valueStart);
        auto rewritten = rewriteOne(found, context_);
        if (rewritten)
            ++count_;
        // The brackets go back around the new value too, since a path with blanks needs them.
        if (d.angled)
            out_ += '<';
        if (rewritten)
            out_ += *rewritten;
        else
            out_ += found;
        if (d.angled)
            out_ += '>';
    }

    // Handles "[id]: /path" at the very start of a line. Only the part up to the end of the
    // destination is consumed; a title after it goes back to the loop in run().
    bool referenceDefinition()
    {
        if (!isCharacter(pos_, '['))
            return false;
        std::size_t q = pos_ + 1;
        while (!atLineEndOrEnd(q) && !isCharacter(q, ']'))
            q = characterEnd(q);
        if (atLineEndOrEnd(q) || !isCharacter(q + 1, ':'))
            return false;
        std::size_t p = skipBlanks(q + 2);
        if (atLineEndOrEnd(p))
            return false;
        auto d = destination(p);
        if (!d)
            return false;
        out_.append(text_.substr(pos_, d->start - pos_));
        appendDestination(*d);
        pos_ = d->end;
        return true;
    }

    // Handles "[text](destination)" and its image form, with an optional title. The whole
    // construct is checked up to the closing parenthesis before anything is written, so each early
    // return leaves the scanner where it was.
    bool inlineLink()
    {
        std::size_t start = pos_;
        bool image = isCharacter(pos_, '!') && isCharacter(pos_ + 1, '[');
        std::size_t open = image ? pos_ + 1 : pos_;
        if (!image && !isCharacter(pos_, '['))
            return false;
        // Brackets nest within the text, so "[a [b] c](/x)" closes at its last bracket.
        int depth = 1;
        std::size_t q = open + 1;
        while (true) {
            if (atLineEndOrEnd(q))
                return false;
            if (isCharacter(q, '\\')) {
                q = characterEnd(q);
                if (!atLineEndOrEnd(q))
                    q = characterEnd(q);
                continue;
            }
            if (isCharacter(q, '['))
                ++depth;
            else if (isCharacter(q, ']') && --depth == 0)
                break;
            q = characterEnd(q);
        }
        std::size_t close = q;
        if (!isCharacter(close + 1, '('))
            return false;
        auto d = destination(skipBlanks(close + 2));
        if (!d)
            return false;
        std::size_t p = d->end;
        if (p >= text_.size())
            return false;
        // This range covers the blanks and title after the destination and is copied as found. It
        // is empty when ")" follows directly.
        std::size_t titleStart = p, titleEnd = p;
        if (isBlank(p)) {
            std::size_t afterBlanks = skipBlanks(p);
            if (isCharacter(afterBlanks, ')'))
                titleEnd = afterBlanks;
            else {
                auto end = title(afterBlanks);
                if (!end)
                    return false;
                titleEnd = *end;
            }
        }
        if (!isCharacter(titleEnd, ')'))
            return false;
        out_.append(text_.substr(start, close + 1 - start));
        out_ += '(';
        appendDestination(*d);
        out_.append(text_.substr(titleStart, titleEnd - titleStart));
        out_ += ')';
        pos_ = titleEnd + 1;
        return true;
    }

    bool htmlAttribute()
    {
        // Only these spellings are recognised; the comparison itself is case-sensitive.
        static constexpr std::string_view names[] { "href=", "src=", "HREF=", "SRC=", "Href=", "Src=" };
        for (auto name : names) {
            if (text_.compare(pos_, name.size(), name) != 0)
                continue;
            std::size_t p = skipBlanks(pos_ + name.size());
            char quote = p < text_.size() ? text_[p] : 0;
            if ((quote != '"' && quote != '\'') || !isCharacter(p, quote))
                return false;
            std::size_t q = p + 1;
            while (!atLineEndOrEnd(q) && text_[q] != quote)
                ++q;
            if (atLineEndOrEnd(q))
                return false;
            // Covers just the value between the quotes. It is marked as not angled because the
            // quotes are written here, not by appendDestination().
            Destination d { p + 1, p + 1, q, q, false };
            out_ += name;
            out_ += quote;
            appendDestination(d);
            out_ += quote;
            pos_ = q + 1;
            return true;
        }
        return false;
    }

    // One character, or a run of ASCII that no handler can start at.
    void copyPlain()
    {
        std::size_t end = characterEnd(pos_);
        // Lists the bytes at which the fast run must stop: line ends and the first byte of
        // everything a handler looks for, such as "h" and "s" for the attribute names. A new
        // handler needs its first byte added here, or its matches will be skipped.
        auto quiet = [](unsigned char c) {
            return c < 0x80 && c != '[' && c != '!' && c != '`' && c != '\n' && c != '\r' && c != 'h' && c != 's' && c != 'H' && c != 'S';
        };
        // The byte after each one taken must be ASCII as well, so no combining mark is torn from
        // its base.
        while (end + 1 < text_.size() && quiet(static_cast<unsigned char>(text_[end])) && static_cast<unsigned char>(text_[end + 1]) < 0x80)
            ++end;
        copy(end);
    }

    std::string_view text_;
    const RewriteContext& context_;
    std::string out_;
    // Everything before this offset has already been dealt with in out_.
    std::size_t pos_ = 0;
    std::int64_t count_ = 0;
    bool inFence_ = false;
    char fence_ = 0;
    // Declared before breaks_, so that the iterator is closed before the text it was set on.
    std::unique_ptr<UText, UTextClose> utext_;
    std::unique_ptr<UBreakIterator, BreakIteratorClose> breaks_;
};

std::optional<Result> rewrite(std::string_view text, const RewriteContext& context)
{
    if (context.mappings.empty())
        return std::nullopt;
    return Scanner(text, context).run();
}

}

// Inside the initialisers the names refer to the parameters, which hide the members. Normalising
// both paths gives mapPath() old paths with a leading slash and no trailing one.
PathMapping::PathMapping(std::string_view oldPath, std::string_view newPath)
    : oldPath(normalizeFolderPath(oldPath))
    , newPath(normalizeFolderPath(newPath))
{
}

// Trims white space, drops trailing slashes and makes sure of a leading one: " blog/ " becomes
// "/blog". Blank input gives an empty string, and "///" keeps a single slash.
std::string PathMapping::normalizeFolderPath(std::string_view path)
{
    std::string_view t = trimmed(path);
    if (t.empty())
        return {};
    auto chars = characters(t);
    std::size_t kept = chars.size();
    while (kept > 1 && chars[kept - 1] == "/")
        --kept;
    std::string result(t.substr(0, static_cast<std::size_t>(chars[kept - 1].data() + chars[kept - 1].size() - t.data())));
    if (chars.front() == "/")
        return result;
    return "/" + result;
}

std::optional<Result> rewrite(std::string_view text, const std::vector<PathMapping>& mappings, const std::optional<Platform::URL>& siteBaseURL)
{
    return rewrite(text, makeContext(mappings, siteBaseURL));
}

std::vector<std::optional<Result>> rewriteAll(const std::vector<std::string>& texts, const std::vector<PathMapping>& mappings, const std::optional<Platform::URL>& siteBaseURL)
{
    return rewriteAll(texts, mappings, siteBaseURL, Platform::ThreadPool::shared());
}

std::vector<std::optional<Result>> rewriteAll(const std::vector<std::string>& texts, const std::vector<PathMapping>& mappings, const std::optional<Platform::URL>& siteBaseURL, Platform::ThreadPool& pool)
{
    // Results stand at the index of their text; a slot left empty means that the text needs no
    // change.
    std::vector<std::optional<Result>> results(texts.size());
    if (texts.empty())
        return results;
    // Prepared once for the whole batch and only read afterwards, so the jobs can share it without
    // a lock.
    const RewriteContext context = makeContext(mappings, siteBaseURL);
    if (context.mappings.empty())
        return results;
    // Waiting on a worker of the same pool could leave the work with no thread to run on.
    if (pool.isCurrent() || pool.threadCount() == 1 || texts.size() == 1) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            results[i] = rewrite(texts[i], context);
        return results;
    }
    // Each job takes the next index until none is left; every slot is written by exactly one job.
    std::atomic<std::size_t> next { 0 };
    std::mutex mutex;
    std::condition_variable done;
    // No more jobs than texts are started: 8 threads and 3 texts give 3 jobs.
    std::size_t running = static_cast<std::size_t>(std::min<std::size_t>(static_cast<std::size_t>(pool.threadCount()), texts.size()));
    std::size_t finished = 0;
    for (std::size_t job = 0; job < running; ++job) {
        // The jobs capture locals by reference, so this function must not return before the last
        // one has finished with them.
        pool.execute([&] {
            for (std::size_t i = next++; i < texts.size(); i = next++)
                results[i] = rewrite(texts[i], context);
            // Counting and notifying under the lock keeps the waiting thread from returning, and
            // so destroying the condition variable, while notify_one() is still running.
            std::lock_guard lock(mutex);
            if (++finished == running)
                done.notify_one();
        });
    }
    std::unique_lock lock(mutex);
    // The predicate covers both spurious wake-ups and jobs that finished before the wait began.
    done.wait(lock, [&] { return finished == running; });
    return results;
}

// Treats a single destination outside any Markdown. One that no mapping changes comes back exactly
// as given, surrounding white space included.
std::string rewriteDestination(std::string_view destination, const std::vector<PathMapping>& mappings, const std::optional<Platform::URL>& siteBaseURL)
{
    auto rewritten = rewriteOne(destination, makeContext(mappings, siteBaseURL));
    return rewritten ? *rewritten : std::string(destination);
}

}

namespace TNZelvoExtensions::CMSLinkRewriteEligibility {

// Gives the path segment a page adds for its own folder, or an empty string when it adds none. A
// folder name is trimmed at both ends, so "  My Posts " gives "My Posts".
std::string ownFolderSegment(bool contributesFolder, bool isIndexPage, std::string_view foldername, std::string_view title)
{
    if (!contributesFolder || isIndexPage)
        return {};
    // Space separators and tabs, not line breaks.
    auto isSpace = [](std::string_view character) {
        auto scalars = Unicode::scalars(character);
        return scalars.size() == 1 && scalars[0].codePoint >= 0 && (scalars[0].codePoint == '\t' || u_charType(scalars[0].codePoint) == U_SPACE_SEPARATOR);
    };
    auto chars = Unicode::graphemeClusters(foldername);
    std::size_t first = 0, last = chars.size();
    while (first < last && isSpace(chars[first]))
        ++first;
    while (last > first && isSpace(chars[last - 1]))
        --last;
    // A folder name that is empty or blank falls back to one derived from the title.
    if (first == last)
        return safeFilename(title);
    auto begin = static_cast<std::size_t>(chars[first].data() - foldername.data());
    auto end = static_cast<std::size_t>(chars[last - 1].data() + chars[last - 1].size() - foldername.data());
    return std::string(foldername.substr(begin, end - begin));
}

bool mayOfferAfterNewFolderFromSelection(bool titleCommitted)
{
    return titleCommitted;
}

}
