/*
 * Carries a theme from its development form to its packed form. DevThemeInfo is lenient, with each
 * field optional, and PackTheme::make() is where the demands are enforced and the defaults filled
 * in. The coded PackTheme holds only the descriptive fields; theme data and icon travel as
 * separate files, written by the pack writer as "themeData" and "icon.png". A theme that comes
 * from decode() therefore has neither until they are set from outside.
 */
#include "TNElement/PackTheme.h"

#include "TNElement/TNDevError.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>

#include <Platform/JSONCoding.h>

namespace TNElement {

namespace Dev {

// Absent keys stay unset instead of failing, so the caller can tell "not given" from "given as
// false" or "given as empty".
DevThemeInfo DevThemeInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    DevThemeInfo info;
    info.title = c.decodeIfPresent<std::string>("title");
    info.subTitle = c.decodeIfPresent<std::string>("subTitle");
    info.tags = c.decodeIfPresent<std::vector<std::string>>("tags");
    info.googleFontNames = c.decodeIfPresent<std::vector<std::string>>("googleFontNames");
    info.deprecated = c.decodeIfPresent<bool>("deprecated");
    info.helpURL = c.decodeIfPresent<std::string>("helpURL");
    info.infoURL = c.decodeIfPresent<std::string>("infoURL");
    info.tailwindVersion = c.decodeIfPresent<std::string>("tailwindVersion");
    info.deploy = c.decodeIfPresent<bool>("deploy");
    return info;
}

void DevThemeInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("title", title);
    c.encodeIfPresent("subTitle", subTitle);
    c.encodeIfPresent("tags", tags);
    c.encodeIfPresent("googleFontNames", googleFontNames);
    c.encodeIfPresent("deprecated", deprecated);
    c.encodeIfPresent("helpURL", helpURL);
    c.encodeIfPresent("infoURL", infoURL);
    c.encodeIfPresent("tailwindVersion", tailwindVersion);
    c.encodeIfPresent("deploy", deploy);
}

}

// Checks info, data and title in that order and throws a distinct error for each, before any theme
// object exists. An info without a title is decoded without complaint and only fails here.
std::shared_ptr<PackTheme> PackTheme::make(std::string identifier, const Dev::Theme& devTheme)
{
    if (!devTheme.info)
        throw TNDevError(TNDevError::Kind::missingThemeInfo);
    if (!devTheme.themeData)
        throw TNDevError(TNDevError::Kind::missingThemeData);
    const auto& info = *devTheme.info;
    if (!info.title)
        throw TNDevError(TNDevError::Kind::missingThemeTitle);
    auto theme = std::make_shared<PackTheme>();
    theme->identifierValue = std::move(identifier);
    theme->titleValue = *info.title;
    theme->subTitleValue = info.subTitle;
    // Unset lists become empty and an unset deprecated becomes false, because decode() requires
    // these three keys and encode() writes them unconditionally. The remaining optional fields
    // stay unset and their keys are left out.
    theme->tags = info.tags.value_or(std::vector<std::string> {});
    theme->googleFontNamesValue = info.googleFontNames.value_or(std::vector<std::string> {});
    theme->deprecated = info.deprecated.value_or(false);
    theme->helpURL = info.helpURL;
    theme->infoURL = info.infoURL;
    theme->tailwindVersion = info.tailwindVersion;
    // The icon is not checked here. A null iconWrapper surfaces later, when the writer throws
    // missingThemeIcon.
    theme->iconWrapper = TNZelvoExtensions::fileWrapper(devTheme.url.appendingPathComponent("icon.png"), Platform::FileWrapper::ReadingOptions::immediate, "icon.png");
    // deploy is not carried over; Pack::make() has already used it to decide whether this theme is
    // built at all.
    theme->themeDataValue = devTheme.themeData;
    return theme;
}

// Leaves themeDataValue and iconWrapper unset. The writer throws for a theme lacking either, so
// they must be filled in before such a theme is written.
std::shared_ptr<PackTheme> PackTheme::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto theme = std::make_shared<PackTheme>();
    theme->identifierValue = c.decode<std::string>("identifier");
    theme->titleValue = c.decode<std::string>("title");
    theme->subTitleValue = c.decodeIfPresent<std::string>("subTitle");
    theme->tags = c.decode<std::vector<std::string>>("tags");
    theme->googleFontNamesValue = c.decode<std::vector<std::string>>("googleFontNames");
    theme->deprecated = c.decode<bool>("deprecated");
    theme->helpURL = c.decodeIfPresent<std::string>("helpURL");
    theme->infoURL = c.decodeIfPresent<std::string>("infoURL");
    theme->tailwindVersion = c.decodeIfPresent<std::string>("tailwindVersion");
    return theme;
}

// Must stay in step with decode(): a key written conditionally here has to be read with
// decodeIfPresent there.
void PackTheme::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifierValue);
    c.encode("title", titleValue);
    c.encodeIfPresent("subTitle", subTitleValue);
    c.encode("tags", tags);
    c.encode("googleFontNames", googleFontNamesValue);
    c.encode("deprecated", deprecated);
    c.encodeIfPresent("helpURL", helpURL);
    c.encodeIfPresent("infoURL", infoURL);
    c.encodeIfPresent("tailwindVersion", tailwindVersion);
}

// Gives nullopt when there is no wrapper or when the wrapper has no regular file contents, for
// example because it is a folder.
std::optional<Platform::Image> PackTheme::icon() const
{
    if (!iconWrapper || !iconWrapper->regularFileContents())
        return std::nullopt;
    return Platform::Image::fromData(*iconWrapper->regularFileContents());
}

}
