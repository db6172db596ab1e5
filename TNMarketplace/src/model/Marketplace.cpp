/*
 * Translates the marketplace's JSON to and from records, and builds the tiles that don't come from
 * the service. Decoding runs from the page to its add-ons and on to their links and images;
 * encoding takes the same path back with the same keys. A key read with `decode` must be present,
 * while one read with `decodeIfPresent` may be missing. An add-on's `id` and `projectFile` exist
 * only in memory and are not part of the JSON.
 */
#include "TNMarketplace/Marketplace.h"

#include <Platform/JSONCoding.h>
#include <Platform/UUID.h>

namespace TNMarketplace {

using Addon = Marketplace::Addon;

Marketplace Marketplace::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    Marketplace document;
    document.nextPageURL = c.decodeIfPresent<std::string>("next_page_url");
    document.projectsPerPage = c.decode<std::int64_t>("per_page");
    // Each element goes through `Addon::decode`, so one add-on without a required key fails the
    // whole page.
    document.addons = c.decode<std::vector<Addon>>("data");
    return document;
}

void Marketplace::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("next_page_url", nextPageURL);
    c.encode("per_page", projectsPerPage);
    c.encode("data", addons);
}

// The match is exact and case-sensitive: "Project" gives no value. An empty result lets the caller
// tell an unrecognised text from a literal "unknown".
std::optional<Addon::Kind> Addon::kindFromRawValue(std::string_view rawValue)
{
    if (rawValue == "unknown")
        return Kind::unknown;
    if (rawValue == "project")
        return Kind::project;
    return std::nullopt;
}

std::string_view Addon::rawValue(Kind kind)
{
    // The text of an unrecognised kind isn't kept, so an add-on that arrived as "theme" is written
    // back as "unknown".
    return kind == Kind::project ? "project" : "unknown";
}

Addon::Links Addon::Links::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // The values are matched to the members by position, so their order here must follow the
    // declaration; swapping two of the same type would still compile.
    return { c.decodeIfPresent<std::string>("marketplace"), c.decodeIfPresent<std::string>("onlinePreview"),
        c.decodeIfPresent<std::string>("developer"), c.decodeIfPresent<std::string>("developerSupport") };
}

void Addon::Links::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("marketplace", marketplace);
    c.encodeIfPresent("onlinePreview", onlinePreview);
    c.encodeIfPresent("developer", developer);
    c.encodeIfPresent("developerSupport", developerSupport);
}

Addon::Images Addon::Images::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decodeIfPresent<std::string>("icon"), c.decodeIfPresent<std::string>("preview") };
}

void Addon::Images::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("icon", icon);
    c.encodeIfPresent("preview", preview);
}

// Every default construction draws a new random id, decoding included, so the same add-on fetched
// twice has two different ids. An id therefore can't be used to recognise an add-on across loads.
Addon::Addon()
    : id(Platform::UUID::random().uuidString())
{
}

// Sets neither a cloud identifier nor a project file, as this tile stands for no existing project.
// The tag line goes in `developer`, not in a description field.
Addon Addon::emptyProject()
{
    Addon tile;
    tile.title = "Empty Project";
    tile.developer = "Ooo, a fresh start\u2026";
    tile.shortDescription = "";
    tile.shortDescriptionHTML = "";
    tile.kind = Kind::project;
    return tile;
}

Addon Addon::packProject(const TNZelvoExtensions::TNProjectFile& file)
{
    Addon tile;
    tile.title = file.title;
    // The pack's description takes the field that holds the tag line of the Empty Project tile;
    // the tile's own `description` isn't set.
    tile.developer = file.description;
    tile.shortDescription = "";
    tile.shortDescriptionHTML = "";
    tile.kind = Kind::project;
    // The whole record is kept, thumbnail wrapper included, so the tile's picture and the project
    // to open can both be found from the tile.
    tile.projectFile = file;
    return tile;
}

Addon Addon::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    Addon addon;
    addon.title = c.decode<std::string>("title");
    addon.version = c.decode<std::string>("version");
    addon.developer = c.decode<std::string>("developer");
    addon.description = c.decode<std::string>("description");
    addon.descriptionHTML = c.decode<std::string>("descriptionHTML");
    addon.shortDescription = c.decodeIfPresent<std::string>("shortDescription");
    addon.shortDescriptionHTML = c.decodeIfPresent<std::string>("shortDescriptionHTML");
    addon.price = c.decode<std::int64_t>("price");
    addon.displayPrice = c.decode<std::string>("priceForHumans");
    // The service may add kinds: whatever is not a known text reads as unknown instead of failing the list.
    const Platform::JSON* kind = c.find("kind");
    // A missing kind, or one that isn't a string, leaves the value the constructor gave. A string
    // such as "theme" finds no match and becomes `unknown`.
    if (kind && kind->is_string())
        addon.kind = kindFromRawValue(kind->get_ref<const std::string&>()).value_or(Kind::unknown);
    addon.zelvoCloudId = c.decodeIfPresent<std::string>("zelvoCloudId");
    addon.links = c.decodeIfPresent<Links>("links");
    addon.images = c.decodeIfPresent<Images>("images");
    return addon;
}

// Writes every key that `decode` requires, even when its value is empty. A pack tile that is
// encoded and decoded again loses its project file and gets a new id.
void Addon::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("title", title);
    c.encode("version", version);
    c.encode("developer", developer);
    c.encode("description", description);
    c.encode("descriptionHTML", descriptionHTML);
    c.encodeIfPresent("shortDescription", shortDescription);
    c.encodeIfPresent("shortDescriptionHTML", shortDescriptionHTML);
    c.encode("price", price);
    c.encode("priceForHumans", displayPrice);
    c.encode("kind", std::string(rawValue(kind)));
    c.encodeIfPresent("zelvoCloudId", zelvoCloudId);
    c.encodeIfPresent("links", links);
    c.encodeIfPresent("images", images);
}

}
