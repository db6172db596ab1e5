#pragma once

#include <TNZelvoExtensions/BannerLayer.h>
#include <TNZelvoIL/ContextAttributes.h>

#include <Platform/Forward.h>
#include <Platform/URL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNElement {

namespace Dev {
struct DevElementInfo;
}

/// The information of one packaged element: identity, display texts, grouping, banner layers, script and
/// PHP flags and the default display mode. The pack's component list and the element share one record;
/// set up before it is shared, then only read.
///
/// JSON keys are the field names. Required: "identifier", "title", "group", "tags", "childOf",
/// "javascriptClosure", "requiresPhp", "requiresPhpBuffer", "requiresPhpSession", "deprecated", "hidden";
/// the others may be missing or null. Written in field order, absent optionals left out. Unknown keys are
/// ignored.
class ElementInfo {
public:
    std::string identifier;
    std::string title;
    std::optional<std::string> subTitle;
    std::string group;
    std::vector<std::string> tags;
    std::optional<std::string> author;
    std::optional<std::string> copyright;
    /// The descriptions of the banner-layer images at the top of the element folder.
    std::optional<std::vector<TNZelvoExtensions::BannerLayer>> bannerLayers;
    bool javascriptClosure = true;
    std::optional<std::string> javascriptLib;
    bool requiresPhp = false;
    bool requiresPhpBuffer = false;
    bool requiresPhpSession = false;
    std::vector<std::string> childOf;
    bool deprecated = false;
    bool hidden = false;
    std::optional<std::string> defaultDisplayMode;
    std::optional<Platform::URL> helpURL;
    std::optional<Platform::URL> infoURL;
    std::optional<bool> hasDynamicDropzones;

    /// The record of a dev element with its banner layers. Identifier, title, group, author, the
    /// deprecated, hidden and PHP flags and the two links come from the dev information; so do subtitle,
    /// tags, child-of list, script closure and library, PHP buffer and session flags and the display mode
    /// when it gives them (otherwise they keep their initial values), so that the published element
    /// answers as the previewed one. Throws TNDevError: missingComponentInfo without information,
    /// missingComponentTitle without title (tested first), missingComponentGroup without group.
    static std::shared_ptr<ElementInfo> make(const Dev::DevElementInfo* devInfo, std::vector<TNZelvoExtensions::BannerLayer> bannerLayers);

    /// Exactly "visible", "hiddenInEditor", "excludedFromPublish" or "hiddenAndExcludedFromPublish";
    /// visible for an absent or any other text.
    TNZelvoIL::NodeDisplayMode displayMode() const;

    /// Throws Platform::DecodingError naming the first wrong key.
    static std::shared_ptr<ElementInfo> decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
