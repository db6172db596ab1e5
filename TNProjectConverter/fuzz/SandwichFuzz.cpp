// Bytes through the record envelope decoder: the property list, every typed record of its kind, and the
// archives inside the site attributes (privacy message, icon package). Only decoding errors may come out.
//
//     cmake --preset fuzz && cmake --build --preset fuzz --target SandwichFuzz
//     build/fuzz/bin/SandwichFuzz -max_total_time=600 <corpus folder>
//
// Seeds: the *.plist files of legacy_fixtures.py (its env_, doc_, sa_ and pd_ cases are envelopes).

#include "TNProjectConverter/project/TNBadge.h"
#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/Sandwich.h"

#include "Platform/PropertyListCoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Platform::Data bytes(data, data + size);
    try {
        auto envelope = Platform::PropertyListDecoder { "Contents.plist" }.decode<TNProjectConverter::Sandwich>(bytes);
        if (envelope.documentDict) {
            // Touch what the archives gave, so a bad value would show.
            const auto& attributes = envelope.documentDict->siteAttributes;
            if (attributes.privacyMessage)
                (void)attributes.privacyMessage->utf8();
            (void)attributes.webIcons.large.resourceIdentifier;
        }
    } catch (const Platform::DecodingError&) {
    } catch (const TNProjectConverter::TNBadge::TNBadgeError&) {
    }
    return 0;
}
