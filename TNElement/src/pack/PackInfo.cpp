/*
 * Translates the pack's table of contents to and from its coded form. PackInfo::encode() and
 * decode() must agree on keys and on which of them may be absent, and the records of components,
 * assets, templates and themes are coded through their own types. What is coded is descriptive
 * only: the files themselves are stored next to it in the pack and have to be attached after
 * decoding.
 */
#include "TNElement/PackInfo.h"

#include "TNElement/ElementInfo.h"
#include "TNElement/PackTheme.h"

#include <TNZelvoExtensions/TNResources.h>

#include <Platform/JSONCoding.h>

namespace Platform {

// This specialization has to stand before PackInfo::decode() and encode(), which code a vector of
// features and would otherwise instantiate the general template.
template <>
struct Coding<TNElement::PackFeature> {
    static TNElement::PackFeature decode(const Decoder& decoder)
    {
        auto text = decoder.decode<std::string>();
        if (text == "tailwind")
            return TNElement::PackFeature::tailwind;
        if (text == "sass")
            return TNElement::PackFeature::sass;
        // An unknown feature name fails the decoding instead of being dropped.
        throw decoder.dataCorrupted("Cannot initialize Feature from invalid String value " + text);
    }
    static void encode(Encoder& encoder, TNElement::PackFeature feature)
    {
        // Writes "sass" for any value but tailwind, so a feature added to the enum needs its own
        // text here and in decode().
        encoder.encode(std::string(feature == TNElement::PackFeature::tailwind ? "tailwind" : "sass"));
    }
};

}

namespace TNElement {

PackGroup PackGroup::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::string>("title"), c.decode<std::vector<std::string>>("elementIdentifiers") };
}

void PackGroup::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("title", title);
    c.encode("elementIdentifiers", elementIdentifiers);
}

PackInfo PackInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    PackInfo info;
    info.identifier = c.decode<std::string>("identifier");
    info.author = c.decode<std::string>("author");
    info.version = c.decode<std::int64_t>("version");
    info.build = c.decode<std::int64_t>("build");
    // Lists and groups are required even when empty, which works because encode() writes them
    // unconditionally.
    info.components = c.decode<std::vector<std::shared_ptr<ElementInfo>>>("components");
    info.assets = c.decode<std::vector<std::shared_ptr<PackShared::Asset>>>("assets");
    info.templates = c.decode<std::vector<std::shared_ptr<PackShared::Template>>>("templates");
    info.themes = c.decode<std::vector<std::shared_ptr<PackTheme>>>("themes");
    // The outer optional tells whether the key was there. Without it resources stays null,
    // matching encode(), which leaves the key out for a null pointer.
    if (auto resources = c.decodeIfPresent<std::shared_ptr<TNZelvoExtensions::TNResources>>("resources"))
        info.resources = *resources;
    info.groups = c.decode<std::map<std::string, PackGroup>>("groups");
    info.features = c.decodeIfPresent<std::vector<PackFeature>>("features");
    info.infoURL = c.decodeIfPresent<Platform::URL>("infoURL");
    info.missingURL = c.decodeIfPresent<Platform::URL>("missingURL");
    info.missingHtml = c.decodeIfPresent<std::string>("missingHtml");
    return info;
}

void PackInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encode("author", author);
    c.encode("version", version);
    c.encode("build", build);
    c.encode("components", components);
    c.encode("assets", assets);
    c.encode("templates", templates);
    c.encode("themes", themes);
    if (resources)
        c.encode("resources", resources);
    c.encode("groups", groups);
    // Pack::make() leaves these four unset, so a pack fresh from development sources carries none
    // of their keys.
    c.encodeIfPresent("features", features);
    c.encodeIfPresent("infoURL", infoURL);
    c.encodeIfPresent("missingURL", missingURL);
    c.encodeIfPresent("missingHtml", missingHtml);
}

}
