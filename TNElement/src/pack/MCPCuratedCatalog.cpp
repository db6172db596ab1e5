/*
 * Holds a list of entries that pair an alias with a canonical name, carries it to and from JSON
 * and answers lookups by either name. The lookups walk the list in order, compare exactly and
 * return a copy of the first match, so the order of the entries decides between duplicates.
 */
#include "TNElement/MCPCuratedCatalog.h"

#include <Platform/JSONCoding.h>

namespace TNElement {

MCPCuratedCatalog::Entry MCPCuratedCatalog::Entry::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    Entry entry;
    entry.alias = c.decode<std::string>("alias");
    entry.canonical = c.decode<std::string>("canonical");
    entry.description = c.decodeIfPresent<std::string>("description");
    entry.domain = c.decode<std::string>("domain");
    entry.values = c.decodeIfPresent<std::vector<std::string>>("values");
    // The two bounds are independent, so an entry may carry only one of them.
    entry.min = c.decodeIfPresent<std::int64_t>("min");
    entry.max = c.decodeIfPresent<std::int64_t>("max");
    entry.visibleWhen = c.decodeIfPresent<std::string>("visibleWhen");
    entry.accepts = c.decodeIfPresent<std::string>("accepts");
    entry.responsive = c.decodeIfPresent<bool>("responsive");
    return entry;
}

void MCPCuratedCatalog::Entry::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("alias", alias);
    c.encode("canonical", canonical);
    c.encodeIfPresent("description", description);
    c.encode("domain", domain);
    c.encodeIfPresent("values", values);
    c.encodeIfPresent("min", min);
    c.encodeIfPresent("max", max);
    c.encodeIfPresent("visibleWhen", visibleWhen);
    c.encodeIfPresent("accepts", accepts);
    c.encodeIfPresent("responsive", responsive);
}

MCPCuratedCatalog MCPCuratedCatalog::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::vector<Entry>>("entries") };
}

void MCPCuratedCatalog::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("entries", entries);
}

std::optional<MCPCuratedCatalog::Entry> MCPCuratedCatalog::entryForAlias(std::string_view alias) const
{
    for (const auto& entry : entries)
        if (entry.alias == alias)
            return entry;
    return std::nullopt;
}

std::optional<MCPCuratedCatalog::Entry> MCPCuratedCatalog::entryForCanonical(std::string_view canonical) const
{
    for (const auto& entry : entries)
        if (entry.canonical == canonical)
            return entry;
    return std::nullopt;
}

std::optional<MCPCuratedCatalog::Entry> MCPCuratedCatalog::entryForAliasOrCanonical(std::string_view name) const
{
    // Both names of an entry are tested before the next entry, so position outranks the kind of
    // match. With a first entry a to b and a second b to c, the name "b" returns the first entry
    // through its canonical name.
    for (const auto& entry : entries)
        if (entry.alias == name || entry.canonical == name)
            return entry;
    return std::nullopt;
}

std::optional<std::string> MCPCuratedCatalog::canonicalForAliasOrCanonical(std::string_view name) const
{
    // A canonical name can be passed in as well and then comes back unchanged, so callers need not
    // know which kind they hold. An unknown name gives no value, not empty text.
    if (auto entry = entryForAliasOrCanonical(name))
        return entry->canonical;
    return std::nullopt;
}

}
