/*
 * Builds the descriptive record of an element and carries it to and from JSON. make() turns the
 * loosely filled record of an element under development into a complete one: it throws when a
 * required part is absent and fills in defaults for the flags. decode() and encode() mirror each
 * other over the same key names, so a field added to one has to be added to the other. The display
 * mode is kept as raw text and interpreted only when displayMode() is asked.
 */
#include "TNElement/ElementInfo.h"

#include "TNElement/DevElementInfo.h"
#include "TNElement/TNDevError.h"

#include <TNZelvoExtensions/StringHelpers.h>

#include <Platform/JSONCoding.h>

namespace TNElement {

// The checks run in the order record, title, group, so when several parts are absent the first of
// them decides the error. They come before the optionals are dereferenced below.
std::shared_ptr<ElementInfo> ElementInfo::make(const Dev::DevElementInfo* devInfo, std::vector<TNZelvoExtensions::BannerLayer> bannerLayers)
{
    if (!devInfo)
        throw TNDevError(TNDevError::Kind::missingComponentInfo);
    if (!devInfo->title)
        throw TNDevError(TNDevError::Kind::missingComponentTitle);
    if (!devInfo->group)
        throw TNDevError(TNDevError::Kind::missingComponentGroup);

    auto info = std::make_shared<ElementInfo>();
    info->identifier = devInfo->identifier;
    info->title = *devInfo->title;
    info->group = *devInfo->group;
    info->author = devInfo->author;
    info->deprecated = devInfo->deprecated.value_or(false);
    info->hidden = devInfo->hidden.value_or(false);
    // Absent text leaves the link empty; the optional that asURL returns is stored unchanged.
    info->helpURL = devInfo->helpURL ? TNZelvoExtensions::asURL(*devInfo->helpURL) : std::nullopt;
    info->infoURL = devInfo->infoURL ? TNZelvoExtensions::asURL(*devInfo->infoURL) : std::nullopt;
    info->bannerLayers = std::move(bannerLayers);
    info->requiresPhp = devInfo->requiresPhp.value_or(false);
    // The dev element answers these from the same record while it is previewed; dropping them would
    // publish a different element.
    info->subTitle = devInfo->subTitle;
    // The fallback is the value the new record already holds, so the default stays defined by the
    // type alone. A list that is present but empty still replaces it.
    info->tags = devInfo->tags.value_or(info->tags);
    info->childOf = devInfo->childOf.value_or(info->childOf);
    info->javascriptClosure = devInfo->javascriptClosure.value_or(info->javascriptClosure);
    info->javascriptLib = devInfo->javascriptLib;
    info->requiresPhpBuffer = devInfo->requiresPhpBuffer.value_or(info->requiresPhpBuffer);
    info->requiresPhpSession = devInfo->requiresPhpSession.value_or(info->requiresPhpSession);
    // Copied as text without a check, so a mode that is not known does not stop the element from
    // being made.
    info->defaultDisplayMode = devInfo->defaultDisplayMode;
    return info;
}

TNZelvoIL::NodeDisplayMode ElementInfo::displayMode() const
{
    if (!defaultDisplayMode)
        return TNZelvoIL::NodeDisplayMode::visible;
    // Text that names no known mode ends the same way as absent text, as visible, so callers get a
    // usable mode in each case.
    return TNZelvoIL::nodeDisplayModeFromRawValue(*defaultDisplayMode).value_or(TNZelvoIL::NodeDisplayMode::visible);
}

// Fields read with decodeIfPresent may be missing and then stay empty; the others have to be in
// the data.
std::shared_ptr<ElementInfo> ElementInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto info = std::make_shared<ElementInfo>();
    info->identifier = c.decode<std::string>("identifier");
    info->title = c.decode<std::string>("title");
    info->subTitle = c.decodeIfPresent<std::string>("subTitle");
    info->group = c.decode<std::string>("group");
    info->tags = c.decode<std::vector<std::string>>("tags");
    info->author = c.decodeIfPresent<std::string>("author");
    info->copyright = c.decodeIfPresent<std::string>("copyright");
    info->bannerLayers = c.decodeIfPresent<std::vector<TNZelvoExtensions::BannerLayer>>("bannerLayers");
    info->javascriptClosure = c.decode<bool>("javascriptClosure");
    info->javascriptLib = c.decodeIfPresent<std::string>("javascriptLib");
    info->requiresPhp = c.decode<bool>("requiresPhp");
    info->requiresPhpBuffer = c.decode<bool>("requiresPhpBuffer");
    info->requiresPhpSession = c.decode<bool>("requiresPhpSession");
    info->childOf = c.decode<std::vector<std::string>>("childOf");
    info->deprecated = c.decode<bool>("deprecated");
    info->hidden = c.decode<bool>("hidden");
    info->defaultDisplayMode = c.decodeIfPresent<std::string>("defaultDisplayMode");
    info->helpURL = c.decodeIfPresent<Platform::URL>("helpURL");
    info->infoURL = c.decodeIfPresent<Platform::URL>("infoURL");
    info->hasDynamicDropzones = c.decodeIfPresent<bool>("hasDynamicDropzones");
    return info;
}

// Flags and lists are written even when false or empty, because decode() asks for their keys
// unconditionally. Switching one of them to encodeIfPresent needs the same change there.
void ElementInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encode("title", title);
    c.encodeIfPresent("subTitle", subTitle);
    c.encode("group", group);
    c.encode("tags", tags);
    c.encodeIfPresent("author", author);
    c.encodeIfPresent("copyright", copyright);
    c.encodeIfPresent("bannerLayers", bannerLayers);
    c.encode("javascriptClosure", javascriptClosure);
    c.encodeIfPresent("javascriptLib", javascriptLib);
    c.encode("requiresPhp", requiresPhp);
    c.encode("requiresPhpBuffer", requiresPhpBuffer);
    c.encode("requiresPhpSession", requiresPhpSession);
    c.encode("childOf", childOf);
    c.encode("deprecated", deprecated);
    c.encode("hidden", hidden);
    c.encodeIfPresent("defaultDisplayMode", defaultDisplayMode);
    c.encodeIfPresent("helpURL", helpURL);
    c.encodeIfPresent("infoURL", infoURL);
    c.encodeIfPresent("hasDynamicDropzones", hasDynamicDropzones);
}

}
