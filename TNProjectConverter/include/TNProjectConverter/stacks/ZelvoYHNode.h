#pragma once

// The stacks plug-in's archived node classes, read only: made by an unarchiver that maps their archived names
// (mapStackClasses, StackConverter.h), filled from the archive, and then prepared and converted into element
// nodes. Nothing is ever archived again: encode writes nothing.

#include "TNProjectConverter/stacks/TNElementNode.h"

#include "Platform/AttributedText.h"
#include "Platform/Color.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/URL.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoIL {
class Context;
class ContextValue;
}

namespace TNProjectConverter {

class NodeSet;
class ZelvoYHPartial;

namespace TNZProject {
class Resource;
class SiteResources;
}

/// What the decoding of one stacks archive shares between its objects: the site-image table (archived image
/// uid to resource identifier) that a resolver fills and site-image nodes read. One per read or pasteboard
/// call, set as the unarchiver's context; copies share the table until one of them replaces it.
struct StacksDecodingContext {
    using SiteImageMap = std::map<std::string, std::string>;
    std::shared_ptr<const SiteImageMap> siteImages = std::make_shared<const SiteImageMap>();

    /// The entry for `uid`, or "".
    std::string resourceIdentifier(const std::string& uid) const;
};

/// Numbers the SVG resources made from stacks that no element stands for: one per import or pasteboard call.
class UntitledSVGCounter {
public:
    /// The next number, from 1.
    std::int64_t take() { return next_++; }
    std::int64_t next() const { return next_; }

private:
    std::int64_t next_ = 1;
};

class ZelvoYHNode : public Platform::KeyedCodable {
public:
    static constexpr const char* archivedName = "YHNode";

    // Identity and tree.
    std::string id;
    std::string uid;
    std::string newNid;
    std::string childNid;
    std::optional<Platform::AttributedText> attributedText;
    std::string sliceUid;
    std::optional<std::string> nodeRef;
    std::vector<std::shared_ptr<ZelvoYHNode>> children;

    // Conversion state, written by the two preparations and the mapping.
    std::map<std::string, TNElementContainer> containers;
    std::shared_ptr<TNZelvoIL::Context> context;
    std::int64_t maxChildren = 9999;
    std::optional<std::vector<std::string>> addTypes;
    std::optional<std::vector<std::string>> allowedTypes;
    std::optional<std::string> parentElementIdentifier;
    std::shared_ptr<const TNZelvoIL::ContextValue> htmlSlateValue;
    std::shared_ptr<const TNZelvoIL::ContextValue> markdownSlateValue;
    std::shared_ptr<const TNZelvoIL::ContextValue> styledSlateValue;
    std::optional<std::string> svgFile;

    // Archived settings.
    std::optional<std::string> userTitle;
    std::optional<std::string> userNotes;
    std::optional<bool> userNotesInLayout;
    std::optional<bool> userNotesInHTML;
    std::optional<bool> infoAdvanced;
    std::optional<bool> disablePublish;
    std::optional<std::string> userInnerClasses;
    std::optional<std::string> userOuterClasses;
    std::optional<bool> unpinned;
    std::optional<bool> locked;
    std::optional<bool> hidden;
    std::optional<std::int64_t> fillMode;
    std::optional<std::int64_t> pixelWidth;
    std::optional<std::int64_t> flexibleWidth;
    std::optional<std::int64_t> align;

    bool paddingAdvanced = false;
    std::optional<std::vector<std::int64_t>> paddingWidthArray;
    std::int64_t paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0, padding = 0;
    bool marginAdvanced = false;
    std::optional<std::vector<std::int64_t>> marginWidthArray;
    std::int64_t marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0, margin = 0;
    bool borderRadiusAdvanced = false;
    std::optional<std::vector<std::int64_t>> borderRadiusArray;
    std::int64_t borderRadiusTopLeft = 0, borderRadiusTopRight = 0, borderRadiusBottomLeft = 0, borderRadiusBottomRight = 0, borderRadius = 0;
    Platform::Color borderColor { 0, 0, 0, 0 };
    bool borderAdvanced = false;
    std::optional<std::vector<std::int64_t>> borderWidthArray;
    std::int64_t borderTop = 0, borderBottom = 0, borderLeft = 0, borderRight = 0, border = 0;
    /// Archived values as decoded: numbers keep their archived kind (Boolean, integer, real).
    std::optional<Platform::AnyValue::Dictionary> custom;

    ZelvoYHNode();
    ~ZelvoYHNode() override;

    virtual const char* nodeTypeDisplayName() const { return archivedName; }

    /// The children, then each child's descendants in child order (A, B, A1, A2, X, B1). A node reached a
    /// second time (an archive may list one object under two parents) is listed at its first place only.
    std::vector<std::shared_ptr<ZelvoYHNode>> allDescendants() const;

    /// The attribute step: writes the node's settings and converted custom values into its context, made
    /// once and kept. Touches only this node; never fails. Lines about values it cannot convert go to the
    /// diagnostics sink.
    void buildSettingsContext();
    /// Prepares this node and every node below it once: containers, parent identifiers, text values, image
    /// keys. Never fails.
    void buildElementContext();

    /// The element node that stands for this stack, or none for a stack without a counterpart. May add
    /// resources to `siteResources` under `folder` and writes into the node's context and containers.
    std::optional<TNElementNode> makeElementNode(TNZProject::SiteResources* siteResources, const TNZProject::Resource& folder,
        const std::vector<std::shared_ptr<TNZProject::Resource>>& resources, UntitledSVGCounter& svgCounter);
    /// The "content" container is stored as "Content" (a missing one removes "Content").
    void renameContentContainer();

    void decode(Platform::KeyedDecoder&) override;
    void encode(Platform::KeyedEncoder&) const override { }
    std::vector<std::string> archivedClassNames() const override { return { archivedName, "NSObject" }; }

protected:
    void decodeNode(Platform::KeyedDecoder&);

private:
    const std::shared_ptr<TNZelvoIL::Context>& ownContext();
    void buildElementContext(NodeSet& visited);
};

class ZelvoYHNodeText : public ZelvoYHNode {
public:
    static constexpr const char* archivedName = "YHNodeText";

    std::vector<bool> backgroundImageRepeatArray { false, false, false, false };
    std::int64_t lineHeight = 100;
    std::int64_t fontSize = 100;
    bool encode_ = false;
    std::int64_t fontWeightIndex = 1;
    std::optional<std::string> contentURLString;
    std::optional<std::string> cachedContentString;
    bool displayLinkToolbar = true;
    bool displayCharacterToolbar = true;
    bool displayParagraphToolbar = true;
    bool displayMiscToolbar = true;
    bool displayColorToolbar = true;
    std::optional<std::string> defaultText;
    std::int64_t lineSpacingIndex = 0;
    std::int64_t letterSpacing = 0;
    std::int64_t wordSpacing = 0;
    std::int64_t textTransformIndex = 0;

    const char* nodeTypeDisplayName() const override { return archivedName; }
    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, ZelvoYHNode::archivedName, "NSObject" }; }
};

class ZelvoYHNodeMarkdown : public ZelvoYHNodeText {
public:
    static constexpr const char* archivedName = "YHNodeMarkdown";
    const char* nodeTypeDisplayName() const override { return archivedName; }
    std::vector<std::string> archivedClassNames() const override { return { archivedName, ZelvoYHNodeText::archivedName, ZelvoYHNode::archivedName, "NSObject" }; }
};

class ZelvoYHNodeHTML : public ZelvoYHNodeText {
public:
    static constexpr const char* archivedName = "YHNodeHTML";
    const char* nodeTypeDisplayName() const override { return archivedName; }
    std::vector<std::string> archivedClassNames() const override { return { archivedName, ZelvoYHNodeText::archivedName, ZelvoYHNode::archivedName, "NSObject" }; }
};

class ZelvoYHNodeImage : public ZelvoYHNode {
public:
    static constexpr const char* archivedName = "YHNodeImage";

    enum class ImageFormat : std::int64_t { original = 0, jpeg = 1, png = 2 };
    enum class ImageScaleMode : std::int64_t { fit = 0, fill = 1, stretch = 2, center = 3 };
    static const char* title(ImageFormat);
    static const char* title(ImageScaleMode);

    std::optional<std::string> ext;
    std::optional<std::string> contentURLString;
    std::optional<std::string> cachedContentString;
    std::int64_t imageQuality = 100;
    ImageFormat imageFormat = ImageFormat::original;
    std::optional<std::string> imageFilename;
    std::optional<std::string> imageAlt;
    double imageShadowOffsetY = 0;
    double imageShadowOffsetX = 0;
    double imageShadowBlur = 0;
    double imageShadowOpacity = 1.0;
    std::optional<Platform::Color> imageShadowColor;
    std::optional<Platform::Color> imageBorderColor;
    double imageBorderWidth = 0;
    bool correctOrientation = false;
    double imageRotation = 0;
    bool imageMaxWidthEnable = false;
    std::int64_t imageMaxWidth = 0;
    bool imageMaxHeightEnable = false;
    std::int64_t imageMaxHeight = 0;
    ImageScaleMode imageScaleMode = ImageScaleMode::fit;
    std::optional<Platform::URL> remoteImageURL;
    std::optional<std::string> imageName;
    std::optional<Platform::URL> tempURL;

    const char* nodeTypeDisplayName() const override { return archivedName; }
    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, ZelvoYHNode::archivedName, "NSObject" }; }
};

class ZelvoYHNodeContainer : public ZelvoYHNode {
public:
    static constexpr const char* archivedName = "YHNodeContainer";
    const char* nodeTypeDisplayName() const override { return archivedName; }
    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, ZelvoYHNode::archivedName, "NSObject" }; }
};

class ZelvoYHTopNode : public ZelvoYHNodeContainer {
public:
    static constexpr const char* archivedName = "YHTopNode";
    static constexpr const char* pageSliceUid = "com.dizadivevazezor.tavrin.root";

    std::optional<std::map<std::string, std::string>> pageValues;

    const char* nodeTypeDisplayName() const override { return archivedName; }
    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, ZelvoYHNodeContainer::archivedName, ZelvoYHNode::archivedName, "NSObject" }; }
};

class ZelvoYHPartialTopNode : public ZelvoYHTopNode {
public:
    static constexpr const char* archivedName = "YHPartialTopNode";
    static constexpr const char* partialSliceUid = "com.dizadivevazezor.tavrin.layout";
    const char* nodeTypeDisplayName() const override { return archivedName; }
    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override
    {
        return { archivedName, ZelvoYHTopNode::archivedName, ZelvoYHNodeContainer::archivedName, ZelvoYHNode::archivedName, "NSObject" };
    }
};

/// Stands for a shared partial: its `nodeRef` is the partial's uid, and it never has children of its own.
class ZelvoYHPartialNode : public ZelvoYHNode {
public:
    static constexpr const char* archivedName = "YHPartialNode";

    std::shared_ptr<ZelvoYHPartial> partial;

    const char* nodeTypeDisplayName() const override { return archivedName; }
    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, ZelvoYHNode::archivedName, "NSObject" }; }
};

/// An image of the site's resources, resolved through the decoding's site-image table when it is read.
class ZelvoYHSiteImageNode : public ZelvoYHNode {
public:
    static constexpr const char* archivedName = "YHSiteImageNode";

    std::string resourceId;

    const char* nodeTypeDisplayName() const override { return archivedName; }
    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, ZelvoYHNode::archivedName, "NSObject" }; }
};

/// Carries an archive's site-image table ("resources") into the decoding context; a missing or mistyped
/// table leaves the context's as it was.
class ZelvoYHSiteImageResolver : public Platform::KeyedCodable {
public:
    static constexpr const char* archivedName = "YHSiteImageResolver";
    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, "NSObject" }; }
};

}
