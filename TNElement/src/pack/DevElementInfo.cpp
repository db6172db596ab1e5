/*
 * Maps an element's info record and its library entries to and from keyed data. Both directions
 * spell out the keys by hand, so a new field has to be added to decode and to encode under the
 * same key, or it is lost when the record is read and written again.
 */
#include "TNElement/DevElementInfo.h"

#include <Platform/JSONCoding.h>

namespace TNElement::Dev {

Library Library::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // Even the name is optional, so an entry without one decodes to a Library whose name is unset
    // instead of failing.
    return { c.decodeIfPresent<std::string>("name") };
}

void Library::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("name", name);
}

DevElementInfo DevElementInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    DevElementInfo info;
    // The one required key: without it decoding throws, and no partly filled record is returned.
    info.identifier = c.decode<std::string>("identifier");
    // From here on a missing key leaves its field unset, but a value of the wrong type still
    // throws. Unset differs from false: a record without "hidden" leaves the choice of a default
    // to whoever reads the field.
    info.author = c.decodeIfPresent<std::string>("author");
    info.title = c.decodeIfPresent<std::string>("title");
    info.subTitle = c.decodeIfPresent<std::string>("subTitle");
    info.group = c.decodeIfPresent<std::string>("group");
    info.tags = c.decodeIfPresent<std::vector<std::string>>("tags");
    info.childOf = c.decodeIfPresent<std::vector<std::string>>("childOf");
    info.deprecated = c.decodeIfPresent<bool>("deprecated");
    info.deploy = c.decodeIfPresent<bool>("deploy");
    info.bannerFilename = c.decodeIfPresent<std::string>("bannerFilename");
    info.bannerDarkFilename = c.decodeIfPresent<std::string>("bannerDarkFilename");
    info.helpURL = c.decodeIfPresent<std::string>("helpURL");
    info.infoURL = c.decodeIfPresent<std::string>("infoURL");
    info.requiresPhp = c.decodeIfPresent<bool>("requiresPhp");
    info.hidden = c.decodeIfPresent<bool>("hidden");
    info.defaultDisplayMode = c.decodeIfPresent<std::string>("defaultDisplayMode");
    info.javascriptLib = c.decodeIfPresent<std::string>("javascriptLib");
    info.javascriptClosure = c.decodeIfPresent<bool>("javascriptClosure");
    info.requiresPhpBuffer = c.decodeIfPresent<bool>("requiresPhpBuffer");
    info.requiresPhpSession = c.decodeIfPresent<bool>("requiresPhpSession");
    info.tailwind = c.decodeIfPresent<bool>("tailwind");
    info.sass = c.decodeIfPresent<bool>("sass");
    info.libraries = c.decodeIfPresent<std::vector<Library>>("libraries");
    return info;
}

void DevElementInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    // Unset fields are left out rather than written as null or false. A record with only an
    // identifier is written with that single key, while a "hidden" that was read as false is
    // written back as false.
    c.encodeIfPresent("author", author);
    c.encodeIfPresent("title", title);
    c.encodeIfPresent("subTitle", subTitle);
    c.encodeIfPresent("group", group);
    c.encodeIfPresent("tags", tags);
    c.encodeIfPresent("childOf", childOf);
    c.encodeIfPresent("deprecated", deprecated);
    c.encodeIfPresent("deploy", deploy);
    c.encodeIfPresent("bannerFilename", bannerFilename);
    c.encodeIfPresent("bannerDarkFilename", bannerDarkFilename);
    c.encodeIfPresent("helpURL", helpURL);
    c.encodeIfPresent("infoURL", infoURL);
    c.encodeIfPresent("requiresPhp", requiresPhp);
    c.encodeIfPresent("hidden", hidden);
    c.encodeIfPresent("defaultDisplayMode", defaultDisplayMode);
    c.encodeIfPresent("javascriptLib", javascriptLib);
    c.encodeIfPresent("javascriptClosure", javascriptClosure);
    c.encodeIfPresent("requiresPhpBuffer", requiresPhpBuffer);
    c.encodeIfPresent("requiresPhpSession", requiresPhpSession);
    c.encodeIfPresent("tailwind", tailwind);
    c.encodeIfPresent("sass", sass);
    c.encodeIfPresent("libraries", libraries);
}

}
