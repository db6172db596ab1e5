/*
 * Decodes the table of file references and its entries from a property list. One key decides
 * whether an entry is read in its older or its newer form, and both forms fill the same record, so
 * callers need not tell them apart to find a bookmark. The identifier is required in both.
 */
#include "TNProjectConverter/records/FileReferences.h"

#include "Platform/PropertyListCoding.h"

namespace TNProjectConverter {

TNFileReference TNFileReference::decode(const Platform::plist::Decoder& decoder)
{
    using K = CodingKeys;
    auto c = decoder.container();
    TNFileReference reference;
    reference.identifier = c.decode<std::string>(stringValue(K::identifier));

    // The presence of the key marks the older form, not its value. False means a file outside the
    // document: its bookmark goes into documentScopedBookmark and is marked for repair. True means
    // a file inside, which keeps just a path, or "NO PATH" if none was stored.
    if (auto isInternal = c.decodeIfPresent<bool>(stringValue(K::legacyIsInternal))) {
        // The older form: only its own keys count.
        reference.storedInsideDocument = *isInternal;
        if (!*isInternal) {
            reference.bookmarkRepairRequired = true;
            reference.lastResolvablePath = c.decodeIfPresent<std::string>(stringValue(K::legacyFullPath));
            reference.documentScopedBookmark = c.decodeIfPresent<Platform::Data>(stringValue(K::legacyBookmarkData));
        } else {
            reference.legacyFullPath = c.decodeIfPresent<std::string>(stringValue(K::legacyFullPath)).value_or("NO PATH");
        }
        return reference;
    }

    reference.lastResolvablePath = c.decodeIfPresent<std::string>(stringValue(K::lastResolvablePath));
    reference.documentScopedBookmark = c.decodeIfPresent<Platform::Data>(stringValue(K::documentScopedBookmark));
    reference.fallbackAppScopedBookmark = c.decodeIfPresent<Platform::Data>(stringValue(K::fallbackAppScopedBookmark));
    reference.fileName = c.decodeIfPresent<std::string>(stringValue(K::fileName));
    reference.volumeName = c.decodeIfPresent<std::string>(stringValue(K::volumeName));
    reference.volumePath = c.decodeIfPresent<std::string>(stringValue(K::volumePath));
    reference.checksum = c.decodeIfPresent<Platform::Data>(stringValue(K::checksum));
    reference.checksumDate = c.decodeIfPresent<Platform::Date>(stringValue(K::checksumDate));
    // An entry that does not say counts as stored inside the document.
    reference.storedInsideDocument = c.decodeIfPresent<bool>(stringValue(K::storedInsideDocument)).value_or(true);
    return reference;
}

TNFileReferences TNFileReferences::decode(const Platform::plist::Decoder& decoder)
{
    auto c = decoder.container();
    TNFileReferences table;
    table.appScope = c.decodeIfPresent<bool>(stringValue(CodingKeys::appScope));
    // Stays empty when the key is absent, which callers must check before walking the table.
    table.fileReferences = c.decodeIfPresent<std::map<std::string, TNFileReference>>(stringValue(CodingKeys::fileReferences));
    return table;
}

}
