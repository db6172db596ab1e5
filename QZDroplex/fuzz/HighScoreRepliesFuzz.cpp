// The high-score service's two replies on arbitrary bytes: each either decodes or is refused with a decoding
// error; nothing else.
#include <QZDroplex/HighScores.h>

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        (void)Platform::JSONDecoder().decode<QZDroplex::HighScoreSaveResponse>(text);
    } catch (const Platform::DecodingError&) {
    }
    try {
        auto list = Platform::JSONDecoder().decode<QZDroplex::HighScoresListResponse>(text);
        for (const auto& item : list.items)
            (void)QZDroplex::highScoreKey(item.body.score);
    } catch (const Platform::DecodingError&) {
    }
    return 0;
}
