#pragma once

// The older application's styled-text page archive: a record holding one attributed text, whose links are
// archived link records and whose pictures are archived text attachments; and the stacks plug-in's link
// record.

#include "Platform/ArchivedValues.h"
#include "Platform/AttributedText.h"
#include "Platform/KeyedUnarchiver.h"

#include "TNZelvoExtensions/TNLinkInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace TNProjectConverter {

class StyledDecodeError : public std::runtime_error {
public:
    enum class Case { couldNotDecode };
    StyledDecodeError()
        : std::runtime_error("The archive holds no styled-text page")
    {
    }
    Case errorCase() const { return Case::couldNotDecode; }
};

/// The placeholder cell a picture read back from JSON receives; it holds nothing.
struct TNSiteResourceTextAttachmentCellWrapper {
    static constexpr const char* archivedName = "TNSiteResourceTextAttachmentCellWrapper";
};

/// A picture inside styled text: from an archive only its attributes, its file and its resource; the media
/// attributes and the cell only from JSON.
class TNTextAttachment : public Platform::KeyedCodable {
public:
    static constexpr const char* archivedName = "TNTextAttachment";

    struct MediaAttributes {
        std::optional<double> width, height, originalWidth, originalHeight;
        std::optional<bool> lockRatios, flipHorizontally, flipVertically;
        std::optional<double> scale, rotation;
        std::optional<bool> clip;
        std::optional<std::string> altTag, filename;
        std::optional<Platform::Color> fillColor;
        std::optional<bool> fillColorEnabled, enableShadow;
        std::optional<double> shadowOffset, shadowBlur;
        std::optional<Platform::Color> shadowColor;
        std::optional<bool> enableBorder;
        std::optional<double> borderSize, borderBlur;
        std::optional<Platform::Color> borderColor;

        bool operator==(const MediaAttributes&) const = default;
    };

    MediaAttributes media;
    std::optional<TNSiteResourceTextAttachmentCellWrapper> attachmentCell;

    std::optional<Platform::AnyValue::Dictionary> attributes;
    /// The archived file wrapper, as the archive holds it.
    std::optional<Platform::ArchivedRecord> wrapper;
    std::optional<std::string> resourceIdentifier;

    /// The first three keyless values ("$0", "$1", "$2"): the attributes, one dropped, the file.
    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, "NSObject" }; }
};

/// The link record of styled-text pages. Its fields also stand as the named values of the run's link
/// ("name", "subpageID", "anchor", "internal", "asset", "href", "target", "title", "rel"), present ones only.
class TNLink : public Platform::NamedValuesObject {
public:
    static constexpr const char* archivedName = "TNLink";

    TNLink()
        : NamedValuesObject(archivedName)
    {
    }

    std::optional<std::string> name;
    std::optional<std::string> subpageID;
    std::optional<std::string> anchor;
    bool internal = true;
    std::int64_t asset = 0;
    std::optional<std::string> href;
    std::optional<std::string> target;
    std::optional<std::string> title;
    std::optional<std::string> rel;
    /// Never filled from an archive.
    std::optional<std::map<std::string, std::string>> attributes;

    void decode(Platform::KeyedDecoder&) override;
    void encode(Platform::KeyedEncoder&) const override { }
};

/// The stacks plug-in's link record ("TNLink" under the stacks class table; "YHLink" for ZelvoYHLink).
class ZelvoTNLink : public Platform::KeyedCodable {
public:
    TNZelvoExtensions::TNLinkInfo info;

    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { "TNLink", "NSObject" }; }
};

class ZelvoYHLink : public ZelvoTNLink {
public:
    std::vector<std::string> archivedClassNames() const override { return { "YHLink", "TNLink", "NSObject" }; }
};

/// The styled-text page record ("TNStyledPlugin").
class ZelvoTNStyledPlugin : public Platform::KeyedCodable {
public:
    static constexpr const char* archivedName = "TNStyledPlugin";

    Platform::AttributedText attributedText;
    bool makeAllFontsWebSafe = false;

    /// One unarchiver with this page's three classes ("TNStyledPlugin", "TNTextAttachment", "TNLink"),
    /// nothing else built. Throws the decoder's DecodingError for bytes that are no keyed archive, and
    /// StyledDecodeError when the root is missing or of another class.
    static std::shared_ptr<ZelvoTNStyledPlugin> unarchive(const Platform::Data& data);

    void decode(Platform::KeyedDecoder&) override;
    void encode(Platform::KeyedEncoder&) const override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, "NSObject" }; }
};

}
