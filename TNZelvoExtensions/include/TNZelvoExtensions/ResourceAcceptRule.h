#pragma once

#include <Platform/UTType.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class URL;
}

namespace TNZelvoExtensions {

class TNResource;

/// Which files a resource property takes, parsed once from its accept string, exclude string and legacy
/// type list. Tokens are lower-case: ".ext" (an extension), "family/*" (a MIME family) or a MIME type; a
/// bare word is an extension. Exclusions win over inclusions; with no tokens at all everything passes.
struct ResourceAcceptRule {
    /// The kind of file being tested: lower-case extension (no dot) and MIME type.
    struct FileDescriptor {
        std::string ext;
        std::string mime;

        FileDescriptor(std::string_view ext, std::string_view mime);
        /// The MIME type from the type table (shared-mime-info behind it); "application/octet-stream"
        /// when none is known.
        static FileDescriptor fromExtension(std::string_view extension);
        static FileDescriptor fromURL(const Platform::URL& url);
        /// {"ext": ext, "mime": mime}.
        std::map<std::string, std::string> jsDictionary() const;
    };

    std::vector<std::string> includeTokens;
    std::vector<std::string> excludeTokens;

    ResourceAcceptRule() = default;
    /// Never fails: text that is no sensible token still becomes one.
    ResourceAcceptRule(const std::optional<std::string>& acceptString, const std::optional<std::string>& excludeString,
        const std::optional<std::vector<std::string>>& legacyTypes);
    ResourceAcceptRule(const std::optional<std::string>& acceptString, const std::optional<std::vector<std::string>>& legacyTypes)
        : ResourceAcceptRule(acceptString, std::nullopt, legacyTypes)
    {
    }

    const std::vector<std::string>& tokens() const { return includeTokens; }
    bool acceptsAll() const { return includeTokens.empty() && excludeTokens.empty(); }

    bool allows(const FileDescriptor& file) const;
    bool allows(const Platform::URL& fileURL) const;
    /// Tested by the resource's format; a resource without one passes.
    bool allows(const TNResource& resource) const;

    /// The content types an open panel offers, one per include token that gives one.
    std::vector<Platform::UTType> allowedContentTypes() const;
    /// "image/*, .pdf (except .gif)"; "any file type" without include tokens.
    std::string displayDescription() const;
    /// "image/*,.pdf,!.gif": parses back to the same lists.
    std::string acceptString() const;

    bool operator==(const ResourceAcceptRule&) const = default;
};

}
