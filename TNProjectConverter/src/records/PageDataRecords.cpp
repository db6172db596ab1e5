/*
 * Decodes small page records from property lists and writes the plugin's metadata back out through
 * an encoder.
 */
#include "TNProjectConverter/records/PageDataRecords.h"

#include "Platform/JSONCoding.h"
#include "Platform/PropertyListCoding.h"

namespace TNProjectConverter {

Sandwich::HTMLDict Sandwich::HTMLDict::decode(const Platform::plist::Decoder& decoder)
{
    auto c = decoder.container();
    // An absent key gives 0, so callers cannot tell it from a stored 0.
    return { c.decodeIfPresent<std::int64_t>("ApplyThemeToPage").value_or(0) };
}

OffsiteDict OffsiteDict::decode(const Platform::plist::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decodeIfPresent<std::string>("URL") };
}

Sandwich::PluginMetaData Sandwich::PluginMetaData::decode(const Platform::plist::Decoder& decoder)
{
    auto c = decoder.container();
    PluginMetaData record;
    record.author = c.decodeIfPresent<std::string>("Author");
    // Name and version are required, so a record lacking either one fails to decode; author and
    // URL may be absent.
    record.name = c.decode<std::string>("Name");
    record.homepageURL = c.decodeIfPresent<std::string>("URL");
    record.version = c.decode<std::string>("Version");
    return record;
}

void Sandwich::PluginMetaData::encode(Platform::Encoder& encoder) const
{
    // The key strings must match those in decode, including "URL" for homepageURL.
    auto c = encoder.container();
    c.encodeIfPresent("Author", author);
    c.encode("Name", name);
    c.encodeIfPresent("URL", homepageURL);
    c.encode("Version", version);
}

}
