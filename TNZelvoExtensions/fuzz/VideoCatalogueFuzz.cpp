// The YouTube and Vimeo answer decoders on arbitrary input (the first byte picks the record): decoded or
// refused with a decoding error, never a fault; what decodes encodes and decodes again to the same text,
// and the Vimeo error check and picture choice never fail on a decoded record.
#include "TNZelvoExtensions/TNVimeo.h"
#include "TNZelvoExtensions/TNYoutube.h"

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace TNZelvoExtensions;

namespace {

template<class T, class Check>
void roundTrip(std::string_view text, Check check)
{
    Platform::JSONDecoder decoder;
    Platform::JSONEncoder encoder;
    try {
        auto value = decoder.decode<T>(text);
        check(value);
        std::string once = encoder.encodeToString(value);
        std::string twice = encoder.encodeToString(decoder.decode<T>(once));
        if (once != twice)
            std::abort();
    } catch (const Platform::DecodingError&) {
    } catch (const Platform::EncodingError&) {
    }
}

void vimeoCheck(const TNVimeo::ErrorFields& fields)
{
    try {
        TNVimeo::checkErrorFields(fields);
    } catch (const TNVimeo::TNVimeoError&) {
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        roundTrip<TNYoutube::APIResponse>(text, [](const TNYoutube::APIResponse& response) {
            for (const auto& item : response.items) {
                if (item.snippet)
                    (void)item.snippet->widestThumbnail();
            }
        });
        break;
    case 1:
        roundTrip<TNVimeo::Video>(text, [](const TNVimeo::Video& video) {
            vimeoCheck(video);
            (void)video.getTags();
            if (video.pictures)
                (void)video.pictures->widest();
        });
        break;
    case 2:
        roundTrip<TNVimeo::Album>(text, [](const TNVimeo::Album& album) { vimeoCheck(album); });
        break;
    default:
        roundTrip<TNVimeo::AlbumInfo>(text, [](const TNVimeo::AlbumInfo& info) { vimeoCheck(info); });
        break;
    }
    return 0;
}
