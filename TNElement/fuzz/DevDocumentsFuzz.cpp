// The documents of a source pack's live folders on arbitrary bytes, read as the folder objects read them
// (JSON, else a property list): each one decodes or fails with a decoding error, never a crash; what
// decodes writes a JSON text that decodes to the same value again. Later documents join this target.
#include "TNElement/DevCollections.h"
#include "TNElement/DevPack.h"
#include "TNElement/DevSharedFolder.h"
#include "TNElement/PackTheme.h"
#include "TNElement/TNDevPack.h"
#include "TNElement/DevProperties.h"

#include <TNZelvoExtensions/FileMonitor.h>

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

template <typename T, typename Same>
void roundTrip(const Platform::JSON& json, Same same)
{
    std::optional<T> value;
    try {
        value.emplace(Platform::JSONDecoder().decode<T>(json));
    } catch (const Platform::DecodingError&) {
        return;
    }
    std::string written;
    try {
        written = Platform::JSONEncoder().encodeToString(*value);
    } catch (const Platform::EncodingError&) {
        return; // a text the reader keeps but JSON cannot write (not UTF-8)
    }
    auto again = Platform::JSONDecoder().decode<T>(written);
    if (!same(*value, again))
        std::abort();
}

/// A registry entry decodes or fails with a decoding error; what decodes writes JSON that decodes to an
/// entry written the same way.
void registryEntry(const Platform::JSON& json)
{
    using TNElement::TNDev::Pack;
    auto write = [](const Pack& entry) {
        Platform::JSON written;
        Platform::Encoder encoder(written);
        entry.encode(encoder);
        return written;
    };
    std::shared_ptr<Pack> entry;
    try {
        entry = Pack::decode(Platform::Decoder(json));
    } catch (const Platform::DecodingError&) {
        return;
    }
    auto written = write(*entry);
    auto again = Pack::decode(Platform::Decoder(written));
    if (!(*again == *entry) || write(*again) != written)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace TNElement::Dev;
    auto json = TNZelvoExtensions::FileMonitor::decodableJSON(Platform::Data(data, data + size));
    if (!json)
        return 0;
    roundTrip<JSONValue>(*json, [](const JSONValue& a, const JSONValue& b) {
        // A double that is integral reads back as an integer: compare the plain values' text.
        return a.anyValue().description() == b.anyValue().description() || a == b;
    });
    roundTrip<DevCollectionInfo>(*json, [](const DevCollectionInfo& a, const DevCollectionInfo& b) {
        return a.identifier == b.identifier && a.title == b.title;
    });
    roundTrip<DevCollectionDefaults>(*json, [](const DevCollectionDefaults& a, const DevCollectionDefaults& b) {
        return Platform::JSONEncoder().encodeToString(a) == Platform::JSONEncoder().encodeToString(b);
    });
    roundTrip<DevProjectInfo>(*json, std::equal_to<DevProjectInfo>());
    roundTrip<DevThemeInfo>(*json, std::equal_to<DevThemeInfo>());
    roundTrip<std::vector<Shared::DevSharedAssetPackagingInfo>>(*json, std::equal_to<std::vector<Shared::DevSharedAssetPackagingInfo>>());
    registryEntry(*json);
    try {
        auto properties = Properties::read(*json);
        (void)properties.defaultValues();
    } catch (const Platform::DecodingError&) {
    }
    return 0;
}
