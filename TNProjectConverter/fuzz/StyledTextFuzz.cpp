// Bytes through the styled-text page reader, then the page's text into a rich-text document written out.
// Only the reader's own errors may come out.
//
//     cmake --preset fuzz && cmake --build --preset fuzz --target StyledTextFuzz
//     build/fuzz/bin/StyledTextFuzz -max_total_time=600 <corpus folder>
//
// Seeds: the st_*.archive and ka_*.archive files of legacy_fixtures.py.

#include "TNProjectConverter/stacks/AttributedStringConverter.h"
#include "TNProjectConverter/stacks/StyledText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Platform::Data bytes(data, data + size);
    try {
        auto page = TNProjectConverter::ZelvoTNStyledPlugin::unarchive(bytes);
        auto document = TNProjectConverter::TNAttributedStringConverter::richTextDocument(page->attributedText);
        (void)TNProjectConverter::TNAttributedStringConverter::hash(document);
    } catch (const Platform::DecodingError&) {
    } catch (const TNProjectConverter::StyledDecodeError&) {
    }
    return 0;
}
