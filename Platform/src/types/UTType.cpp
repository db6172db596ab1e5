/*
 * Resolves identifiers, filename extensions and MIME types to types arranged in a hierarchy of
 * supertypes. A built-in table is searched first; what it lacks is made up from the MIME type,
 * with the system's shared MIME database linking extensions and MIME types. Such a made-up type
 * carries its MIME type in its identifier, so it can be rebuilt from that identifier alone.
 * Lookups by extension or MIME type take the type they must conform to, and that check climbs the
 * hierarchy by identifier.
 */
#include "Platform/UTType.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <unordered_map>

namespace Platform {

namespace {

// Extensions, written without a dot, and MIME types must be in lower case here, because lookups
// lower their key and then compare exactly. The first of each list is the preferred one.
struct Entry {
    const char* identifier;
    std::vector<std::string> supertypes;
    std::vector<std::string> extensions;
    std::vector<std::string> mimeTypes;
};

// The types this system names, with the usual identifiers. Order matters: the first type that has an
// extension or MIME type and conforms to what is asked for wins.
const std::vector<Entry>& builtinTypes()
{
    // Built on first use and never changed, so pointers to its entries stay valid.
    static const std::vector<Entry> entries {
        { "public.item", {}, {}, {} },
        { "public.content", { "public.item" }, {}, {} },
        { "public.data", { "public.item" }, {}, { "application/octet-stream" } },
        { "public.directory", { "public.item" }, {}, {} },
        { "public.folder", { "public.directory" }, {}, {} },
        { "com.apple.package", { "public.directory" }, {}, {} },
        { "com.dizadivevazezor.tavrinzelvo.pack", { "com.apple.package" }, { "zelvopack" }, {} },
        { "public.text", { "public.data", "public.content" }, {}, {} },
        { "public.plain-text", { "public.text" }, { "txt", "text" }, { "text/plain" } },
        { "public.html", { "public.text" }, { "html", "htm" }, { "text/html" } },
        { "public.css", { "public.plain-text" }, { "css" }, { "text/css" } },
        { "com.netscape.javascript-source", { "public.plain-text" }, { "js", "mjs" },
            { "text/javascript", "application/javascript" } },
        { "public.json", { "public.text" }, { "json" }, { "application/json" } },
        { "public.xml", { "public.text" }, { "xml" }, { "application/xml", "text/xml" } },
        { "net.daringfireball.markdown", { "public.plain-text" }, { "md", "markdown" }, { "text/markdown" } },
        { "public.image", { "public.data", "public.content" }, {}, {} },
        { "public.jpeg", { "public.image" }, { "jpeg", "jpg", "jpe" }, { "image/jpeg" } },
        { "public.png", { "public.image" }, { "png" }, { "image/png" } },
        { "com.compuserve.gif", { "public.image" }, { "gif" }, { "image/gif" } },
        { "public.svg-image", { "public.image" }, { "svg", "svgz" }, { "image/svg+xml" } },
        { "org.webmproject.webp", { "public.image" }, { "webp" }, { "image/webp" } },
        { "public.heic", { "public.image" }, { "heic" }, { "image/heic" } },
        { "public.tiff", { "public.image" }, { "tiff", "tif" }, { "image/tiff" } },
        { "com.microsoft.bmp", { "public.image" }, { "bmp" }, { "image/bmp" } },
        { "com.microsoft.ico", { "public.image" }, { "ico" }, { "image/vnd.microsoft.icon", "image/x-icon" } },
        { "com.apple.icns", { "public.image" }, { "icns" }, { "image/x-icns" } },
        { "com.adobe.pdf", { "public.data", "public.content" }, { "pdf" }, { "application/pdf" } },
        { "public.font", { "public.data", "public.content" }, {}, {} },
        { "public.truetype-ttf-font", { "public.font" }, { "ttf" }, { "font/ttf" } },
        { "public.opentype-font", { "public.font" }, { "otf" }, { "font/otf" } },
        { "org.w3.woff", { "public.font" }, { "woff" }, { "font/woff" } },
        { "org.w3.woff2", { "public.font" }, { "woff2" }, { "font/woff2" } },
        { "public.audio", { "public.data", "public.content" }, {}, {} },
        { "public.mp3", { "public.audio" }, { "mp3" }, { "audio/mpeg" } },
        { "com.microsoft.waveform-audio", { "public.audio" }, { "wav" }, { "audio/wav", "audio/x-wav" } },
        { "public.mpeg-4-audio", { "public.audio" }, { "m4a" }, { "audio/mp4" } },
        { "public.movie", { "public.data", "public.content" }, {}, {} },
        { "public.mpeg-4", { "public.movie" }, { "mp4" }, { "video/mp4" } },
        { "com.apple.quicktime-movie", { "public.movie" }, { "mov" }, { "video/quicktime" } },
        { "org.webmproject.webm", { "public.movie" }, { "webm" }, { "video/webm" } },
        { "public.zip-archive", { "public.data" }, { "zip" }, { "application/zip" } },
        // Identifiers that stored resources carry besides the ones above; first match wins for extensions,
        // so the spellings listed earlier stay the preferred types of their extensions.
        { "public.avif", { "public.image" }, { "avif" }, { "image/avif" } },
        { "com.apple.m4v-video", { "public.movie" }, { "m4v" }, { "video/x-m4v" } },
        { "public.avi", { "public.movie" }, { "avi" }, { "video/x-msvideo", "video/avi" } },
        { "public.aiff-audio", { "public.audio" }, { "aiff", "aif" }, { "audio/aiff", "audio/x-aiff" } },
        { "public.aac-audio", { "public.audio" }, { "aac" }, { "audio/aac" } },
        { "org.xiph.flac", { "public.audio" }, { "flac" }, { "audio/flac" } },
        { "org.xiph.ogg-audio", { "public.audio" }, { "ogg", "oga" }, { "audio/ogg" } },
        { "com.microsoft.embedded-opentype", { "public.font" }, { "eot" }, { "application/vnd.ms-fontobject" } },
        { "org.w3c.woff", { "public.font" }, { "woff" }, { "font/woff" } },
        { "org.w3c.woff2", { "public.font" }, { "woff2" }, { "font/woff2" } },
    };
    return entries;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        // Changes ASCII letters only, whatever the locale: 'A' is 0x41 and becomes 0x61. Bytes of
        // multi-byte UTF-8 characters are left alone.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c | 0x20);
    }
    return out;
}

// The shared MIME database's simple "*.ext" globs, heaviest first.
struct MimeGlobs {
    std::unordered_map<std::string, std::vector<std::string>> mimeTypesByExtension;
    // Kept in the order of the file, regardless of weight. The first becomes the preferred
    // extension of a type made from the MIME type.
    std::unordered_map<std::string, std::vector<std::string>> extensionsByMimeType;

    MimeGlobs()
    {
        // If the file cannot be opened, the loop does not run and both maps stay empty; the
        // built-in table still works.
        std::ifstream file("/usr/share/mime/globs2");
        std::string line;
        std::map<std::string, std::vector<std::pair<int, std::string>>> byExtension;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            // A line reads weight:type:glob, optionally with more fields. "50:image/png:*.png"
            // gives the weight 50, the type image/png and the extension png.
            size_t first = line.find(':');
            size_t second = line.find(':', first + 1);
            // Without a first colon, first + 1 wraps round to 0 and the second search fails too,
            // so both cases end here.
            if (first == std::string::npos || second == std::string::npos)
                continue;
            std::string glob = line.substr(second + 1);
            // Cuts off further fields after the glob; without another colon, substr keeps it
            // whole.
            glob = glob.substr(0, glob.find(':'));
            // Only a fixed ending can be looked up by key. "*.tar.gz" passes as tar.gz, while
            // "*.[ch]" and full names such as "makefile" do not.
            if (!glob.starts_with("*.") || glob.find_first_of("*?[", 2) != std::string::npos)
                continue;
            std::string extension = lowered(glob.substr(2));
            std::string mimeType = lowered(line.substr(first + 1, second - first - 1));
            int weight = std::atoi(line.substr(0, first).c_str());
            byExtension[extension].emplace_back(weight, mimeType);
            extensionsByMimeType[mimeType].push_back(extension);
        }
        for (auto& [extension, candidates] : byExtension) {
            // The stable sort keeps the file's order among equal weights, so the choice between
            // them is predictable.
            std::stable_sort(candidates.begin(), candidates.end(), [](auto& a, auto& b) { return a.first > b.first; });
            auto& mimeTypes = mimeTypesByExtension[extension];
            for (auto& candidate : candidates)
                mimeTypes.push_back(candidate.second);
        }
    }

    static const MimeGlobs& shared()
    {
        // The file is read once, at the first lookup that needs it; later changes to it are not
        // noticed.
        static const MimeGlobs globs;
        return globs;
    }
};

// Marks identifiers that are made from a MIME type and are not in the table.
constexpr std::string_view dynamicPrefix = "dyn.mime.";

}

struct UTTypeRegistry {
    static UTType make(const Entry& entry)
    {
        UTType type;
        type.identifier_ = entry.identifier;
        type.supertypes_ = entry.supertypes;
        type.extensions_ = entry.extensions;
        type.mimeTypes_ = entry.mimeTypes;
        return type;
    }

    // Compares exactly, including case, and returns nullptr for an unknown identifier.
    static const Entry* builtin(std::string_view identifier)
    {
        for (const auto& entry : builtinTypes()) {
            if (identifier == entry.identifier)
                return &entry;
        }
        return nullptr;
    }

    // Dereferences the result unchecked, so it may only be called with identifiers that are in the
    // table.
    static UTType known(const char* identifier) { return make(*builtin(identifier)); }

    // Makes a type for a MIME type that the table lacks. The argument must already be in lower
    // case, as the database's keys are. "image/x-foo" becomes "dyn.mime.image/x-foo" under
    // public.image.
    static std::optional<UTType> dynamic(const std::string& mimeType)
    {
        size_t slash = mimeType.find('/');
        // Requires a slash with something on both sides of it.
        if (slash == std::string::npos || slash == 0 || slash + 1 == mimeType.size())
            return std::nullopt;
        UTType type;
        type.identifier_ = std::string(dynamicPrefix) + mimeType;
        // The fallback parent; a family listed below replaces it. The parents named here have to
        // exist in the table, or conforms() could not climb from them.
        type.supertypes_ = { "public.data" };
        std::string family = mimeType.substr(0, slash);
        static const std::map<std::string, std::string> families {
            { "image", "public.image" }, { "text", "public.text" }, { "audio", "public.audio" },
            { "video", "public.movie" }, { "font", "public.font" },
        };
        if (auto found = families.find(family); found != families.end())
            type.supertypes_ = { found->second };
        type.mimeTypes_ = { mimeType };
        auto& byMime = MimeGlobs::shared().extensionsByMimeType;
        // A MIME type unknown to the database is still valid, just without extensions.
        if (auto found = byMime.find(mimeType); found != byMime.end())
            type.extensions_ = found->second;
        return type;
    }
};

std::optional<UTType> UTType::fromIdentifier(std::string_view identifier)
{
    if (auto entry = UTTypeRegistry::builtin(identifier))
        return UTTypeRegistry::make(*entry);
    // The prefix must match exactly, while the rest may be in either case. The table is not
    // searched by MIME type here, so "dyn.mime.image/PNG" gives "dyn.mime.image/png" and not
    // public.png.
    if (identifier.starts_with(dynamicPrefix))
        return UTTypeRegistry::dynamic(lowered(identifier.substr(dynamicPrefix.size())));
    return std::nullopt;
}

// Expects the extension without its dot. Table order settles duplicates: "woff" gives org.w3.woff,
// which is listed before org.w3c.woff.
std::optional<UTType> UTType::fromFilenameExtension(std::string_view extension, const UTType& supertype)
{
    std::string key = lowered(extension);
    if (key.empty())
        return std::nullopt;
    for (const auto& entry : builtinTypes()) {
        if (std::find(entry.extensions.begin(), entry.extensions.end(), key) == entry.extensions.end())
            continue;
        UTType type = UTTypeRegistry::make(entry);
        // An entry with the right extension but outside the wanted supertype does not end the
        // search; a later one may fit.
        if (type.conforms(supertype))
            return type;
    }
    auto& byExtension = MimeGlobs::shared().mimeTypesByExtension;
    if (auto found = byExtension.find(key); found != byExtension.end()) {
        // Candidates come heaviest first. Going through fromMIMEType() lets an extension missing
        // from the table still reach a built-in type, and applies the same supertype check.
        for (const auto& mimeType : found->second) {
            if (auto type = fromMIMEType(mimeType, supertype))
                return type;
        }
    }
    return std::nullopt;
}

// "video/x-matroska" is not in the table, so it becomes a dynamic type under public.movie; it is
// returned when a movie is asked for, but not when an image is.
std::optional<UTType> UTType::fromMIMEType(std::string_view mimeType, const UTType& supertype)
{
    std::string key = lowered(mimeType);
    for (const auto& entry : builtinTypes()) {
        if (std::find(entry.mimeTypes.begin(), entry.mimeTypes.end(), key) == entry.mimeTypes.end())
            continue;
        UTType type = UTTypeRegistry::make(entry);
        if (type.conforms(supertype))
            return type;
    }
    // Reached when no built-in type has this MIME type or none of those that do conforms.
    // Malformed input gives nullopt here.
    auto type = UTTypeRegistry::dynamic(key);
    if (type && type->conforms(supertype))
        return type;
    return std::nullopt;
}

// These accessors build a new value from the table on each call. Removing one of their identifiers
// from the table would break known().
UTType UTType::item() { return UTTypeRegistry::known("public.item"); }
UTType UTType::content() { return UTTypeRegistry::known("public.content"); }
UTType UTType::data() { return UTTypeRegistry::known("public.data"); }
UTType UTType::directory() { return UTTypeRegistry::known("public.directory"); }
UTType UTType::folder() { return UTTypeRegistry::known("public.folder"); }
UTType UTType::package() { return UTTypeRegistry::known("com.apple.package"); }
UTType UTType::text() { return UTTypeRegistry::known("public.text"); }
UTType UTType::plainText() { return UTTypeRegistry::known("public.plain-text"); }
UTType UTType::html() { return UTTypeRegistry::known("public.html"); }
UTType UTType::json() { return UTTypeRegistry::known("public.json"); }
UTType UTType::image() { return UTTypeRegistry::known("public.image"); }
UTType UTType::jpeg() { return UTTypeRegistry::known("public.jpeg"); }
UTType UTType::png() { return UTTypeRegistry::known("public.png"); }
UTType UTType::svg() { return UTTypeRegistry::known("public.svg-image"); }
UTType UTType::pdf() { return UTTypeRegistry::known("com.adobe.pdf"); }
UTType UTType::font() { return UTTypeRegistry::known("public.font"); }
UTType UTType::audio() { return UTTypeRegistry::known("public.audio"); }
UTType UTType::movie() { return UTTypeRegistry::known("public.movie"); }
UTType UTType::zip() { return UTTypeRegistry::known("public.zip-archive"); }

std::optional<std::string> UTType::preferredMIMEType() const
{
    // Abstract types such as public.image list no MIME type and give nullopt.
    if (mimeTypes_.empty())
        return std::nullopt;
    return mimeTypes_.front();
}

std::optional<std::string> UTType::preferredFilenameExtension() const
{
    if (extensions_.empty())
        return std::nullopt;
    // The order in the table decides, so public.jpeg gives "jpeg" and not "jpg".
    return extensions_.front();
}

// A type conforms to itself and to whatever its supertypes conform to, searched depth first.
// public.css reaches public.data through public.plain-text and public.text. The recursion has no
// guard of its own, so supertypes in the table must not form a cycle.
bool UTType::conforms(const UTType& other) const
{
    if (identifier_ == other.identifier_)
        return true;
    for (const auto& identifier : supertypes_) {
        // Supertypes are stored as identifiers and looked up at each step; one that cannot be
        // resolved is passed over.
        auto supertype = fromIdentifier(identifier);
        if (supertype && supertype->conforms(other))
            return true;
    }
    return false;
}

}
