// Bytes through the styled-text page reader, then the page's text into a rich-text document written out and
// into its JSON form written and read back; the same bytes also go to the JSON form's reader directly. Only
// the readers' own errors may come out.
//
//     cmake --preset fuzz && cmake --build --preset fuzz --target StyledTextFuzz
//     build/fuzz/bin/StyledTextFuzz -max_total_time=600 <corpus folder>
//
// Seeds: the st_*.archive and ka_*.archive files of legacy_fixtures.py.

#include "TNProjectConverter/stacks/AttributedStringConverter.h"
#include "TNProjectConverter/stacks/JSONAttributedString.h"
#include "TNProjectConverter/stacks/StyledText.h"

#include "Platform/JSONCoding.h"

#include <cstddef>
#include <cstdint>

namespace {

// Font lookups stay out of the loop: every name is a font with no traits.
std::optional<Platform::AttributedText::Font> anyFont(const std::string& name, double size)
{
    return Platform::AttributedText::Font { name, size, 0 };
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Platform::Data bytes(data, data + size);
    try {
        auto page = TNProjectConverter::ZelvoTNStyledPlugin::unarchive(bytes);
        auto document = TNProjectConverter::TNAttributedStringConverter::richTextDocument(page->attributedText);
        (void)TNProjectConverter::TNAttributedStringConverter::hash(document);
        Platform::JSON json = Platform::JSONEncoder().encodeToJSON(TNProjectConverter::JSONAttributedString(page->attributedText));
        auto back = TNProjectConverter::JSONAttributedString::decode(Platform::Decoder(json), anyFont);
        if (!back.value || back.value->string() != page->attributedText.string())
            __builtin_trap();
    } catch (const Platform::DecodingError&) {
    } catch (const TNProjectConverter::StyledDecodeError&) {
    }
    try {
        auto json = Platform::parseJSON(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)TNProjectConverter::JSONAttributedString::decode(Platform::Decoder(json), anyFont);
    } catch (const Platform::DecodingError&) {
    }
    return 0;
}
