/*
 * Reads the envelope that wraps each stored item: its kind, its file and subsandwich names, and
 * the one typed record that suits the kind. Sandwich::decode settles the kind first, then reads
 * the fillings once for the names shared by all kinds, and then reads the same list again as the
 * record type the kind calls for. The record members that do not belong to the kind stay unset, so
 * callers must look at the kind before using them. The smaller decode methods supply the records
 * for those passes.
 */
#include "TNProjectConverter/records/Sandwich.h"

#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/PageAttributes.h"
#include "TNProjectConverter/records/PageDataRecords.h"
#include "TNProjectConverter/records/PhotoAlbum.h"
#include "TNProjectConverter/records/SiteAttributes.h"

#include "Platform/PropertyListCoding.h"

namespace TNProjectConverter {

namespace {

constexpr std::string_view fillingsKey = "SandwichFillings";

// Reads every filling as the kind's record (each must decode) and keeps the first one's.
template <typename Record>
std::shared_ptr<const Record> firstRecord(const Platform::plist::KeyedContainer& container)
{
    // The whole list is decoded before the first entry is taken, so a bad later filling raises an
    // error even though its record would be dropped. front() needs a non-empty list, which
    // Sandwich::decode has checked before it calls this.
    auto fillings = container.decode<std::vector<Sandwich::Filling<Record>>>(fillingsKey);
    return std::make_shared<const Record>(std::move(fillings.front().dictionary));
}

}

std::optional<Sandwich::Kind> Sandwich::kindNamed(std::string_view rawValue)
{
    // The index in kindTexts is cast straight to Kind, so the texts must stand in the order of the
    // enum's cases.
    for (std::size_t index = 0; index < kindTexts.size(); ++index) {
        if (kindTexts[index] == rawValue)
            return static_cast<Kind>(index);
    }
    return std::nullopt;
}

// Reads only the two name lists and leaves "Dictionary" alone, which lets it work before the
// record type is known. Both lists are required, though either may be empty.
Sandwich::FillingMeta Sandwich::FillingMeta::decode(const Platform::plist::Decoder& decoder)
{
    auto c = decoder.container();
    FillingMeta meta;
    meta.files = c.decode<std::vector<std::string>>("Files");
    meta.subsandwichNames = c.decode<std::vector<std::string>>("Subsandwiches");
    return meta;
}

// Each filling keeps its record one level down, under "Dictionary"; the name lists beside it are
// read by FillingMeta instead.
template <typename Record>
Sandwich::Filling<Record> Sandwich::Filling<Record>::decode(const Platform::plist::Decoder& decoder)
{
    auto c = decoder.container();
    return Filling { c.decode<Record>("Dictionary") };
}

Sandwich Sandwich::decode(const Platform::plist::Decoder& decoder)
{
    Sandwich envelope;
    auto c = decoder.container();
    envelope.creator = c.decodeIfPresent<std::string>("Creator");

    // "Type" never fails the envelope: a text of no kind is `other`, anything else `decodeFailed`.
    try {
        auto text = c.decode<std::string>("Type");
        if (auto known = kindNamed(text)) {
            envelope.kind = *known;
        } else {
            envelope.kind = Kind::other;
            // The unknown text is kept so that a caller can still tell which type the envelope
            // named. The move is fine here because kindNamed has finished with the text.
            envelope.otherKind = std::move(text);
        }
    } catch (const Platform::DecodingError&) {
        envelope.kind = Kind::decodeFailed;
    }

    // This runs for every kind, even `other` and `decodeFailed`, so an envelope without a readable
    // filling list is an error whatever its type says.
    auto meta = c.decode<std::vector<FillingMeta>>(fillingsKey);
    // The older application always wrote one filling; a list without any has nothing to read.
    if (meta.empty())
        throw c.dataCorrupted(fillingsKey, "The envelope has no filling.");
    envelope.files = std::move(meta.front().files);
    envelope.subsandwichNames = std::move(meta.front().subsandwichNames);

    // The switch has no default, so a compiler that warns about unhandled enum cases can point
    // here when a Kind is added. The first four kinds carry no typed record and keep only the
    // names read above.
    switch (envelope.kind) {
    case Kind::decodeFailed:
    case Kind::other:
    case Kind::resources:
    case Kind::resource:
        break;
    case Kind::document:
        envelope.documentDict = firstRecord<DocumentDict>(c);
        break;
    case Kind::pages:
        envelope.pagesDict = firstRecord<PagesDict>(c);
        break;
    case Kind::page:
        envelope.pageDict = firstRecord<PageDict>(c);
        break;
    case Kind::pageAttributes:
        envelope.pageAttributesDict = firstRecord<PageAttributesDict>(c);
        break;
    case Kind::html:
        envelope.htmlDict = firstRecord<HTMLDict>(c);
        break;
    case Kind::photoAlbum:
        envelope.photoAlbumDict = firstRecord<PhotoAlbumDict>(c);
        break;
    case Kind::offsite:
        envelope.offsiteDict = firstRecord<OffsiteDict>(c);
        break;
    // A stacks page is both a page and a stacks holder: the same "Dictionary" is read twice, once
    // for the page members and once for the stacks members.
    case Kind::stacks:
        envelope.pageDict = firstRecord<PageDict>(c);
        envelope.stacksDict = firstRecord<StacksDict>(c);
        break;
    case Kind::stacksDocument:
        envelope.stacksDict = firstRecord<StacksDict>(c);
        break;
    }
    return envelope;
}

Sandwich::DocumentDict Sandwich::DocumentDict::decode(const Platform::plist::Decoder& decoder)
{
    using References = std::map<std::string, TNFileReference>;
    auto c = decoder.container();
    DocumentDict record;
    record.siteAttributes = c.decode<SiteAttributesDict>("SiteAttributes");
    record.siteResourcesData = c.decodeIfPresent<Platform::Data>("Site Resources");
    // The newer key wins outright: the older one is read only when the newer one is missing.
    auto references = c.decodeIfPresent<References>("TNFileReferences");
    // Only a missing value leads to the older key. A newer key that holds an empty map still
    // counts as present, and the older one is not looked at.
    if (!references)
        references = c.decodeIfPresent<References>("File References");
    // With neither key present, fileReferences keeps the value a new record starts with, which
    // stays distinct from wrapping an empty map.
    if (references)
        record.fileReferences = TNFileReferences { std::nullopt, std::move(*references) };
    return record;
}

Sandwich::PagesDict Sandwich::PagesDict::decode(const Platform::plist::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decodeIfPresent<std::string>("HomePage") };
}

Sandwich::PageDict Sandwich::PageDict::decode(const Platform::plist::Decoder& decoder)
{
    // Every member here is optional, so a page dictionary with none of these keys still gives a
    // record.
    auto c = decoder.container();
    PageDict record;
    record.pageTitle = c.decodeIfPresent<std::string>("PageTitle");
    record.id = c.decodeIfPresent<std::string>("ID");
    record.pluginClassName = c.decodeIfPresent<std::string>("PluginClassName");
    record.pluginMetadata = c.decodeIfPresent<PluginMetaData>("PluginMetadata");
    record.browserTitle = c.decodeIfPresent<std::string>("BrowserTitle");
    record.themeName = c.decodeIfPresent<std::string>("CustomThemeName");
    record.createdDate = c.decodeIfPresent<Platform::Date>("CreatedDate");
    return record;
}

}
